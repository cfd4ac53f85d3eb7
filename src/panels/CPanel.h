#pragma once

#include "binding/ControlKind.h"
#include "device/IMidiPanel.h"
#include "device/IPanelDevice.h"
#include "device/IParameterSink.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class CColorTable;
class CIniFile;
class CMidiBuffer;
class CXmlDocument;
class CXmlElement;
class IMidiWnd;
class IPatchSink;
struct ItemInfo;

/// What a panel and its controls use of the device: the device's panel side, the parameter sink,
/// the template document, the value-list store and the sender of fixed hex texts. None of it is
/// owned; all must outlive the panel. Any member may be null (a panel without a document builds
/// nothing).
struct PanelServices
{
    /// The device the panel attaches itself to while it exists, so received messages, notes,
    /// controller moves, requests and hot keys reach its controls. Null: the owner dispatches.
    IPanelDevice *device = nullptr;       // not owned
    IParameterSink *sink = nullptr;       // not owned
    CXmlDocument *document = nullptr;     // not owned
    const CIniFile *valueLists = nullptr; // not owned
    const CColorTable *colors = nullptr;  // not owned; null paints the default scheme
    /// Program selection for patch selectors without an address; null: the device.
    IPatchSink *patchSink = nullptr; // not owned
    /// Sends a hex text unchanged ("F0 43 ... F7"); used by buttons with a "sysex" text.
    std::function<void(const std::string &)> sendHex;
};

/// A rectangle in template pixels (96 dpi), right and bottom exclusive.
struct PanelRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const PanelRect &) const = default;
};

/// An area of a window filled from one template section: it walks the section's elements,
/// creates a control per element and places it on a grid of columns or on one strip line. It
/// owns its controls (ids 10000 + index) and the frame drawn behind them, and hands every
/// received message, request, hot key, learned note and controller move to them. Layout numbers
/// are template pixels; the widgets are placed at those numbers times Scale(). UI thread only.
class CPanel : public IBindingPanel, public IMidiPanel
{
  public:
    static constexpr int kRowHeight = 21;
    static constexpr int kControlHeight = 19;
    static constexpr int kDefaultColumnWidth = 100;
    static constexpr int kDefaultSpacing = 6;
    static constexpr int kDefaultRows = 24;
    static constexpr int kFirstControlId = 10000;

    explicit CPanel(PanelServices services);
    ~CPanel() override;
    CPanel(const CPanel &) = delete;
    CPanel &operator=(const CPanel &) = delete;

    /// Deletes all controls, stores the parent and layout, (re)creates the frame. The scale
    /// follows the parent's screen (see Scale).
    void Init(QWidget *parent, int originX, int originY, int rows, int columnWidth);
    /// Hides placeholder and takes its top-left corner in parent (template pixels) as origin.
    void InitAt(QWidget *parent, QWidget *placeholder, int rows, int columnWidth);

    /// Fills the panel from the section named sectionName ("" = the document's root), or from the
    /// first "section" at or below it whose attributeName equals attributeValue. part is the
    /// 0-based part index (-1 none); condition the condition word of the elements.
    void Build(const std::string &sectionName, const std::string &attributeName,
               const std::string &attributeValue, int part, const std::string &condition);
    void BuildByName(const std::string &name, int part, const std::string &condition);
    /// Fills this panel with one label per control of other (a header row over a strip).
    void BuildHeader(const CPanel &other);
    /// Shows the controls of tab (and those of no tab); -1 shows all.
    void SelectTab(int tab);

    /// Creates, places and appends a control of kind from info (an extended record for kinds
    /// that need one). nullptr when nothing is created.
    IMidiWnd *AddItem(ControlKind kind, const ItemInfo &info);
    IMidiWnd *AddLabel(const std::string &text);

    // Layout (template pixels).
    int ColumnCount() const;
    int ColumnWidth(int column) const;
    int TotalWidth() const;
    int TotalHeight() const;
    PanelRect ItemRect(int index, int width, int height) const;
    /// Where control index was placed.
    PanelRect ControlRect(int index) const;

    std::string GetTitle() const;
    void EnableControls();

    // Dispatch; each does nothing without a sink or a parent window.
    void RequestAll(int group, int requestId) override;
    void ReceiveAll(const CMidiBuffer &message) override;
    void HotKeyAll(int keyCode) override;
    void LearnNote(int note, int velocity) override;
    void ControlChange(int controller, int value) override;
    const IPanelDevice *GetMidiDevice() const override { return m_services.device; }
    void UpdateEnables(const std::string &title) override;
    /// The first control titled title whose kind is kind (-1 any), labels excepted.
    IMidiWnd *FindControl(const std::string &title, int kind) const;

    bool CountsForModified() const override { return m_countsForModified; }
    void SetInUse(bool inUse) override;

    /// Whether controls are drawn with the enabled look (panel in use and enabled).
    bool DrawsEnabled() const { return m_inUse && m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsInUse() const { return m_inUse; }

    int ControlCount() const { return static_cast<int>(m_controls.size()); }
    IMidiWnd *Control(int index) const;
    bool HasCaption() const;

    int BaseAddress() const { return m_baseAddress; }
    void SetBaseAddress(int address) { m_baseAddress = address; }
    int PartIndex() const { return m_part; }
    bool IsGridMode() const { return m_gridMode; }
    void SetGridMode(bool grid) { m_gridMode = grid; }
    bool IsHeader() const { return m_header; }
    void SetSpacing(int spacing) { m_spacing = spacing; }
    void SetMargins(int x, int y)
    {
        m_marginX = x;
        m_marginY = y;
    }
    int OriginX() const { return m_originX; }
    int OriginY() const { return m_originY; }
    int CurrentTab() const { return m_currentTab; }
    const std::vector<std::string> &TabTitles() const { return m_tabTitles; }
    QWidget *Parent() const { return m_parent; }
    /// The frame drawn behind the controls (null before Init).
    QWidget *Frame() const { return m_frame; }
    const PanelServices &Services() const { return m_services; }

    /// Widget pixels per template pixel: the parent screen's logical dots per inch over 96 (at
    /// least 1), so the point-sized font keeps fitting its fields; the device pixel ratio is
    /// applied by the toolkit on top. SetScale overrides it (0 returns to the screen's).
    double Scale() const { return m_scale; }
    void SetScale(double scale);
    /// rect in widget pixels.
    QRect ToWidget(const PanelRect &rect) const;

  private:
    struct Entry
    {
        IMidiWnd *control = nullptr; // owned (deleted through its window)
        QPointer<QWidget> window;
        PanelRect rect;
    };

    void Clear();
    void BuildElement(const CXmlElement *element);
    void CreateFromElement(const CXmlElement &element, const std::string &tag);
    void AddBlankLabels(int count);
    PanelRect StripRect() const;
    IMidiWnd *Append(ControlKind kind, const ItemInfo &info, const PanelRect &rect);
    bool CanCreate(ControlKind kind) const;
    int ItemHeight(int index) const;
    int IndexOf(int column, int row) const;
    bool IsBlankLabel(int index) const;
    bool HasWindow(int index) const;
    void PlaceCaptionAndFrame();
    double ScreenScale() const;

    PanelServices m_services;
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_frame; // a CMidiPanelCtrl, owned through its parent window
    int m_baseAddress = -1;
    int m_part = -1;
    int m_columnWidth = kDefaultColumnWidth;
    std::vector<Entry> m_controls;
    int m_rows = kDefaultRows;
    int m_originX = 0;
    int m_originY = 0;
    bool m_gridMode = true;
    bool m_header = false;
    bool m_enabled = true;
    bool m_inUse = true;
    bool m_countsForModified = true;
    int m_currentTab = -1;
    int m_spacing = kDefaultSpacing;
    int m_marginX = 0;
    int m_marginY = 0;
    std::vector<std::string> m_tabTitles;
    bool m_captionMade = false;
    std::string m_condition;
    double m_scale = 1.0;
    double m_scaleOverride = 0.0;
};

#pragma once

#include "binding/CPanelPlan.h"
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

/// An area of a window filled from one template section: it creates a control per control of
/// the section's plan (CPanelPlan) and places it where the plan lays it out, on a grid of columns
/// or on one strip line. It
/// owns its controls (ids 10000 + index) and the frame drawn behind them, and hands every
/// received message, request, hot key, learned note and controller move to them. Layout numbers
/// are template pixels; the widgets are placed at those numbers times Scale(). UI thread only.
class CPanel : public IBindingPanel, public IMidiPanel
{
  public:
    static constexpr int kRowHeight = CPanelPlan::kRowHeight;
    static constexpr int kControlHeight = CPanelPlan::kControlHeight;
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

    // Layout (template pixels).
    int ColumnCount() const { return m_plan.ColumnCount(); }
    int ColumnWidth(int column) const { return m_plan.ColumnWidth(column); }
    int TotalWidth() const { return m_plan.TotalWidth(); }
    int TotalHeight() const { return m_plan.TotalHeight(); }
    PanelRect ItemRect(int index, int width, int height) const
    {
        return m_plan.ItemRect(index, width, height);
    }
    /// Where control index was placed.
    PanelRect ControlRect(int index) const;

    /// How people name the panel's controls' owner ("Part 2", "PLG 1"; "" for none): it goes
    /// before the titles in EditWords and in what screen readers announce.
    const std::string &SpokenName() const { return m_spokenName; }
    void SetSpokenName(std::string name) { m_spokenName = std::move(name); }
    /// The last edit of the parameter at effectiveAddress in words: the spoken name, the control's
    /// title and its shown value ("Part 2 Volume 103"); "" when no control holds it.
    std::string EditWords(int effectiveAddress) const;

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
    bool IsGridMode() const { return m_plan.Layout().gridMode; }
    void SetGridMode(bool grid) { m_plan.Layout().gridMode = grid; }
    bool IsHeader() const { return m_header; }
    void SetSpacing(int spacing) { m_plan.Layout().spacing = spacing; }
    void SetMargins(int x, int y)
    {
        m_plan.Layout().marginX = x;
        m_plan.Layout().marginY = y;
    }
    int OriginX() const { return m_plan.Layout().originX; }
    int OriginY() const { return m_plan.Layout().originY; }
    int CurrentTab() const { return m_currentTab; }
    const std::vector<std::string> &TabTitles() const { return m_plan.TabTitles(); }
    /// What the panel was built from (template pixels, records, links).
    const CPanelPlan &Plan() const { return m_plan; }
    QWidget *Parent() const { return m_parent; }
    /// The frame drawn behind the controls (null before Init).
    QWidget *Frame() const { return m_frame; }
    const PanelServices &Services() const { return m_services; }

    /// Widget pixels per template pixel: the parent screen's logical dots per inch over 96 (at
    /// least 1), so the point-sized font keeps fitting its fields, times Zoom(); the device pixel
    /// ratio is applied by the toolkit on top. SetScale overrides the screen's part (0 returns to
    /// the screen's).
    double Scale() const { return m_scale; }
    void SetScale(double scale);
    /// The zoom the user chose (1 = 100 %): it multiplies Scale() and the panel font's size.
    double Zoom() const { return m_zoom; }
    /// Takes zoom (kept within 0.5..4) and places and sizes the controls and the frame anew, with
    /// fonts of the new size; controls keep their values.
    void SetZoom(double zoom);
    /// rect in widget pixels.
    QRect ToWidget(const PanelRect &rect) const;

  private:
    /// The widget made for the plan's control of the same index; a control whose window could
    /// not be created keeps its place with no window.
    struct Entry
    {
        IMidiWnd *control = nullptr; // owned (deleted through its window)
        QPointer<QWidget> window;
    };

    void Clear();
    void CreateControls();
    void Append(const PlannedControl &planned);
    void LinkControls();
    void PlaceFrame();
    double ScreenScale() const;
    /// Widget pixels per template pixel before the zoom.
    double BaseScale() const { return m_scaleOverride > 0 ? m_scaleOverride : ScreenScale(); }

    PanelServices m_services;
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_frame; // a CMidiPanelCtrl, owned through its parent window
    int m_baseAddress = -1;
    int m_part = -1;
    CPanelPlan m_plan;
    std::vector<Entry> m_controls;
    bool m_header = false;
    bool m_enabled = true;
    bool m_inUse = true;
    bool m_countsForModified = true;
    int m_currentTab = -1;
    double m_scale = 1.0;
    double m_scaleOverride = 0.0;
    double m_zoom = 1.0;
    std::string m_spokenName;
};

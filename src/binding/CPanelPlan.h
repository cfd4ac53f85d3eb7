#pragma once

#include "binding/ControlKind.h"
#include "binding/ItemInfo.h"

#include <string>
#include <vector>

class CXmlDocument;
class CXmlElement;
class IAddressResolver;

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

/// How a panel places its controls, in template pixels: a grid of columns of rows below a
/// caption, or one strip line (gridMode false) where titled labels take no place.
struct PanelLayout
{
    int originX = 0;
    int originY = 0;
    int rows = 24;         ///< rows per column of the grid
    int columnWidth = 100; ///< default column width; in a strip the width of every control
    int spacing = 6;       ///< gap between columns and around the grid
    int marginX = 0;
    int marginY = 0;
    bool gridMode = true;
};

/// What a panel is planned from: the section named section ("" = the document's root; a
/// section is looked up by "name", then by "title"), or, when attribute is set, the first
/// "section" at or below it whose attribute equals value. part is the 0-based part index (-1
/// none), baseAddress the page base (kNoAddress none), condition the word conditioned elements
/// must carry; resolver may know symbolic addresses (may be null; not owned).
struct PanelSource
{
    std::string section;
    std::string attribute;
    std::string value;
    int part = -1;
    int baseAddress = kNoAddress;
    std::string condition;
    const IAddressResolver *resolver = nullptr; // not owned
};

/// One control of a plan: its kind, its description, where it sits and what it is linked to.
struct PlannedControl
{
    ControlKind kind = ControlKind::None;
    ItemInfo info;
    PanelRect rect; ///< template pixels; empty for hidden controls and blank labels
    /// A button that opens a page by value ("section" and "subsection"): the index of the control
    /// just before it, whose value chooses the page; -1 otherwise.
    int selector = -1;
    /// The hidden use box a caption with "button" brings: the index of that caption; -1 otherwise.
    int useBoxOf = -1;
    /// The index of the first control (labels excepted) titled like info.enable; -1 for none.
    int enabledBy = -1;
    /// The title of the last titled element read before this control's element (captions
    /// excepted): the name of a page opened by an untitled opener.
    std::string precedingTitle;
};

/// The Qt-free plan of a panel: walks a template section (tabs, includes, the first titled
/// section as caption with its use box, conditions, base address and part) and lays the
/// controls out on the grid or the strip of the layout, in the order a panel creates them.
/// Builds what a panel with a window would show; numbers are template pixels.
class CPanelPlan
{
  public:
    static constexpr int kRowHeight = 21;
    static constexpr int kControlHeight = 19;
    /// An envelope's height in a grid when its element gives none.
    static constexpr int kEnvelopeHeight = 147;

    explicit CPanelPlan(PanelLayout layout = {}) : m_layout(layout) {}

    PanelLayout &Layout() { return m_layout; }
    const PanelLayout &Layout() const { return m_layout; }

    /// Replaces the controls and tab titles with those source gives in document (null or a
    /// section not found: none). Returns whether the section was found.
    bool Build(CXmlDocument *document, const PanelSource &source);
    /// Replaces the controls with one label per control of other, titled like it (captions
    /// untitled) and as wide, one row at the origin: a header over a strip.
    void BuildHeader(const CPanelPlan &other);
    /// Drops the controls (tab titles stay).
    void ClearControls();

    const std::vector<PlannedControl> &Controls() const { return m_controls; }
    int ControlCount() const { return static_cast<int>(m_controls.size()); }
    const std::vector<std::string> &TabTitles() const { return m_tabTitles; }
    /// The "title" of the section the plan was built from ("" when none was found).
    const std::string &SectionTitle() const { return m_sectionTitle; }
    bool HasCaption() const;

    int ColumnCount() const;
    /// The widest control of column (labels and captions do not count).
    int ColumnWidth(int column) const;
    int TotalWidth() const;
    int TotalHeight() const;
    /// The grid cell of control index, width by height minus the row gap.
    PanelRect ItemRect(int index, int width, int height) const;
    /// The frame drawn behind the grid: origin, TotalWidth by TotalHeight.
    PanelRect FrameRect() const;

  private:
    struct Walk;

    void WalkSection(CXmlDocument &document, const CXmlElement &root, Walk &walk);
    void ReadElement(const CXmlElement &element, Walk &walk);
    int Add(ControlKind kind, const ItemInfo &info);
    int AddLabel(const std::string &text, const Walk &walk);
    void AddBlankLabels(int count, const Walk &walk);
    PanelRect StripRect() const;
    int ItemHeight(int index) const;
    int IndexOf(int column, int row) const;
    bool IsBlankLabel(int index) const;
    void PlaceCaption();
    void LinkEnables();

    PanelLayout m_layout;
    std::vector<PlannedControl> m_controls;
    std::vector<std::string> m_tabTitles;
    std::string m_sectionTitle;
};

/*
 * Turns one section of an XML template into a flat list of planned controls with rectangles, and
 * measures the panel from that list. Build finds the section and walks its elements in document
 * order; ReadElement decides which controls an element yields, and Add appends each one, placing
 * it after those already in the list. PlaceCaption and LinkEnables run last because they need the
 * complete list. A control's index also fixes its place in grid mode, where columns are filled
 * from top to bottom, while strip mode lays the controls side by side. The layout settings
 * therefore have to be in place before Build.
 */
#include "binding/CPanelPlan.h"

#include "binding/BindingRules.h"
#include "binding/ItemReader.h"
#include "templates/XmlDocument.h"

#include <algorithm>

namespace {

/// The first "section" at or below element, in document order, whose attribute equals value.
const CXmlElement *FindSectionBelow(const CXmlElement *element, const std::string &attribute,
                                    const std::string &value)
{
    std::vector<const CXmlElement *> stack = {element};
    while (!stack.empty()) {
        const CXmlElement *node = stack.back();
        stack.pop_back();
        if (node->GetName() == "section" && node->GetAttribute(attribute) == value) {
            return node;
        }
        // Pushed last to first, so that the first child is popped next and the search keeps
        // document order.
        for (int i = node->GetChildCount() - 1; i >= 0; --i) {
            stack.push_back(node->GetChild(i));
        }
    }
    return nullptr;
}

// Lists the kinds that may enter the plan; Add refuses the others with -1.
bool CanCreate(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Caption:
    case ControlKind::Label:
    case ControlKind::Button:
    case ControlKind::Edit:
    case ControlKind::Range:
    case ControlKind::String:
    case ControlKind::Check:
    case ControlKind::Patch:
    case ControlKind::Envelope:
        return true;
    default:
        return false;
    }
}

} // namespace

/// What the walk keeps while it reads the elements of one section.
struct CPanelPlan::Walk
{
    const PanelSource &source;
    // Set by the first section that yields a caption; from then on WalkSection reads no further
    // section as a caption.
    bool captionMade = false;
    // Title of the latest titled element, handed to the controls of the next one as their
    // preceding title.
    std::string lastTitle;

    ItemContext Context(const CPanelPlan &plan) const
    {
        ItemContext context;
        context.part = source.part;
        context.baseAddress = source.baseAddress;
        // Index of the tab opened last, or -1 while no tab has been met.
        context.tab = static_cast<int>(plan.m_tabTitles.size()) - 1;
        context.resolver = source.resolver;
        return context;
    }
};

bool CPanelPlan::Build(CXmlDocument *document, const PanelSource &source)
{
    // Cleared before the lookup, so a failed Build leaves an empty plan and not the previous one.
    m_controls.clear();
    m_tabTitles.clear();
    m_sectionTitle.clear();
    const CXmlElement *section = nullptr;
    if (document != nullptr) {
        if (source.section.empty()) {
            section = document->GetRoot();
        } else {
            // A name takes precedence; the title is tried only when no section has that name. An
            // empty section setting means the document's root.
            section = document->Find("section", "name", source.section);
            if (section == nullptr) {
                section = document->Find("section", "title", source.section);
            }
        }
    }
    if (section != nullptr && !source.attribute.empty()) {
        // Narrows the search to a section at or below the one just found; without a match the
        // build fails.
        section = FindSectionBelow(section, source.attribute, source.value);
    }
    if (section == nullptr) {
        return false;
    }
    m_sectionTitle = section->GetAttribute("title");
    Walk walk{source, false, {}};
    WalkSection(*document, *section, walk);
    // Needs the finished list, because the caption's width may come from the total width of all
    // columns.
    PlaceCaption();
    LinkEnables();
    return true;
}

void CPanelPlan::WalkSection(CXmlDocument &document, const CXmlElement &root, Walk &walk)
{
    // Walked with an explicit stack so that deep templates cannot exhaust the call stack; an
    // include that names a template already being expanded is skipped instead of looping.
    struct Step
    {
        const CXmlElement *element;
        int include; // index into includes that this step closes, or -1
    };
    std::vector<Step> stack = {{&root, -1}};
    std::vector<const CXmlElement *> includes;
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        // A step without an element marks the end of an expanded template. Cutting the list back
        // to the stored size takes that template off it, so the same template can be included
        // again later, just not inside itself.
        if (step.element == nullptr) {
            if (step.include >= 0) {
                includes.resize(static_cast<std::size_t>(step.include));
            }
            continue;
        }
        const CXmlElement &element = *step.element;
        const std::string &tag = element.GetName();
        const CXmlElement *expanded = nullptr;
        if (tag == "tab") {
            // Everything read from here until the next tab gets this tab's index, siblings after
            // the element included.
            m_tabTitles.push_back(element.GetAttribute("title"));
        } else if (tag == "include") {
            const CXmlElement *target =
                document.Find("template", "name", element.GetAttribute("template"));
            if (target != nullptr &&
                std::find(includes.begin(), includes.end(), target) == includes.end()) {
                expanded = target;
            }
        } else if (tag != "section" ||
                   (!walk.captionMade && !element.GetAttribute("title").empty())) {
            // A section without a title, or one met after the caption was made, yields no control
            // itself, but its children are still walked below.
            ReadElement(element, walk);
        }
        // Pushed so that an included template is read first, then the element's own children,
        // each in document order.
        for (int i = element.GetChildCount() - 1; i >= 0; --i) {
            stack.push_back({element.GetChild(i), -1});
        }
        if (expanded != nullptr) {
            // The stack is last in, first out: the template pushed last is read first with all it
            // contains, then this marker closes it, then the include's own children follow. The
            // stored size is taken before the template is added, so the cut removes it.
            stack.push_back({nullptr, static_cast<int>(includes.size())});
            includes.push_back(expanded);
            stack.push_back({expanded, -1});
        }
    }
}

void CPanelPlan::ReadElement(const CXmlElement &element, Walk &walk)
{
    // A failed condition skips this element alone; WalkSection still pushes its children.
    if (!PassesCondition(element.GetAttribute("condition"), walk.source.condition)) {
        return;
    }
    const std::string &tag = element.GetName();
    const ItemContext context = walk.Context(*this);
    const int part = walk.source.part;
    // Remembers where this element's controls begin, so that the loop at the end reaches just
    // those.
    const std::size_t first = m_controls.size();
    if (tag == "section") {
        ItemInfo caption = ReadCaptionInfo(element, context);
        caption.title = CaptionTitle(caption.title, caption.type, part, m_layout.gridMode);
        const int index = Add(ControlKind::Caption, caption);
        if (index < 0) {
            return;
        }
        walk.captionMade = true;
        if (caption.button != 0) {
            ItemInfo use = ReadCheckInfo(element, context);
            // The caption's button becomes a hidden check control that refers back to the caption
            // by index.
            use.use = 1;
            use.hidden = 1;
            if (const int box = Add(ControlKind::Check, use); box >= 0) {
                m_controls[static_cast<std::size_t>(box)].useBoxOf = index;
            }
        }
        return;
    }
    if (tag == "col" || tag == "column") {
        const int c = HasCaption() ? 1 : 0;
        // Pads the current column with blank labels so that the next control starts a new one.
        // With 10 rows, a caption and 13 further controls, r is 3 and 7 blanks follow. At the
        // start of a column r is 0 and nothing is added.
        const int r = (ControlCount() - c) % m_layout.rows;
        if (r != 0) {
            AddBlankLabels(m_layout.rows - r, walk);
        }
    } else if (tag == "p") {
        AddBlankLabels(2, walk);
    } else if (tag == "br" || tag == "sep" || tag == "separator") {
        ItemInfo info = ReadItemInfo(element, context);
        info.title.clear();
        Add(ControlKind::Label, info);
    } else if (tag == "label") {
        Add(ControlKind::Label, ReadItemInfo(element, context));
    } else if (tag == "header") {
        ItemInfo info = ReadItemInfo(element, context);
        info.bold = 1;
        Add(ControlKind::Label, info);
    } else if (tag == "button") {
        const int index = Add(ControlKind::Button, ReadButtonInfo(element, context));
        // The pointer is taken after Add, since appending can move the elements of the vector.
        PlannedControl *button =
            index >= 0 ? &m_controls[static_cast<std::size_t>(index)] : nullptr;
        if (button != nullptr && !button->info.section.empty() &&
            !button->info.subsection.empty() && index >= 1) {
            // A button with both a section and a subsection uses the control planned just before
            // it as its selector.
            button->selector = index - 1;
        }
    } else if (tag == "edit" || tag == "combo" || tag == "range") {
        const bool edit = tag != "range";
        const ItemInfo info =
            edit ? ReadEditInfo(element, context) : ReadRangeInfo(element, context);
        if (!info.title.empty() && info.noTitle == 0) {
            // The label copies the whole info, so it shares the field's title, width and offset.
            // In strip mode Add drops it because it has a title.
            ItemInfo label = info;
            label.bold = 0;
            Add(ControlKind::Label, label);
        }
        Add(edit ? ControlKind::Edit : ControlKind::Range, info);
    } else if (tag == "string") {
        const ItemInfo field = ReadStringInfo(element, context);
        if (!field.title.empty()) {
            AddLabel(field.title, walk);
        }
        Add(ControlKind::String, field);
    } else if (tag == "check") {
        Add(ControlKind::Check, ReadCheckInfo(element, context));
    } else if (tag == "patch" || tag == "eg") {
        // A patch selector and an envelope always get their title label, even an empty one.
        const bool patch = tag == "patch";
        const ItemInfo info =
            patch ? ReadPatchInfo(element, context) : ReadItemInfo(element, context);
        ItemInfo label = info;
        label.bold = 0;
        Add(ControlKind::Label, label);
        Add(patch ? ControlKind::Patch : ControlKind::Envelope, info);
    } else {
        const ControlKind kind = ControlKindOfTag(tag);
        // Tags without a branch of their own become a plain control if their kind can be created;
        // unknown tags are ignored.
        if (kind != ControlKind::None && CanCreate(kind)) {
            Add(kind, ReadItemInfo(element, context));
        }
    }
    // Runs before lastTitle is updated, so the controls see the title of an earlier element and
    // not their own. A section returns above and takes no part in this.
    for (std::size_t i = first; i < m_controls.size(); ++i) {
        m_controls[i].precedingTitle = walk.lastTitle;
    }
    const std::string title = element.GetAttribute("title");
    if (ControlKindOfTag(tag) != ControlKind::None && !title.empty()) {
        walk.lastTitle = title;
    }
}

int CPanelPlan::AddLabel(const std::string &text, const Walk &walk)
{
    ItemInfo info;
    info.title = text;
    info.tab = static_cast<int>(m_tabTitles.size()) - 1;
    info.part = walk.source.part;
    return Add(ControlKind::Label, info);
}

void CPanelPlan::AddBlankLabels(int count, const Walk &walk)
{
    for (int i = 0; i < count; ++i) {
        // An empty title is what gets the label past Add in strip mode as well as in grid mode.
        AddLabel("", walk);
    }
}

// Finds the next free place in the strip by adding up the widths already planned. Hidden controls
// and those of earlier tabs are left out, so each tab starts again right after the controls that
// belong to no tab (-1).
PanelRect CPanelPlan::StripRect() const
{
    const int lastTab = static_cast<int>(m_tabTitles.size()) - 1;
    int x = m_layout.originX;
    for (int i = 0; i < ControlCount(); ++i) {
        const PlannedControl &control = m_controls[static_cast<std::size_t>(i)];
        if (control.info.hidden != 0) {
            continue;
        }
        const int tab = control.info.tab;
        if (!m_tabTitles.empty() && tab != -1 && tab != lastTab) {
            continue;
        }
        x += control.rect.Width();
        // Blank labels get no gap, so one with an empty rectangle does not push the next control
        // along.
        if (!IsBlankLabel(i)) {
            x += 2;
        }
    }
    return {x, m_layout.originY, x + m_layout.columnWidth + 1, m_layout.originY + kControlHeight};
}

// Returns the new control's index, or -1 when it is not planned. Titled labels exist in grid mode
// only.
int CPanelPlan::Add(ControlKind kind, const ItemInfo &info)
{
    if (kind == ControlKind::Label && !m_layout.gridMode && !info.title.empty()) {
        return -1;
    }
    if (!CanCreate(kind)) {
        return -1;
    }
    const int columnWidth = m_layout.columnWidth;
    const bool grid = m_layout.gridMode;
    // ControlCount() is the index the new control will take, so the rectangle has to be worked out
    // before the control is appended.
    PanelRect rect = grid ? ItemRect(ControlCount(), columnWidth, kRowHeight) : StripRect();
    rect.top += info.y;
    rect.bottom += info.y;
    if (info.cols > 1) {
        // Each extra column adds one item width and one spacing; an explicit width, applied next,
        // overrides this.
        rect.right += (info.cols - 1) * (rect.Width() + m_layout.spacing);
    }
    if (info.width != 0) {
        rect.right = rect.left + info.width;
    }
    switch (kind) {
    case ControlKind::Caption:
        if (grid) {
            rect.bottom += 1;
        } else {
            rect.right = rect.left + 23;
        }
        break;
    case ControlKind::Label:
        // A blank label without a width covers nothing but still holds its grid slot through its
        // index. With a width it keeps its rectangle and acts as a spacer.
        if (info.title.empty() && info.width == 0) {
            rect = {};
        }
        break;
    case ControlKind::Button:
        if (info.title == "...") {
            // Centres a narrow button in the column: for a column width of 100 the inset is 32 on
            // each side, which leaves 36 of the 100.
            const int inset = columnWidth / 2 - 18;
            rect.left += inset;
            rect.right -= inset;
            rect.top += 6;
        }
        if (grid) {
            rect.left += 1;
            rect.right -= 1;
            if (info.height != 0) {
                // Two less than the height, the same gap that ItemRect leaves below an ordinary
                // row.
                rect.bottom = rect.top + info.height - 2;
            }
        }
        break;
    case ControlKind::Envelope:
        if (info.height != 0) {
            rect.bottom = rect.top + info.height - 2;
        } else if (grid) {
            rect.bottom = rect.top + kEnvelopeHeight;
        } else {
            // The bottom is set before the top is raised, so the strip envelope ends up 24 high,
            // starting 2 above the row.
            rect.bottom = rect.top + 22;
            rect.top -= 2;
        }
        if (grid) {
            // Two columns and the spacing between them, the width ColumnWidth assumes for an
            // envelope that sets none.
            rect.right = rect.left + m_layout.spacing + 2 * columnWidth;
        }
        break;
    default:
        break;
    }
    // Comes last so that no adjustment above can give a hidden control an area. It still keeps its
    // index, and with it a grid slot.
    if (info.hidden != 0) {
        rect = {};
    }
    PlannedControl control;
    control.kind = kind;
    control.info = info;
    control.rect = rect;
    m_controls.push_back(std::move(control));
    return ControlCount() - 1;
}

void CPanelPlan::PlaceCaption()
{
    if (!HasCaption() || !m_layout.gridMode) {
        return;
    }
    PlannedControl &caption = m_controls.front();
    const int width = caption.info.width != 0 ? caption.info.width : TotalWidth();
    PanelRect rect = caption.rect;
    // Takes back the spacing and margins that ItemRect added, so the caption starts at the frame's
    // left edge and not at the first column.
    rect.left -= m_layout.spacing + m_layout.marginX;
    rect.right = rect.left + width;
    rect.top -= m_layout.marginY;
    rect.bottom -= m_layout.marginY;
    caption.rect = rect;
}

// Runs after the walk because a control may be enabled by one that comes later. The first match
// wins; without a match enabledBy is left as it was.
void CPanelPlan::LinkEnables()
{
    for (PlannedControl &control : m_controls) {
        if (control.info.enable.empty()) {
            continue;
        }
        for (int i = 0; i < ControlCount(); ++i) {
            const PlannedControl &source = m_controls[static_cast<std::size_t>(i)];
            // Labels are passed over because a field's label carries the same title and stands
            // before the field.
            if (source.kind != ControlKind::Label && source.info.title == control.info.enable) {
                control.enabledBy = i;
                break;
            }
        }
    }
}

// Makes one label for each control of the other plan, at the same index and the same horizontal
// place, so other must be built already. The labels are appended directly, since Add would drop
// titled ones in strip mode. A caption leaves an untitled label to keep the indexes aligned.
void CPanelPlan::BuildHeader(const CPanelPlan &other)
{
    m_controls.clear();
    m_tabTitles = other.m_tabTitles;
    for (const PlannedControl &source : other.m_controls) {
        PlannedControl label;
        label.kind = ControlKind::Label;
        if (source.kind != ControlKind::Caption) {
            label.info.title = source.info.title;
        }
        label.info.tab = source.info.tab;
        label.rect = {source.rect.left, m_layout.originY, source.rect.right,
                      m_layout.originY + kRowHeight};
        m_controls.push_back(std::move(label));
    }
}

// Tab titles and the section title are kept.
void CPanelPlan::ClearControls()
{
    m_controls.clear();
}

bool CPanelPlan::HasCaption() const
{
    return !m_controls.empty() && m_controls.front().kind == ControlKind::Caption;
}

bool CPanelPlan::IsBlankLabel(int index) const
{
    const PlannedControl &control = m_controls[static_cast<std::size_t>(index)];
    return control.kind == ControlKind::Label && control.info.title.empty();
}

// Layout

int CPanelPlan::ItemHeight(int index) const
{
    // Indexes outside the list, such as the -1 that IndexOf returns for an empty slot, count as
    // one plain row, so callers can add up heights without checking.
    if (index < 0 || index >= ControlCount()) {
        return kRowHeight;
    }
    const PlannedControl &control = m_controls[static_cast<std::size_t>(index)];
    if (control.info.height != 0) {
        return control.info.height;
    }
    // An envelope without a height takes the rows it covers, so what follows starts below it and
    // the frame holds it.
    if (control.kind == ControlKind::Envelope && m_layout.gridMode) {
        return kEnvelopeHeight + 2;
    }
    return kRowHeight;
}

int CPanelPlan::ColumnCount() const
{
    const int c = HasCaption() ? 1 : 0;
    // Rounds up: with 10 rows, a caption and 14 further controls it is 13 / 10 + 1 = 2. The row
    // count must not be zero.
    return (ControlCount() - c - 1) / m_layout.rows + 1;
}

int CPanelPlan::IndexOf(int column, int row) const
{
    if (column < 0 || column >= ColumnCount() || row < 0 || row >= m_layout.rows) {
        return -1;
    }
    // The caption stands outside the grid, so the slots begin at index 1 when there is one: with
    // 10 rows, column 1 and row 2 is index 13.
    const int index = (HasCaption() ? 1 : 0) + column * m_layout.rows + row;
    return index < ControlCount() ? index : -1;
}

int CPanelPlan::ColumnWidth(int column) const
{
    int widest = 0;
    for (int row = 0; row < m_layout.rows; ++row) {
        const int index = IndexOf(column, row);
        if (index < 0) {
            continue;
        }
        const PlannedControl &control = m_controls[static_cast<std::size_t>(index)];
        const int kind = static_cast<int>(control.kind);
        // Compares the numeric values of ControlKind, so renumbering that enum changes which
        // controls can widen a column. A column with none of these kinds has width 0.
        if (kind < 3 || kind > 10) {
            continue;
        }
        int width = control.info.width;
        if (width == 0) {
            width = control.kind == ControlKind::Envelope
                        ? m_layout.spacing + 2 * m_layout.columnWidth
                        : m_layout.columnWidth;
        }
        widest = std::max(widest, width);
    }
    return widest;
}

PanelRect CPanelPlan::ItemRect(int index, int width, int height) const
{
    const bool caption = HasCaption();
    const int rows = m_layout.rows;
    int column = 0;
    int row = 0;
    if (!caption) {
        column = index / rows;
        row = index % rows;
    } else if (index > 0) {
        column = (index - 1) / rows;
        // Rows under a caption count from 1, as the caption takes row 0: with 10 rows, index 13 is
        // column 1, row 3.
        row = (index - 1) % rows + 1;
    }
    PanelRect rect;
    rect.left = m_layout.originX;
    rect.right = rect.left + width;
    rect.top = m_layout.originY;
    for (int i = 0; i < row; ++i) {
        // With a caption, the last slot added up is the item's own. Add calls this before
        // appending, so that slot is still empty and counts as a plain row, which stands in for
        // the caption's row.
        rect.top += ItemHeight(IndexOf(column, i));
    }
    rect.bottom = rect.top + height - 2;
    if (caption && index > 0) {
        rect.top += m_layout.spacing - 1;
        rect.bottom += m_layout.spacing - 1;
    }
    int dx = 0;
    for (int j = 0; j < column; ++j) {
        // Columns fill in order, so those to the left are complete by now and their widths no
        // longer change.
        dx += ColumnWidth(j) + m_layout.spacing;
    }
    rect.left += dx + m_layout.marginX + m_layout.spacing;
    rect.right += dx + m_layout.marginX + m_layout.spacing;
    rect.top += m_layout.marginY;
    rect.bottom += m_layout.marginY;
    return rect;
}

int CPanelPlan::TotalHeight() const
{
    if (!m_layout.gridMode) {
        return kRowHeight;
    }
    const int c = HasCaption() ? 1 : 0;
    int lastRow = 0;
    // Looks from the bottom for the lowest row where some column has more than a blank label, so
    // padding at the end of a column does not make the panel taller.
    for (int row = m_layout.rows - 1; row >= 1 && lastRow == 0; --row) {
        for (int column = 0; column < ColumnCount(); ++column) {
            const int index = IndexOf(column, row);
            if (index >= 0 && !IsBlankLabel(index)) {
                lastRow = row;
                break;
            }
        }
    }
    int height = 0;
    // Only column 0 is measured. A caption adds one more slot to the sum to make room for its own
    // row.
    for (int i = 0; i <= lastRow + c; ++i) {
        height += ItemHeight(IndexOf(0, i));
    }
    return height + 2 * m_layout.spacing + 2 * m_layout.marginY;
}

int CPanelPlan::TotalWidth() const
{
    if (HasCaption() && m_controls.front().info.width != 0) {
        // A width set on the caption decides the width of the whole panel, in both modes.
        return m_controls.front().info.width;
    }
    if (!m_layout.gridMode) {
        return m_layout.columnWidth * ControlCount();
    }
    int width = 0;
    for (int column = 0; column < ColumnCount(); ++column) {
        width += ColumnWidth(column) + m_layout.spacing;
    }
    // Every column already brings one spacing, and this adds the one before the first. Two columns
    // of 100 with spacing 4 and margin 3 make 208 + 4 + 6 = 218.
    return width + m_layout.spacing + 2 * m_layout.marginX;
}

PanelRect CPanelPlan::FrameRect() const
{
    return {m_layout.originX, m_layout.originY, m_layout.originX + TotalWidth(),
            m_layout.originY + TotalHeight()};
}

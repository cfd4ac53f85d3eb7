#include "panels/CPanel.h"

#include "binding/BindingRules.h"
#include "binding/ItemReader.h"
#include "panels/CMidiButton.h"
#include "panels/CMidiCaptionCtrl.h"
#include "panels/CMidiCheckBox.h"
#include "panels/CMidiEdit.h"
#include "panels/CMidiLabel.h"
#include "panels/CMidiPanelCtrl.h"
#include "panels/CMidiPatchEdit.h"
#include "panels/CMidiRange.h"
#include "panels/CMidiString.h"
#include "templates/XmlDocument.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
bool IsKind(const IMidiWnd *control, ControlKind kind)
{
    return control != nullptr && control->GetKind() == kind;
}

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
        for (int i = node->GetChildCount() - 1; i >= 0; --i) {
            stack.push_back(node->GetChild(i));
        }
    }
    return nullptr;
}
} // namespace

CPanel::CPanel(PanelServices services) : m_services(std::move(services))
{
    if (m_services.device != nullptr) {
        m_services.device->AddPanel(this);
    }
}

CPanel::~CPanel()
{
    if (m_services.device != nullptr) {
        m_services.device->RemovePanel(this);
    }
    Clear();
    delete m_frame.data();
}

void CPanel::Init(QWidget *parent, int originX, int originY, int rows, int columnWidth)
{
    Clear();
    m_parent = parent;
    m_originX = originX;
    m_originY = originY;
    m_rows = rows > 0 ? rows : kDefaultRows;
    m_columnWidth = columnWidth;
    m_scale = m_scaleOverride > 0 ? m_scaleOverride : ScreenScale();
    delete m_frame.data();
    if (parent != nullptr) {
        auto *frame = new CMidiPanelCtrl(parent, m_services.colors);
        frame->setGeometry(QRect());
        frame->lower();
        frame->show();
        m_frame = frame;
    }
}

void CPanel::InitAt(QWidget *parent, QWidget *placeholder, int rows, int columnWidth)
{
    int x = 0;
    int y = 0;
    if (placeholder != nullptr && parent != nullptr) {
        placeholder->hide();
        const QPoint corner = placeholder->mapTo(parent, QPoint(0, 0));
        const double scale = m_scaleOverride > 0 ? m_scaleOverride : ScreenScale();
        x = static_cast<int>(std::lround(corner.x() / scale));
        y = static_cast<int>(std::lround(corner.y() / scale));
    }
    Init(parent, x, y, rows, columnWidth);
}

void CPanel::SetScale(double scale)
{
    m_scaleOverride = scale;
    m_scale = scale > 0 ? scale : ScreenScale();
}

double CPanel::ScreenScale() const
{
    const QScreen *screen = m_parent ? m_parent->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return 1.0;
    }
    return std::max(1.0, screen->logicalDotsPerInchY() / 96.0);
}

QRect CPanel::ToWidget(const PanelRect &rect) const
{
    if (rect.IsEmpty()) {
        return QRect();
    }
    auto px = [this](int value) { return static_cast<int>(std::lround(value * m_scale)); };
    return QRect(QPoint(px(rect.left), px(rect.top)),
                 QPoint(px(rect.right) - 1, px(rect.bottom) - 1));
}

void CPanel::Clear()
{
    std::vector<Entry> controls;
    controls.swap(m_controls);
    for (Entry &entry : controls) {
        if (entry.window) {
            delete entry.control;
        }
    }
}

IMidiWnd *CPanel::Control(int index) const
{
    if (index < 0 || index >= ControlCount() || !m_controls[index].window) {
        return nullptr;
    }
    return m_controls[static_cast<std::size_t>(index)].control;
}

PanelRect CPanel::ControlRect(int index) const
{
    if (index < 0 || index >= ControlCount()) {
        return {};
    }
    return m_controls[static_cast<std::size_t>(index)].rect;
}

bool CPanel::HasCaption() const
{
    return !m_controls.empty() && IsKind(m_controls.front().control, ControlKind::Caption);
}

bool CPanel::HasWindow(int index) const
{
    return m_controls[static_cast<std::size_t>(index)].window != nullptr;
}

bool CPanel::IsBlankLabel(int index) const
{
    const IMidiWnd *control = m_controls[static_cast<std::size_t>(index)].control;
    return IsKind(control, ControlKind::Label) && control->GetInfo().title.empty();
}

// Building

void CPanel::BuildByName(const std::string &name, int part, const std::string &condition)
{
    Build(name, "", "", part, condition);
}

void CPanel::Build(const std::string &sectionName, const std::string &attributeName,
                   const std::string &attributeValue, int part, const std::string &condition)
{
    Clear();
    m_tabTitles.clear();
    m_part = part;
    m_header = false;
    m_captionMade = false;
    m_condition = condition;
    CXmlDocument *document = m_services.document;
    const CXmlElement *section = nullptr;
    if (document != nullptr) {
        if (sectionName.empty()) {
            section = document->GetRoot();
        } else {
            section = document->Find("section", "name", sectionName);
            if (section == nullptr) {
                section = document->Find("section", "title", sectionName);
            }
        }
    }
    if (section != nullptr && !attributeName.empty()) {
        section = FindSectionBelow(section, attributeName, attributeValue);
    }
    if (section != nullptr) {
        BuildElement(section);
    }
    PlaceCaptionAndFrame();
}

void CPanel::BuildElement(const CXmlElement *root)
{
    // Walked with an explicit stack so that deep templates cannot exhaust the call stack; an
    // include that names a template already being expanded is skipped instead of looping.
    struct Step
    {
        const CXmlElement *element;
        int include; // index into includes that this step closes, or -1
    };
    std::vector<Step> stack = {{root, -1}};
    std::vector<const CXmlElement *> includes;
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        if (step.element == nullptr) {
            if (step.include >= 0) {
                includes.resize(static_cast<std::size_t>(step.include));
            }
            continue;
        }
        const CXmlElement &element = *step.element;
        const std::string &tag = element.GetName();
        std::vector<const CXmlElement *> expanded;
        if (tag == "tab") {
            m_tabTitles.push_back(element.GetAttribute("title"));
        } else if (tag == "include") {
            const CXmlElement *target =
                m_services.document != nullptr
                    ? m_services.document->Find("template", "name",
                                                element.GetAttribute("template"))
                    : nullptr;
            if (target != nullptr &&
                std::find(includes.begin(), includes.end(), target) == includes.end()) {
                expanded.push_back(target);
            }
        } else if (tag == "section") {
            if (!m_captionMade && !element.GetAttribute("title").empty()) {
                CreateFromElement(element, tag);
            }
        } else {
            CreateFromElement(element, tag);
        }
        // Pushed so that an included template is built first, then the element's own children,
        // each in document order.
        for (int i = element.GetChildCount() - 1; i >= 0; --i) {
            stack.push_back({element.GetChild(i), -1});
        }
        for (const CXmlElement *target : expanded) {
            stack.push_back({nullptr, static_cast<int>(includes.size())});
            includes.push_back(target);
            stack.push_back({target, -1});
        }
    }
}

bool CPanel::CanCreate(ControlKind kind) const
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
        return true;
    default:
        return false;
    }
}

void CPanel::AddBlankLabels(int count)
{
    for (int i = 0; i < count; ++i) {
        AddLabel("");
    }
}

void CPanel::CreateFromElement(const CXmlElement &element, const std::string &tag)
{
    ItemContext context;
    context.part = m_part;
    context.baseAddress = m_baseAddress;
    context.tab = static_cast<int>(m_tabTitles.size()) - 1;
    context.resolver = m_services.sink;
    if (!PassesCondition(element.GetAttribute("condition"), m_condition)) {
        return;
    }
    if (tag == "section") {
        CaptionInfo caption = ReadCaptionInfo(element, context);
        caption.title = CaptionTitle(caption.title, caption.type, m_part, m_gridMode);
        if (AddItem(ControlKind::Caption, caption) == nullptr) {
            return;
        }
        m_captionMade = true;
        if (caption.button != 0) {
            CheckInfo use = ReadCheckInfo(element, context);
            use.use = 1;
            use.hidden = 1;
            IMidiWnd *box = AddItem(ControlKind::Check, use);
            if (auto *captionCtrl = dynamic_cast<CMidiCaptionCtrl *>(Control(0))) {
                captionCtrl->SetLinkedCheck(box);
                if (auto *check = dynamic_cast<CMidiCheckBox *>(box)) {
                    captionCtrl->SetToggle([check] { check->Click(); });
                }
            }
        }
        return;
    }
    if (tag == "col" || tag == "column") {
        const int c = HasCaption() ? 1 : 0;
        const int r = (ControlCount() - c) % m_rows;
        if (r != 0) {
            AddBlankLabels(m_rows - r);
        }
    } else if (tag == "p") {
        AddBlankLabels(2);
    } else if (tag == "br" || tag == "sep" || tag == "separator") {
        ItemInfo info = ReadItemInfo(element, context);
        info.title.clear();
        AddItem(ControlKind::Label, info);
    } else if (tag == "label") {
        AddItem(ControlKind::Label, ReadItemInfo(element, context));
    } else if (tag == "header") {
        ItemInfo info = ReadItemInfo(element, context);
        info.bold = 1;
        AddItem(ControlKind::Label, info);
    } else if (tag == "button") {
        AddItem(ControlKind::Button, ReadButtonInfo(element, context));
    } else if (tag == "edit" || tag == "combo") {
        const EditInfo edit = ReadEditInfo(element, context);
        if (!edit.title.empty() && edit.noTitle == 0) {
            ItemInfo label = edit;
            label.bold = 0;
            AddItem(ControlKind::Label, label);
        }
        AddItem(ControlKind::Edit, edit);
    } else if (tag == "range") {
        const RangeInfo range = ReadRangeInfo(element, context);
        if (!range.title.empty() && range.noTitle == 0) {
            ItemInfo label = range;
            label.bold = 0;
            AddItem(ControlKind::Label, label);
        }
        AddItem(ControlKind::Range, range);
    } else if (tag == "string") {
        const StringInfo field = ReadStringInfo(element, context);
        if (!field.title.empty()) {
            AddLabel(field.title);
        }
        AddItem(ControlKind::String, field);
    } else if (tag == "check") {
        AddItem(ControlKind::Check, ReadCheckInfo(element, context));
    } else if (tag == "patch") {
        // A patch selector always gets its title label, even an empty one.
        const PatchInfo patch = ReadPatchInfo(element, context);
        ItemInfo label = patch;
        label.bold = 0;
        AddItem(ControlKind::Label, label);
        AddItem(ControlKind::Patch, patch);
    } else {
        // Envelope controls are not built here: neither they nor
        // their title labels take a place, so the panel shows only what it can edit.
        const ControlKind kind = ControlKindOfTag(tag);
        if (kind != ControlKind::None && CanCreate(kind)) {
            AddItem(kind, ReadItemInfo(element, context));
        }
    }
}

IMidiWnd *CPanel::AddLabel(const std::string &text)
{
    ItemInfo info;
    info.title = text;
    info.tab = static_cast<int>(m_tabTitles.size()) - 1;
    info.part = m_part;
    return AddItem(ControlKind::Label, info);
}

PanelRect CPanel::StripRect() const
{
    const int lastTab = static_cast<int>(m_tabTitles.size()) - 1;
    int x = m_originX;
    for (int i = 0; i < ControlCount(); ++i) {
        const Entry &entry = m_controls[static_cast<std::size_t>(i)];
        if (!entry.window || entry.control->GetInfo().hidden != 0) {
            continue;
        }
        const int tab = entry.control->GetInfo().tab;
        if (!m_tabTitles.empty() && tab != -1 && tab != lastTab) {
            continue;
        }
        x += entry.rect.Width();
        if (!IsBlankLabel(i)) {
            x += 2;
        }
    }
    return {x, m_originY, x + m_columnWidth + 1, m_originY + kControlHeight};
}

IMidiWnd *CPanel::AddItem(ControlKind kind, const ItemInfo &info)
{
    if (kind == ControlKind::Label && !m_gridMode && !info.title.empty() && !m_header) {
        return nullptr;
    }
    if (!CanCreate(kind)) {
        return nullptr;
    }
    PanelRect rect = m_gridMode ? ItemRect(ControlCount(), m_columnWidth, kRowHeight) : StripRect();
    rect.top += info.y;
    rect.bottom += info.y;
    if (info.cols > 1) {
        rect.right += (info.cols - 1) * (rect.Width() + m_spacing);
    }
    if (info.width != 0) {
        rect.right = rect.left + info.width;
    }
    switch (kind) {
    case ControlKind::Caption:
        if (m_gridMode) {
            rect.bottom += 1;
        } else {
            rect.right = rect.left + 23;
        }
        break;
    case ControlKind::Label:
        if (info.title.empty() && info.width == 0) {
            rect = {};
        }
        break;
    case ControlKind::Button:
        if (info.title == "...") {
            const int inset = m_columnWidth / 2 - 18;
            rect.left += inset;
            rect.right -= inset;
            rect.top += 6;
        }
        if (m_gridMode) {
            rect.left += 1;
            rect.right -= 1;
            if (info.height != 0) {
                rect.bottom = rect.top + info.height - 2;
            }
        }
        break;
    case ControlKind::Envelope:
        if (info.height != 0) {
            rect.bottom = rect.top + info.height - 2;
        } else if (m_gridMode) {
            rect.bottom = rect.top + 147;
        } else {
            rect.bottom = rect.top + 22;
            rect.top -= 2;
        }
        if (m_gridMode) {
            rect.right = rect.left + m_spacing + 2 * m_columnWidth;
        }
        break;
    default:
        break;
    }
    if (info.hidden != 0) {
        rect = {};
    }
    IMidiWnd *control = Append(kind, info, rect);
    if (control != nullptr && kind == ControlKind::Button && !info.section.empty() &&
        !info.subsection.empty() && ControlCount() >= 2) {
        static_cast<CMidiButton *>(control)->SetLinkedControl(Control(ControlCount() - 2));
    }
    return control;
}

IMidiWnd *CPanel::Append(ControlKind kind, const ItemInfo &info, const PanelRect &rect)
{
    std::unique_ptr<IMidiWnd> control;
    switch (kind) {
    case ControlKind::Caption:
        control = std::make_unique<CMidiCaptionCtrl>(this);
        break;
    case ControlKind::Label:
        control = std::make_unique<CMidiLabel>(this);
        break;
    case ControlKind::Button:
        control = std::make_unique<CMidiButton>(this);
        break;
    case ControlKind::Edit:
        control = std::make_unique<CMidiEdit>(this);
        break;
    case ControlKind::Range:
        control = std::make_unique<CMidiRange>(this);
        break;
    case ControlKind::String:
        control = std::make_unique<CMidiString>(this);
        break;
    case ControlKind::Check:
        control = std::make_unique<CMidiCheckBox>(this);
        break;
    case ControlKind::Patch:
        control = std::make_unique<CMidiPatchEdit>(this);
        break;
    default:
        return nullptr;
    }
    if (!control->Create(ToWidget(rect), m_parent, kFirstControlId + ControlCount(), info)) {
        return nullptr;
    }
    control->Initialize();
    Entry entry;
    entry.window = control->GetWindow();
    entry.rect = rect;
    entry.control = control.release();
    m_controls.push_back(entry);
    return entry.control;
}

void CPanel::PlaceCaptionAndFrame()
{
    if (HasCaption() && m_gridMode) {
        Entry &caption = m_controls.front();
        const int width =
            caption.control->GetInfo().width != 0 ? caption.control->GetInfo().width : TotalWidth();
        PanelRect rect = caption.rect;
        rect.left -= m_spacing + m_marginX;
        rect.right = rect.left + width;
        rect.top -= m_marginY;
        rect.bottom -= m_marginY;
        caption.rect = rect;
        if (caption.window) {
            caption.window->setGeometry(ToWidget(rect));
        }
    }
    if (m_gridMode && m_frame) {
        m_frame->setGeometry(
            ToWidget({m_originX, m_originY, m_originX + TotalWidth(), m_originY + TotalHeight()}));
        m_frame->setVisible(ControlCount() > (HasCaption() ? 1 : 0));
    }
}

void CPanel::BuildHeader(const CPanel &other)
{
    Clear();
    m_header = true;
    m_tabTitles = other.m_tabTitles;
    for (int i = 0; i < other.ControlCount(); ++i) {
        const IMidiWnd *control = other.Control(i);
        if (control == nullptr) {
            continue;
        }
        ItemInfo info;
        if (control->GetKind() != ControlKind::Caption) {
            info.title = control->GetInfo().title;
        }
        info.tab = control->GetInfo().tab;
        const PanelRect source = other.ControlRect(i);
        Append(ControlKind::Label, info,
               {source.left, m_originY, source.right, m_originY + kRowHeight});
    }
}

void CPanel::SelectTab(int tab)
{
    m_currentTab = tab;
    for (const Entry &entry : m_controls) {
        if (!entry.window) {
            continue;
        }
        const ItemInfo &info = entry.control->GetInfo();
        const bool hide = info.hidden != 0 || (tab != -1 && info.tab != -1 && info.tab != tab);
        entry.window->setVisible(!hide);
    }
}

// Layout

int CPanel::ItemHeight(int index) const
{
    if (index < 0 || index >= ControlCount()) {
        return kRowHeight;
    }
    const int height = m_controls[static_cast<std::size_t>(index)].control->GetInfo().height;
    return height != 0 ? height : kRowHeight;
}

int CPanel::ColumnCount() const
{
    const int c = HasCaption() ? 1 : 0;
    return (ControlCount() - c - 1) / m_rows + 1;
}

int CPanel::IndexOf(int column, int row) const
{
    if (column < 0 || column >= ColumnCount() || row < 0 || row >= m_rows) {
        return -1;
    }
    const int index = (HasCaption() ? 1 : 0) + column * m_rows + row;
    return index < ControlCount() ? index : -1;
}

int CPanel::ColumnWidth(int column) const
{
    int widest = 0;
    for (int row = 0; row < m_rows; ++row) {
        const int index = IndexOf(column, row);
        if (index < 0) {
            continue;
        }
        const IMidiWnd *control = m_controls[static_cast<std::size_t>(index)].control;
        const int kind = static_cast<int>(control->GetKind());
        if (kind < 3 || kind > 10) {
            continue;
        }
        int width = control->GetInfo().width;
        if (width == 0) {
            width = control->GetKind() == ControlKind::Envelope ? m_spacing + 2 * m_columnWidth
                                                                : m_columnWidth;
        }
        widest = std::max(widest, width);
    }
    return widest;
}

PanelRect CPanel::ItemRect(int index, int width, int height) const
{
    const bool caption = HasCaption();
    int column = 0;
    int row = 0;
    if (!caption) {
        column = index / m_rows;
        row = index % m_rows;
    } else if (index > 0) {
        column = (index - 1) / m_rows;
        row = (index - 1) % m_rows + 1;
    }
    PanelRect rect;
    rect.left = m_originX;
    rect.right = rect.left + width;
    rect.top = m_originY;
    for (int i = 0; i < row; ++i) {
        rect.top += ItemHeight(IndexOf(column, i));
    }
    rect.bottom = rect.top + height - 2;
    if (caption && index > 0) {
        rect.top += m_spacing - 1;
        rect.bottom += m_spacing - 1;
    }
    int dx = 0;
    for (int j = 0; j < column; ++j) {
        dx += ColumnWidth(j) + m_spacing;
    }
    rect.left += dx + m_marginX + m_spacing;
    rect.right += dx + m_marginX + m_spacing;
    rect.top += m_marginY;
    rect.bottom += m_marginY;
    return rect;
}

int CPanel::TotalHeight() const
{
    if (!m_gridMode) {
        return kRowHeight;
    }
    const int c = HasCaption() ? 1 : 0;
    int lastRow = 0;
    for (int row = m_rows - 1; row >= 1 && lastRow == 0; --row) {
        for (int column = 0; column < ColumnCount(); ++column) {
            const int index = IndexOf(column, row);
            if (index >= 0 && !IsBlankLabel(index)) {
                lastRow = row;
                break;
            }
        }
    }
    int height = 0;
    for (int i = 0; i <= lastRow + c; ++i) {
        height += ItemHeight(IndexOf(0, i));
    }
    return height + 2 * m_spacing + 2 * m_marginY;
}

int CPanel::TotalWidth() const
{
    if (HasCaption() && m_controls.front().control->GetInfo().width != 0) {
        return m_controls.front().control->GetInfo().width;
    }
    if (!m_gridMode) {
        return m_columnWidth * ControlCount();
    }
    int width = 0;
    for (int column = 0; column < ColumnCount(); ++column) {
        width += ColumnWidth(column) + m_spacing;
    }
    return width + m_spacing + 2 * m_marginX;
}

std::string CPanel::GetTitle() const
{
    return HasCaption() ? m_controls.front().control->GetInfo().title : std::string();
}

void CPanel::EnableControls()
{
    for (const Entry &entry : m_controls) {
        if (entry.window) {
            entry.window->setEnabled(m_enabled);
            entry.window->update();
        }
    }
}

void CPanel::SetInUse(bool inUse)
{
    m_inUse = inUse;
    for (const Entry &entry : m_controls) {
        if (entry.window) {
            entry.window->update();
        }
    }
}

// Dispatch

void CPanel::RequestAll(int group, int requestId)
{
    if (m_services.sink == nullptr || !m_parent) {
        return;
    }
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const Entry &entry = m_controls[i];
        if (entry.window && MatchesRequest(entry.control->GetInfo(), group, requestId)) {
            entry.control->Request();
        }
    }
}

void CPanel::ReceiveAll(const CMidiBuffer &message)
{
    if (m_services.sink == nullptr || !m_parent) {
        return;
    }
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        if (m_controls[i].window) {
            m_controls[i].control->Receive(message);
        }
    }
}

void CPanel::HotKeyAll(int keyCode)
{
    if (m_services.sink == nullptr || !m_parent) {
        return;
    }
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        if (m_controls[i].window) {
            m_controls[i].control->OnHotKey(keyCode);
        }
    }
}

void CPanel::LearnNote(int note, int velocity)
{
    if (m_services.sink == nullptr || !m_parent) {
        return;
    }
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const Entry &entry = m_controls[i];
        if (entry.window && (IsKind(entry.control, ControlKind::Edit) ||
                             IsKind(entry.control, ControlKind::Range))) {
            entry.control->LearnNote(note, velocity);
        }
    }
}

void CPanel::ControlChange(int controller, int value)
{
    if (m_services.sink == nullptr || !m_parent) {
        return;
    }
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const Entry &entry = m_controls[i];
        if (entry.window && IsKind(entry.control, ControlKind::Edit)) {
            entry.control->ControlChange(controller, value);
        }
    }
}

IMidiWnd *CPanel::FindControl(const std::string &title, int kind) const
{
    for (const Entry &entry : m_controls) {
        if (!entry.window || IsKind(entry.control, ControlKind::Label)) {
            continue;
        }
        if (entry.control->GetInfo().title == title &&
            (kind == -1 || static_cast<int>(entry.control->GetKind()) == kind)) {
            return entry.control;
        }
    }
    return nullptr;
}

void CPanel::UpdateEnables(const std::string &title)
{
    if (title.empty()) {
        return;
    }
    const IMidiWnd *source = FindControl(title, -1);
    if (source == nullptr) {
        return;
    }
    const int value = source->EnablingValue();
    if (value == -1) {
        return;
    }
    for (const Entry &entry : m_controls) {
        if (entry.window && entry.control->GetInfo().enable == title) {
            entry.window->setEnabled(IsEnabledBy(entry.control->GetInfo(), value));
            entry.window->update();
        }
    }
}

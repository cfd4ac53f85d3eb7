#include "panels/CPanel.h"

#include "binding/BindingRules.h"
#include "binding/ItemReader.h"
#include "panels/CMidiButton.h"
#include "panels/CMidiCaptionCtrl.h"
#include "panels/CMidiCheckBox.h"
#include "panels/CMidiEGCtrl.h"
#include "panels/CMidiEdit.h"
#include "panels/CMidiLabel.h"
#include "panels/CMidiPanelCtrl.h"
#include "panels/CMidiPatchEdit.h"
#include "panels/CMidiRange.h"
#include "panels/CMidiString.h"
#include "panels/PanelColors.h"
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
    PanelLayout &layout = m_plan.Layout();
    layout.originX = originX;
    layout.originY = originY;
    layout.rows = rows > 0 ? rows : kDefaultRows;
    layout.columnWidth = columnWidth;
    m_scale = BaseScale() * m_zoom;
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
        const double scale = BaseScale() * m_zoom;
        x = static_cast<int>(std::lround(corner.x() / scale));
        y = static_cast<int>(std::lround(corner.y() / scale));
    }
    Init(parent, x, y, rows, columnWidth);
}

void CPanel::SetScale(double scale)
{
    m_scaleOverride = scale;
    m_scale = BaseScale() * m_zoom;
}

void CPanel::SetZoom(double zoom)
{
    zoom = std::clamp(zoom, 0.5, 4.0);
    if (zoom == m_zoom) {
        return;
    }
    m_zoom = zoom;
    m_scale = BaseScale() * m_zoom;
    for (std::size_t i = 0; i < m_controls.size() && i < m_plan.Controls().size(); ++i) {
        const Entry &entry = m_controls[i];
        if (!entry.window) {
            continue;
        }
        entry.window->setFont(PanelFont(entry.control->GetInfo().bold != 0, m_zoom));
        entry.window->setGeometry(ToWidget(m_plan.Controls()[i].rect));
    }
    PlaceFrame();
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
    m_plan.ClearControls();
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
    if (index < 0 || index >= m_plan.ControlCount()) {
        return {};
    }
    return m_plan.Controls()[static_cast<std::size_t>(index)].rect;
}

std::string CPanel::EditWords(int effectiveAddress) const
{
    for (const Entry &entry : m_controls) {
        if (!entry.window) {
            continue;
        }
        const std::string words = entry.control->EditWords(effectiveAddress);
        if (!words.empty()) {
            return m_spokenName.empty() ? words : m_spokenName + " " + words;
        }
    }
    return {};
}

bool CPanel::HasCaption() const
{
    return !m_controls.empty() && IsKind(m_controls.front().control, ControlKind::Caption);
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
    m_part = part;
    m_header = false;
    PanelSource source;
    source.section = sectionName;
    source.attribute = attributeName;
    source.value = attributeValue;
    source.part = part;
    source.baseAddress = m_baseAddress;
    source.condition = condition;
    source.resolver = m_services.sink;
    m_plan.Build(m_services.document, source);
    CreateControls();
    LinkControls();
    PlaceFrame();
}

void CPanel::CreateControls()
{
    if (!m_parent) {
        m_plan.ClearControls(); // nothing is placed without a window
    }
    for (const PlannedControl &planned : m_plan.Controls()) {
        Append(planned);
    }
}

void CPanel::Append(const PlannedControl &planned)
{
    std::unique_ptr<IMidiWnd> control;
    switch (planned.kind) {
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
    case ControlKind::Envelope:
        control = std::make_unique<CMidiEGCtrl>(this);
        break;
    default:
        break;
    }
    Entry entry;
    if (control != nullptr && control->Create(ToWidget(planned.rect), m_parent,
                                              kFirstControlId + ControlCount(), planned.info)) {
        control->Initialize();
        entry.window = control->GetWindow();
        entry.control = control.release();
    }
    m_controls.push_back(entry);
}

void CPanel::LinkControls()
{
    for (int i = 0; i < m_plan.ControlCount(); ++i) {
        const PlannedControl &planned = m_plan.Controls()[static_cast<std::size_t>(i)];
        if (planned.selector >= 0) {
            if (auto *button = dynamic_cast<CMidiButton *>(Control(i))) {
                button->SetLinkedControl(Control(planned.selector));
            }
        }
        if (planned.useBoxOf >= 0) {
            if (auto *caption = dynamic_cast<CMidiCaptionCtrl *>(Control(planned.useBoxOf))) {
                IMidiWnd *box = Control(i);
                caption->SetLinkedCheck(box);
                if (auto *check = dynamic_cast<CMidiCheckBox *>(box)) {
                    caption->SetToggle([check] { check->Click(); });
                }
            }
        }
    }
}

void CPanel::PlaceFrame()
{
    if (m_plan.Layout().gridMode && m_frame) {
        m_frame->setGeometry(ToWidget(m_plan.FrameRect()));
        m_frame->setVisible(ControlCount() > (HasCaption() ? 1 : 0));
    }
}

void CPanel::BuildHeader(const CPanel &other)
{
    Clear();
    m_header = true;
    m_plan.BuildHeader(other.m_plan);
    CreateControls();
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

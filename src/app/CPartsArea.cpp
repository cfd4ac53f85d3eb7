/*
 * Lays out the lower part of the editor and keeps its strips on one common page. Build must run
 * first: it creates the title panel, whose origin positions everything else, then the strips, the
 * header copied from the first strip, and the tab strip. Place computes the geometry of caption,
 * frames and tabs from the current scale and runs again after each zoom. SelectPage is the single
 * path for a page change, whether it comes from a tab click or from a caller, and it carries the
 * keyboard focus over to the new page.
 */
#include "app/CPartsArea.h"

#include "app/DialogUnits.h"
#include "device/CMotifES.h"
#include "panels/CMidiCaptionCtrl.h"
#include "panels/CMidiPanelCtrl.h"
#include "panels/CMidiTabCtrl.h"
#include "panels/IMidiWnd.h"
#include "panels/IPatchBanks.h"
#include "templates/IniSection.h"

#include <QSignalBlocker>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Dialog layout of the tab strip, dialog units: left, top, width, height.
constexpr int kTabStrip[4] = {9, 256, 457, 11};

// Panel layout, template pixels.
constexpr int kLabelColumnWidth = 194; // caption, voice and use box of a strip
constexpr int kStripPitch = 23;
constexpr int kStripColumnWidth = 78;
constexpr int kPartsCaptionHeight = 20;
constexpr int kFrameId = 999;
constexpr int kTabStripId = 1071;

constexpr const char *kPartsTitle = "Performance Parts";

} // namespace

CPartsArea::CPartsArea(CMotifES &device, const CColorTable &colors, double scale, double zoom)
    : m_device(device), m_colors(colors), m_scale(scale), m_zoom(zoom)
{}

CPartsArea::~CPartsArea() = default;

int CPartsArea::Px(double templatePixels) const
{
    // Rounds to the nearest pixel instead of cutting off: the strip pitch of 23 at scale 1.5 is
    // 34.5 and becomes 35.
    return static_cast<int>(std::lround(templatePixels * m_scale));
}

void CPartsArea::Build(QWidget *workspace, QWidget *place, const PanelServices &services)
{
    m_workspace = workspace;

    m_partsTitle = std::make_unique<CPanel>(services);
    m_partsTitle->SetZoom(m_zoom);
    m_partsTitle->InitAt(workspace, place, 8, 90);
    m_partsTitle->BuildByName(EditorPanelAt(PanelPlace::PartsTitle).section, -1, "");
    // The strips and the header are offset from this origin, so the title panel has to be
    // initialised before them.
    const int x = m_partsTitle->OriginX();
    const int y = m_partsTitle->OriginY();
    CreateFrames();

    m_header = std::make_unique<CPanel>(services);
    m_header->SetZoom(m_zoom);
    m_header->Init(workspace, x + 2, y + 25, 32, 100);
    m_header->SetGridMode(false);

    for (int i = 0; i < kPartStripCount; ++i) {
        auto strip = std::make_unique<CPanel>(services);
        strip->SetZoom(m_zoom);
        // The rows start one pitch below y + 24, which leaves room for the header: strip 0 lies at
        // y + 47 and strip 3 at y + 24 + 23 * 4 = y + 116.
        strip->Init(workspace, x + 8, y + 24 + kStripPitch * (i + 1), 32, kStripColumnWidth);
        strip->SetGridMode(false);
        strip->SetSpokenName("Part " + std::to_string(i + 1));
        strip->BuildByName(EditorPanelAt(PanelPlace::PartStrips).section, i, "");
        m_partStrips[static_cast<std::size_t>(i)] = std::move(strip);
    }
    // Needs the first part strip fully built, hence its place after the loop.
    m_header->BuildHeader(*m_partStrips[0]);

    for (int j = 0; j < kPlgStripCount; ++j) {
        auto strip = std::make_unique<CPanel>(services);
        strip->SetZoom(m_zoom);
        strip->Init(workspace, x + 8,
                    y + 24 + kStripPitch * kPartStripCount + 6 + kStripPitch * (j + 1), 32,
                    kStripColumnWidth);
        strip->SetGridMode(false);
        strip->SetSpokenName("PLG " + std::to_string(j + 1));
        strip->BuildByName(EditorPanelAt(PanelPlace::PlgStrips).section, j, "");
        m_plgStrips[static_cast<std::size_t>(j)] = std::move(strip);
    }
    RefreshPlgStrips();

    m_tabs = new CMidiTabCtrl(workspace);
    m_tabs->setProperty("controlId", kTabStripId);
    m_tabs->SetColorTable(&m_colors);
    m_tabs->SetTitles(m_partStrips[0]->TabTitles());
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->show();
    // Connected after the titles are set, so the index change caused by adding the first tab does
    // not select a page halfway through the build. The lambda skips -1, which Qt reports when no
    // tab is current, and the page already shown.
    QObject::connect(m_tabs, &QTabBar::currentChanged, m_tabs, [this](int index) {
        if (index >= 0 && index != m_currentPage) {
            SelectPage(index);
        }
    });
    Place();
    SelectPage(0);
}

void CPartsArea::SetZoom(double scale, double zoom)
{
    // Both values are stored even before Build has run. The null checks below and the early return
    // in Place make such a call harmless, and Build then uses the stored values.
    m_scale = scale;
    m_zoom = zoom;
    for (CPanel *panel : {m_partsTitle.get(), m_header.get()}) {
        if (panel != nullptr) {
            panel->SetZoom(zoom);
        }
    }
    for (auto &strip : m_partStrips) {
        if (strip) {
            strip->SetZoom(zoom);
        }
    }
    for (auto &strip : m_plgStrips) {
        if (strip) {
            strip->SetZoom(zoom);
        }
    }
    Place();
}

void CPartsArea::Place()
{
    if (!m_partsTitle) {
        return;
    }
    const int left = DluX(kTabStrip[0]);
    const int top = DluY(kTabStrip[1]);
    // The right edge is summed from two separately converted values, and the caption, the parts
    // frame and the tab strip all end on it.
    const int right = left + DluX(kTabStrip[2]);
    const int x = m_partsTitle->OriginX();
    const int y = m_partsTitle->OriginY();
    if (m_partsTitle->HasCaption()) {
        QWidget *caption = m_partsTitle->Control(0)->GetWindow();
        caption->setGeometry(Px(x), Px(y), Px(right - left), Px(kPartsCaptionHeight));
    }
    if (m_labelFrame != nullptr && m_partsFrame != nullptr) {
        // A QRect made from two points includes both corners, so the right and bottom edges are
        // one pixel less. The label frame thus ends at Px(left + 194) - 1 and the parts frame
        // starts at Px(left + 194), with neither gap nor overlap.
        m_labelFrame->setGeometry(QRect(QPoint(Px(left), Px(y + kPartsCaptionHeight)),
                                        QPoint(Px(left + kLabelColumnWidth) - 1, Px(top) - 1)));
        m_partsFrame->setGeometry(
            QRect(QPoint(Px(left + kLabelColumnWidth), Px(y + kPartsCaptionHeight)),
                  QPoint(Px(right) - 1, Px(top) - 1)));
    }
    if (m_tabs != nullptr) {
        m_tabs->SetZoom(m_zoom);
        // The scaled template height is only a minimum: a tab font that needs more room gets the
        // height of the size hint.
        const int tabHeight = std::max(Px(DluY(kTabStrip[3])), m_tabs->sizeHint().height());
        m_tabs->setGeometry(Px(left + kLabelColumnWidth), Px(top),
                            Px(right) - Px(left + kLabelColumnWidth), tabHeight);
    }
}

void CPartsArea::CreateFrames()
{
    auto *labelFrame = new CMidiPanelCtrl(m_workspace, &m_colors);
    labelFrame->setProperty("controlId", kFrameId);
    auto *partsFrame = new CMidiPanelCtrl(m_workspace, &m_colors);
    partsFrame->setProperty("controlId", kFrameId);
    labelFrame->show();
    partsFrame->show();
    // Both frames go behind their sibling widgets so they serve as background; the label frame is
    // lowered last and lies at the very bottom.
    partsFrame->lower();
    labelFrame->lower();
    m_labelFrame = labelFrame;
    m_partsFrame = partsFrame;
}

void CPartsArea::ApplyColors()
{
    if (m_tabs != nullptr) {
        m_tabs->ApplyColors();
    }
}

int CPartsArea::PageCount() const
{
    return m_tabs != nullptr ? m_tabs->count() : 0;
}

CPanel *CPartsArea::FocusedStrip(int &y) const
{
    // focusWidget() also names a child that merely had the focus last while another window is
    // active, so hasFocus() has to confirm that it holds the focus now.
    const QWidget *focus = m_workspace != nullptr ? m_workspace->focusWidget() : nullptr;
    if (focus == nullptr || !focus->hasFocus()) {
        return nullptr;
    }
    std::vector<CPanel *> strips;
    for (const auto &strip : m_partStrips) {
        strips.push_back(strip.get());
    }
    for (const auto &strip : m_plgStrips) {
        strips.push_back(strip.get());
    }
    for (CPanel *strip : strips) {
        for (int i = 0; strip != nullptr && i < strip->ControlCount(); ++i) {
            IMidiWnd *control = strip->Control(i);
            const QWidget *window = control != nullptr ? control->GetWindow() : nullptr;
            // A control can be built from several widgets, so a focused child inside its window
            // counts as the control itself. y is written only on such a hit; callers must not use
            // it when null is returned.
            if (window != nullptr && (window == focus || window->isAncestorOf(focus))) {
                y = window->mapTo(m_workspace, QPoint(0, 0)).y();
                return strip;
            }
        }
    }
    return nullptr;
}

void CPartsArea::FocusStripNear(CPanel &strip, int y) const
{
    QWidget *nearest = nullptr;
    int nearestDistance = 0;
    for (int i = 0; i < strip.ControlCount(); ++i) {
        IMidiWnd *control = strip.Control(i);
        QWidget *window = control != nullptr ? control->GetWindow() : nullptr;
        // Controls of the other pages are hidden and so drop out here, as do disabled ones and
        // those the Tab key cannot reach.
        if (window == nullptr || !window->isVisible() || !window->isEnabled() ||
            (window->focusPolicy() & Qt::TabFocus) == 0) {
            continue;
        }
        const int distance = std::abs(window->mapTo(m_workspace, QPoint(0, 0)).y() - y);
        // The strict comparison keeps the earlier control when two are equally near. With y = 100,
        // controls at 90 and 110 are both 10 away and the one at 90 wins if it comes first.
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = window;
            nearestDistance = distance;
        }
    }
    if (nearest != nullptr) {
        nearest->setFocus(Qt::TabFocusReason);
    }
}

void CPartsArea::SelectPage(int index)
{
    // Read before the pages switch: Qt takes the focus away from a control that gets hidden, and
    // the strip could no longer be found afterwards.
    int focusY = 0;
    CPanel *focusedStrip = FocusedStrip(focusY);
    // Painting stays off until all strips have switched, so the workspace does not show a mix of
    // two pages.
    if (m_workspace != nullptr) {
        m_workspace->setUpdatesEnabled(false);
    }
    m_currentPage = index;
    if (m_tabs != nullptr) {
        // Keeps the tab strip from reporting this change through currentChanged, since the page
        // change is already under way here.
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(index);
        m_tabs->update();
    }
    // The empty vector in the other branch makes the whole expression a temporary; binding it to a
    // const reference keeps it alive to the end of the method.
    const std::vector<std::string> &titles =
        m_partStrips[0] ? m_partStrips[0]->TabTitles() : std::vector<std::string>();
    // An index outside the titles gives an empty page name, so the caption then ends after the
    // dash.
    const std::string page = index >= 0 && index < static_cast<int>(titles.size())
                                 ? titles[static_cast<std::size_t>(index)]
                                 : std::string();
    if (m_partsTitle && m_partsTitle->HasCaption()) {
        if (auto *caption = dynamic_cast<CMidiCaptionCtrl *>(m_partsTitle->Control(0))) {
            caption->SetTitle(std::string(kPartsTitle) + " - " + page);
        }
    }
    if (m_header) {
        m_header->SelectTab(index);
    }
    for (auto &strip : m_partStrips) {
        if (strip) {
            strip->SelectTab(index);
        }
    }
    for (auto &strip : m_plgStrips) {
        if (strip) {
            strip->SelectTab(index);
        }
    }
    if (m_workspace != nullptr) {
        m_workspace->setUpdatesEnabled(true);
        m_workspace->update();
    }
    // Comes last because FocusStripNear accepts only visible controls, and those of the new page
    // are shown by SelectTab above.
    if (focusedStrip != nullptr) {
        FocusStripNear(*focusedStrip, focusY);
    }
}

void CPartsArea::RefreshPlgStrips()
{
    for (int j = 0; j < kPlgStripCount; ++j) {
        CPanel *strip = m_plgStrips[static_cast<std::size_t>(j)].get();
        if (strip == nullptr) {
            continue;
        }
        const CIniSection *section =
            m_device.GetValueLists().FindSection("PLG" + std::to_string(j + 1));
        // Without a section for the slot, the caption and the enabled state stay as they were.
        if (section != nullptr) {
            const std::string name = section->GetValue("Name");
            auto *caption =
                strip->HasCaption() ? dynamic_cast<CMidiCaptionCtrl *>(strip->Control(0)) : nullptr;
            if (caption != nullptr) {
                // The caption shows just the last two characters of the name: "Board-XY" becomes
                // "XY", while a name of one or two characters is shown whole.
                caption->SetTitle(name.size() > 2 ? name.substr(name.size() - 2) : name);
            }
            // A slot with an empty board name is switched off; EnableControls then follows the
            // state just set.
            strip->SetEnabled(!name.empty());
            strip->EnableControls();
        }
        // Only a strip whose control at index 1 is a patch control gets banks. The list is handed
        // over by address, from the device that outlives this area.
        const IMidiWnd *first = strip->Control(1);
        if (first != nullptr && first->GetKind() == ControlKind::Patch) {
            if (IMidiWnd *voice = strip->FindControl("Voice", -1)) {
                if (auto *banks = dynamic_cast<IPatchBanks *>(voice)) {
                    banks->SetBanks(&m_device.GetPlgBanks(j));
                }
                voice->GetWindow()->update();
            }
        }
    }
}

CPanel *CPartsArea::PartStrip(int index) const
{
    return index >= 0 && index < kPartStripCount
               ? m_partStrips[static_cast<std::size_t>(index)].get()
               : nullptr;
}

CPanel *CPartsArea::PlgStrip(int index) const
{
    return index >= 0 && index < kPlgStripCount ? m_plgStrips[static_cast<std::size_t>(index)].get()
                                                : nullptr;
}

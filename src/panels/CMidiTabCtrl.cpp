#include "panels/CMidiTabCtrl.h"

#include "panels/CPanel.h"
#include "panels/PanelColors.h"

#include <algorithm>
#include <cmath>

CMidiTabCtrl::CMidiTabCtrl(QWidget *parent) : QTabBar(parent)
{
    setFont(PanelFont(false));
    setDrawBase(false);
    setExpanding(false);
    ApplyColors();
    connect(this, &QTabBar::currentChanged, this, [this](int tab) {
        for (CPanel *panel : m_panels) {
            panel->SelectTab(tab);
        }
    });
}

void CMidiTabCtrl::SetTitles(const std::vector<std::string> &titles)
{
    const QSignalBlocker blocker(this);
    while (count() > 0) {
        removeTab(0);
    }
    for (const std::string &title : titles) {
        addTab(QString::fromStdString(title));
    }
}

void CMidiTabCtrl::AddPanel(CPanel *panel)
{
    if (panel != nullptr && std::find(m_panels.begin(), m_panels.end(), panel) == m_panels.end()) {
        m_panels.push_back(panel);
    }
}

void CMidiTabCtrl::RemovePanel(CPanel *panel)
{
    m_panels.erase(std::remove(m_panels.begin(), m_panels.end(), panel), m_panels.end());
}

void CMidiTabCtrl::SetColorTable(const CColorTable *table)
{
    m_table = table;
    ApplyColors();
}

void CMidiTabCtrl::SetZoom(double zoom)
{
    m_zoom = zoom;
    setFont(PanelFont(false, zoom));
    ApplyColors();
}

void CMidiTabCtrl::ApplyColors()
{
    const QColor face = PanelColors(m_table).Role(ColorRole::Face3D);
    const QColor active = PanelColors::Shift(face, 16);
    const QColor strip = PanelColors(m_table).Role(ColorRole::Panel);
    const QColor text = PanelColors(m_table).TabText();
    setStyleSheet(QStringLiteral("QTabBar { background: %1; }"
                                 "QTabBar::tab { background: %2; color: %3; padding: %6px %7px;"
                                 " border: 1px solid %4; border-bottom: none; }"
                                 "QTabBar::tab:selected { background: %5; }")
                      .arg(strip.name(), face.name(), text.name(),
                           PanelColors::Shift(face, -40).name(), active.name())
                      .arg(std::lround(2 * m_zoom))
                      .arg(std::lround(10 * m_zoom)));
}

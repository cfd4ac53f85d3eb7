/*
 * Paints a passive backdrop: the whole area in the panel colour, then a vertical gradient towards
 * a darker tone in the last two pixels above the bottom edge.
 */
#include "panels/CMidiPanelCtrl.h"

#include "panels/FieldPainting.h"
#include "panels/PanelColors.h"

#include <QPainter>

CMidiPanelCtrl::CMidiPanelCtrl(QWidget *parent, const CColorTable *table)
    : QWidget(parent), m_table(table)
{
    setEnabled(false);
    // Mouse events go to the widget beneath instead of stopping here.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void CMidiPanelCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor panel = PanelColors(m_table).Role(ColorRole::Panel);
    painter.fillRect(rect(), panel);
    const QColor dark = PanelColors::Scale(PanelColors::Shift(panel, -16), 0.3);
    FillVerticalGradient(painter, 0, width(), height() - 2, height(), panel, dark);
}

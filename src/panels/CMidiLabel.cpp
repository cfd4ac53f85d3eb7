#include "panels/CMidiLabel.h"

#include <QPainter>

CMidiLabel::CMidiLabel(CPanel *panel) : CMidiWnd<QWidget>(panel)
{}

bool CMidiLabel::Create(const QRect &rect, QWidget *parent, int id, const ItemInfo &info)
{
    m_info = info;
    setAccessibleName(QString::fromStdString(info.title));
    return CreateWindow(rect, parent, id);
}

QColor CMidiLabel::TextColor() const
{
    if (m_info.bold != 0) {
        return PanelColors::Scale(PanelColors::Shift(Colors().Role(ColorRole::CaptionText), 16),
                                  1.1);
    }
    const QColor text = Colors().Role(ColorRole::LabelText);
    if (DrawsEnabled()) {
        return text;
    }
    const QColor panel = Colors().Role(ColorRole::Panel);
    return QColor((text.red() + panel.red()) / 2, (text.green() + panel.green()) / 2,
                  (text.blue() + panel.blue()) / 2);
}

QColor CMidiLabel::BackgroundColor() const
{
    if (m_info.bold != 0) {
        return PanelColors::Scale(PanelColors::Shift(Colors().Role(ColorRole::Caption), 24), 1.1);
    }
    return Colors().Role(ColorRole::Panel);
}

void CMidiLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), BackgroundColor());
    if (m_info.title.empty()) {
        return;
    }
    painter.setPen(TextColor());
    painter.setFont(font());
    QRect textRect = rect();
    const bool strip = m_panel != nullptr && !m_panel->IsGridMode();
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    if (strip) {
        flags |= Qt::AlignHCenter;
    } else {
        flags |= Qt::AlignLeft;
        textRect.setLeft(textRect.left() + Px(font().bold() ? 5 : 1));
    }
    if (height() % 2 == 1 && font().bold()) {
        textRect.translate(0, -1);
    }
    painter.drawText(textRect, flags, QString::fromStdString(m_info.title));
}

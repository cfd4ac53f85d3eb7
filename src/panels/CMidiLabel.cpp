/*
 * Draws a fixed title on a plain background and shortens it when space is short. TitleRect gives
 * the space, DrawnTitle fits the text into it, and both painting and the tooltip rely on that
 * result, so they agree on whether the title was cut. The fit depends on width and font, so the
 * tooltip is worked out again when either changes.
 */
#include "panels/CMidiLabel.h"

#include "panels/FieldPainting.h"

#include <QEvent>
#include <QPainter>

CMidiLabel::CMidiLabel(CPanel *panel) : CMidiWnd<QWidget>(panel)
{}

bool CMidiLabel::Create(const QRect &rect, QWidget *parent, int id, const ItemInfo &info)
{
    // Stored before CreateWindow, so that a resize or font event during creation already finds the
    // title.
    m_info = info;
    setAccessibleName(QString::fromStdString(info.title));
    return CreateWindow(rect, parent, id);
}

QRect CMidiLabel::TitleRect() const
{
    QRect textRect = rect();
    const bool strip = m_panel != nullptr && !m_panel->IsGridMode();
    if (!strip) {
        // Left-aligned text gets an inset, wider for bold; a strip centres its title over the full
        // width instead.
        textRect.setLeft(textRect.left() + Px(font().bold() ? 5 : 1));
    }
    if (height() % 2 == 1 && font().bold()) {
        // Moves the rectangle without changing its width, so the fitted text stays the same.
        textRect.translate(0, -1);
    }
    return textRect;
}

FittedText CMidiLabel::DrawnTitle() const
{
    return FitText(font(), QString::fromStdString(m_info.title), TitleRect().width());
}

void CMidiLabel::UpdateTitleTip()
{
    const QString title = QString::fromStdString(m_info.title);
    setToolTip(DrawnTitle().text != title ? title : QString());
}

void CMidiLabel::resizeEvent(QResizeEvent *event)
{
    CMidiWnd<QWidget>::resizeEvent(event);
    UpdateTitleTip();
}

void CMidiLabel::changeEvent(QEvent *event)
{
    CMidiWnd<QWidget>::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateTitleTip();
    }
}

QColor CMidiLabel::TextColor() const
{
    // Bold is tested first, so a header keeps its colours even when the label draws as disabled.
    if (m_info.bold != 0) {
        return Colors().BoldLabelText();
    }
    return DrawsEnabled() ? Colors().Role(ColorRole::LabelText) : Colors().DimmedLabelText();
}

QColor CMidiLabel::BackgroundColor() const
{
    if (m_info.bold != 0) {
        return Colors().BoldLabelBackground();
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
    const FittedText title = DrawnTitle();
    painter.setFont(title.font);
    const bool strip = m_panel != nullptr && !m_panel->IsGridMode();
    const int flags =
        Qt::AlignVCenter | Qt::TextSingleLine | (strip ? Qt::AlignHCenter : Qt::AlignLeft);
    painter.drawText(TitleRect(), flags, title.text);
}

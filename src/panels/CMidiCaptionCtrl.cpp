/*
 * Draws a panel's title and passes left clicks on to a linked box through a callback. Create and
 * SetTitle both give Qt the accessible name and window title along with the stored text. TitleRect
 * is the one measure of the room for the text and DrawnTitle fits the title into it, so painting
 * and the tooltip agree on what is shortened. Changes of title, size or font therefore refresh the
 * tooltip.
 */
#include "panels/CMidiCaptionCtrl.h"

#include "panels/FieldPainting.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

CMidiCaptionCtrl::CMidiCaptionCtrl(CPanel *panel) : CMidiWnd<QWidget>(panel)
{}

bool CMidiCaptionCtrl::Create(const QRect &rect, QWidget *parent, int id, const ItemInfo &info)
{
    m_info = info;
    setAccessibleName(QString::fromStdString(m_info.title));
    setWindowTitle(QString::fromStdString(m_info.title));
    return CreateWindow(rect, parent, id);
}

void CMidiCaptionCtrl::SetTitle(const std::string &title)
{
    m_info.title = title;
    setAccessibleName(QString::fromStdString(title));
    setWindowTitle(QString::fromStdString(title));
    UpdateTitleTip();
    update();
}

QRect CMidiCaptionCtrl::TitleRect() const
{
    QRect textRect = rect();
    // Without a panel the caption counts as being in a grid, where the text is left-aligned and
    // needs an indent. A strip centres the title over the full width.
    if (m_panel == nullptr || m_panel->IsGridMode()) {
        textRect.setLeft(textRect.left() + Px(font().bold() ? 5 : 1));
    }
    // Moves a bold title up one pixel when the height is odd: 21 shifts, 20 does not.
    if (height() % 2 == 1 && font().bold()) {
        textRect.translate(0, -1);
    }
    return textRect;
}

FittedText CMidiCaptionCtrl::DrawnTitle() const
{
    return FitText(font(), QString::fromStdString(m_info.title), TitleRect().width());
}

void CMidiCaptionCtrl::UpdateTitleTip()
{
    const QString title = QString::fromStdString(m_info.title);
    // An empty string removes the tooltip once the title fits again.
    setToolTip(DrawnTitle().text != title ? title : QString());
}

void CMidiCaptionCtrl::resizeEvent(QResizeEvent *event)
{
    CMidiWnd<QWidget>::resizeEvent(event);
    UpdateTitleTip();
}

void CMidiCaptionCtrl::changeEvent(QEvent *event)
{
    CMidiWnd<QWidget>::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateTitleTip();
    }
}

void CMidiCaptionCtrl::SetLinkedCheck(IMidiWnd *box)
{
    m_linked = box;
    setCursor(box != nullptr ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(box != nullptr ? Qt::ClickFocus : Qt::NoFocus);
}

void CMidiCaptionCtrl::Toggle()
{
    // Without a linked box a click does nothing; with a box but no callback it merely takes the
    // focus.
    if (m_linked == nullptr) {
        return;
    }
    setFocus();
    if (m_toggle) {
        m_toggle();
    }
}

void CMidiCaptionCtrl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        Toggle();
    }
}

void CMidiCaptionCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends a double-click in place of the second press, so two quick clicks toggle twice.
    mousePressEvent(event);
}

void CMidiCaptionCtrl::focusInEvent(QFocusEvent *)
{
    update();
}

void CMidiCaptionCtrl::focusOutEvent(QFocusEvent *)
{
    update();
}

void CMidiCaptionCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool enabledLook = DrawsEnabled();
    const bool grid = m_panel == nullptr || m_panel->IsGridMode();
    const QColor background = Colors().Role(enabledLook ? ColorRole::Caption : ColorRole::Controls);
    if (grid) {
        painter.fillRect(rect(), background);
        const QColor light = PanelColors::Shift(background, 32);
        FillVerticalGradient(painter, 0, width(), 0, Px(2), light, background);
        FillVerticalGradient(painter, 0, width(), Px(3), height() - Px(2), background, light);
    } else if (!enabledLook) {
        PaintFieldFrame(painter, rect(), hasFocus(), false, Colors());
    } else {
        painter.fillRect(rect(), background);
    }
    const FittedText title = DrawnTitle();
    const QString &text = title.text;
    const QRect textRect = TitleRect();
    const int flags =
        Qt::AlignVCenter | Qt::TextSingleLine | (grid ? Qt::AlignLeft : Qt::AlignHCenter);
    painter.setFont(title.font);
    // The shadow goes first, one pixel down and right, so that the title drawn next lies over it.
    if (enabledLook && grid) {
        painter.setPen(PanelColors::Scale(Colors().Role(ColorRole::LabelText), 0.3));
        painter.drawText(textRect.translated(1, 1), flags, text);
    }
    painter.setPen(enabledLook ? Colors().Role(ColorRole::CaptionText) : Colors().DisabledText());
    painter.drawText(textRect, flags, text);
}

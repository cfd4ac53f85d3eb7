/*
 * Shows a CCheckBinding as a box with an optional title and turns clicks into changes of that
 * binding. The checked state lives in the binding, not in QAbstractButton: the clicked signal and
 * outside callers both end in Click, and painting asks the binding again. Created sets the first
 * window text and OnChanged replaces it with the binding's own wording. Until a binding exists,
 * Click and painting do nothing.
 */
#include "panels/CMidiCheckBox.h"

#include "panels/CMidiEditAccessible.h"
#include "panels/FieldPainting.h"

#include <QApplication>
#include <QPainter>

namespace {
constexpr int kBoxSize = 14;
constexpr int kTitleGap = 5;
// Tops of the tick's six columns, from the column 4 pixels right of the box's corner.
constexpr int kTickTops[] = {2, 3, 3, 2, 1, 0};
constexpr int kTickHeight = 3;
// Inset from the box's left and top edges. The tick covers columns 4 to 9 and rows 4 to 9 of the
// 14-pixel box, which leaves 4 pixels on each side.
constexpr int kTickInset = 4;

} // namespace

CMidiCheckBox::CMidiCheckBox(CPanel *panel) : CBoundControl<CCheckBinding, QAbstractButton>(panel)
{
    CMidiEditAccessible::Install();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Every click counts, the second one of a double-click too (QWidget turns the double-click
    // into a press, and its release clicks again).
    connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
}

void CMidiCheckBox::Created()
{
    m_windowText = IsGrid() ? QString::fromStdString(m_binding->Info().title) : QString();
    setAccessibleName(m_windowText);
}

bool CMidiCheckBox::IsGrid() const
{
    return m_panel == nullptr || m_panel->IsGridMode();
}

void CMidiCheckBox::OnChanged()
{
    m_windowText = QString::fromStdString(m_binding->AccessibleText());
}

void CMidiCheckBox::Click()
{
    if (!m_binding) {
        return;
    }
    // Kept in a local so that restoring the cursor matches overriding it, whatever the binding's
    // Click does in between.
    const bool waits = m_binding->Info().requestId > 0;
    if (waits) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    m_binding->Click();
    if (waits) {
        QApplication::restoreOverrideCursor();
    }
    Changed();
}

QRect CMidiCheckBox::BoxRect() const
{
    const QPoint corner = IsGrid() ? QPoint(0, Px(3)) : QPoint(Px(3), Px(2));
    return QRect(corner, QSize(Px(kBoxSize), Px(kBoxSize)));
}

void CMidiCheckBox::paintEvent(QPaintEvent *)
{
    if (!m_binding) {
        return;
    }
    QPainter painter(this);
    const PanelColors colors = Colors();
    const bool enabledLook = DrawsEnabled();
    painter.fillRect(rect(), colors.Role(ColorRole::Panel));
    const QRect box = BoxRect();
    PaintFieldFrame(painter, box, hasFocus(), enabledLook, colors);

    const CheckInfo &info = m_binding->Info();
    if (m_binding->Checked()) {
        // A mute or solo box shows its letter in place of the tick; mute wins if both are set.
        if (info.mute != 0 || info.solo != 0) {
            const bool mute = info.mute != 0;
            QFont letterFont(mute ? QStringLiteral("Verdana") : QStringLiteral("Tahoma"));
            letterFont.setPointSizeF(8.0 * (m_panel != nullptr ? m_panel->Zoom() : 1.0));
            letterFont.setBold(true);
            painter.setFont(letterFont);
            painter.setPen(mute ? QColor(255, 255, 0) : QColor(0, 255, 0));
            painter.drawText(box.translated(Px(mute ? 1 : 2), 0), Qt::AlignCenter,
                             mute ? QStringLiteral("M") : QStringLiteral("S"));
        } else {
            const QColor tick =
                enabledLook ? colors.Role(ColorRole::ControlText) : colors.Disabled();
            for (int column = 0; column < 6; ++column) {
                // At scale 1, column 0 starts at 4 + 2 = 6 and covers rows 6 to 8, while column 5
                // starts at 4 + 0 = 4 and covers rows 4 to 6.
                painter.fillRect(QRect(box.left() + Px(kTickInset + column),
                                       box.top() + Px(kTickInset + kTickTops[column]), Px(1),
                                       Px(kTickHeight)),
                                 tick);
            }
        }
    }

    if (IsGrid()) {
        const QColor label = colors.Role(ColorRole::LabelText);
        QRect titleRect = rect();
        // The title begins 14 + 5 = 19 pixels, before scaling, from the box's left edge, and
        // FitText gets what is left of the width.
        titleRect.setLeft(box.left() + Px(kBoxSize + kTitleGap));
        const FittedText title =
            FitText(font(), QString::fromStdString(info.title), titleRect.width());
        painter.setFont(title.font);
        painter.setPen(enabledLook ? label : colors.DimmedLabelText());
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         title.text);
    }
}

void CMidiCheckBox::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    update();
}

void CMidiCheckBox::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

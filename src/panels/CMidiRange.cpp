#include "panels/CMidiRange.h"

#include "panels/CMidiEditAccessible.h"
#include "panels/EditKeys.h"
#include "panels/FieldPainting.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include <cmath>

namespace {
QColor FillColor(RangeColour colour, const PanelColors &colors)
{
    switch (colour) {
    case RangeColour::Highlight:
        return colors.HighlightControl();
    case RangeColour::Disabled:
        return colors.Disabled();
    case RangeColour::Border:
        return colors.Role(ColorRole::Border);
    case RangeColour::Black:
        return QColor(0, 0, 0);
    case RangeColour::PaleYellow:
        return QColor(255, 255, 240);
    case RangeColour::LightViolet:
        return QColor(200, 190, 242);
    }
    return QColor(0, 0, 0);
}

QRect ToQRect(const RangeRect &rect)
{
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}
} // namespace

CMidiRange::CMidiRange(CPanel *panel) : CBoundControl<CRangeBinding>(panel)
{
    CMidiEditAccessible::Install();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_blinkTimer.setInterval(kBlinkMs);
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
        if (m_binding && m_binding->IsLearning()) {
            m_binding->ToggleBlink();
        } else {
            m_blinkTimer.stop();
        }
        update();
    });
}

void CMidiRange::OnChanged()
{
    if (!m_binding->IsLearning()) {
        m_blinkTimer.stop();
    }
}

void CMidiRange::SetLow(int value, bool send)
{
    if (m_binding) {
        m_binding->SetLow(value, send);
        Changed();
    }
}

void CMidiRange::SetHigh(int value, bool send)
{
    if (m_binding) {
        m_binding->SetHigh(value, send);
        Changed();
    }
}

void CMidiRange::SetLowDeferred(int value)
{
    SetDeferred(RangeEnd::Low, value);
}

void CMidiRange::SetHighDeferred(int value)
{
    SetDeferred(RangeEnd::High, value);
}

void CMidiRange::SetDeferred(RangeEnd end, int value)
{
    if (!m_binding) {
        return;
    }
    m_binding->SetValueDeferred(end, value);
    Changed();
}

// Geometry: the picture is laid out in template pixels and painted scaled, so the keyboard keeps
// its two pixels per note at any screen scale.

int CMidiRange::ToTemplate(double widgetPixels) const
{
    const double scale = m_panel != nullptr ? m_panel->Scale() : 1.0;
    return static_cast<int>(std::floor(widgetPixels / scale));
}

int CMidiRange::TemplateWidth() const
{
    return static_cast<int>(std::lround(width() / (m_panel != nullptr ? m_panel->Scale() : 1.0)));
}

int CMidiRange::TemplateHeight() const
{
    return static_cast<int>(std::lround(height() / (m_panel != nullptr ? m_panel->Scale() : 1.0)));
}

RangeRect CMidiRange::Track() const
{
    if (!m_binding) {
        return {};
    }
    return RangeTrack(m_binding->Info(), TemplateWidth(), TemplateHeight());
}

QRect CMidiRange::TrackRect() const
{
    const RangeRect track = Track();
    return QRect(QPoint(Px(track.left), Px(track.top)),
                 QPoint(Px(track.right) - 1, Px(track.bottom) - 1));
}

// Painting

void CMidiRange::paintEvent(QPaintEvent *)
{
    if (!m_binding) {
        return;
    }
    QPainter painter(this);
    const bool enabledLook = DrawsEnabled();
    const PanelColors colors = Colors();
    PaintFieldFrame(painter, rect(), hasFocus(), enabledLook, colors);

    const RangeRect track = Track();
    painter.save();
    const double scale = m_panel != nullptr ? m_panel->Scale() : 1.0;
    painter.scale(scale, scale);
    for (const RangeFill &fill :
         RangePicture(m_binding->Info(), track, m_binding->Low(), m_binding->High(), enabledLook)) {
        const QColor color = FillColor(fill.colour, colors);
        if (!fill.striped) {
            painter.fillRect(ToQRect(fill.rect), color);
            continue;
        }
        for (int x = fill.rect.left; x < fill.rect.right; ++x) {
            if ((x - track.left) % 2 == 0) {
                painter.fillRect(QRect(x, fill.rect.top, 1, fill.rect.bottom - fill.rect.top),
                                 color);
            }
        }
    }
    painter.restore();

    if (!m_binding->HasValues()) {
        return;
    }
    const QRect area =
        rect().adjusted(Px(4), 0, -Px(4), 0).translated(0, -Px(m_binding->Info().classic ? 2 : 1));
    const int middle = rect().center().x();
    const QRect lowRect(QPoint(area.left(), area.top()), QPoint(middle, area.bottom()));
    const QRect highRect(QPoint(middle + 1, area.top()), QPoint(area.right(), area.bottom()));
    painter.setFont(font());
    painter.setPen(enabledLook ? colors.Role(ColorRole::ControlText) : colors.DisabledText());
    if (m_binding->TextVisible(RangeEnd::Low)) {
        painter.drawText(lowRect, Qt::TextSingleLine | Qt::AlignVCenter | Qt::AlignLeft,
                         QString::fromStdString(m_binding->DisplayText(RangeEnd::Low)));
    }
    if (m_binding->TextVisible(RangeEnd::High)) {
        painter.drawText(highRect, Qt::TextSingleLine | Qt::AlignVCenter | Qt::AlignRight,
                         QString::fromStdString(m_binding->DisplayText(RangeEnd::High)));
    }
}

// Mouse

void CMidiRange::mousePressEvent(QMouseEvent *event)
{
    if (!m_binding || event->button() != Qt::LeftButton) {
        return;
    }
    m_binding->StopLearning();
    setFocus(Qt::MouseFocusReason);
    m_pressGlobal = event->globalPosition().toPoint();
    const int x = ToTemplate(event->position().x());
    const int y = ToTemplate(event->position().y());
    const RangeRect track = Track();
    m_dragMode = RangePressMode(track, x, y, TemplateWidth(), TemplateHeight());
    const CRangeBinding &range = *m_binding;
    if (m_dragMode == RangeDrag::Track) {
        m_binding->SetLow(BarClickValue(x, track.left, track.right, range.Min(), range.Max()),
                          true);
    } else if (m_dragMode == RangeDrag::RelativeLow || m_dragMode == RangeDrag::RelativeHigh) {
        const RangeEnd end = m_dragMode == RangeDrag::RelativeLow ? RangeEnd::Low : RangeEnd::High;
        m_drag.Start(range.Value(end), m_pressGlobal.x());
    }
    Changed();
}

void CMidiRange::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_binding || m_dragMode == RangeDrag::None) {
        return;
    }
    const CRangeBinding &range = *m_binding;
    if (m_dragMode == RangeDrag::Track) {
        const RangeRect track = Track();
        SetHighDeferred(BarDragValue(ToTemplate(event->position().x()), track.left, track.right,
                                     range.Min(), range.Max()));
        return;
    }
    setCursor(Qt::BlankCursor);
    const QScreen *display = screen();
    const QRect area = display != nullptr ? display->geometry() : QRect(0, 0, 1 << 20, 1);
    const QPoint global = event->globalPosition().toPoint();
    const CRelativeDrag::Step step =
        m_drag.Move(global.x() - area.left(), area.width(), range.Min(), range.Max());
    if (step.warpTo) {
        QCursor::setPos(area.left() + *step.warpTo, global.y());
    }
    SetDeferred(m_dragMode == RangeDrag::RelativeLow ? RangeEnd::Low : RangeEnd::High, step.value);
}

void CMidiRange::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (m_dragMode == RangeDrag::RelativeLow || m_dragMode == RangeDrag::RelativeHigh) {
        unsetCursor();
        if (QCursor::pos() != m_pressGlobal) {
            QCursor::setPos(m_pressGlobal);
        }
    }
    m_dragMode = RangeDrag::None;
    update();
}

void CMidiRange::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_binding || event->button() != Qt::LeftButton) {
        return;
    }
    m_binding->OnDoubleClick();
    Changed();
}

void CMidiRange::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    if (!m_binding) {
        return;
    }
    setFocus(Qt::OtherFocusReason);
    // A right click on the half whose end learns only ends the learning.
    if (m_binding->OnContextClick(event->pos().x() < width() / 2)) {
        m_blinkTimer.start();
    }
    Changed();
}

void CMidiRange::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (!m_binding) {
        return;
    }
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    m_wheel.Turn(event->angleDelta().y(), [&](bool up) { m_binding->OnWheel(up, ctrl); });
    Changed();
}

// Keys and focus

void CMidiRange::keyPressEvent(QKeyEvent *event)
{
    if (!m_binding) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (const auto key = ToEditKey(*event)) {
        const bool partnerHeld = m_heldKeys.Press(*event, *key);
        const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
        if (m_binding->OnKey(*key, partnerHeld, ctrl)) {
            Changed();
            return;
        }
    }
    if (event->key() == Qt::Key_Escape) {
        m_binding->StopLearning();
        Changed();
    }
    QWidget::keyPressEvent(event);
}

void CMidiRange::keyReleaseEvent(QKeyEvent *event)
{
    m_heldKeys.Release(*event);
    QWidget::keyReleaseEvent(event);
}

void CMidiRange::focusInEvent(QFocusEvent *)
{
    update();
}

void CMidiRange::focusOutEvent(QFocusEvent *)
{
    m_heldKeys.Clear();
    if (m_binding) {
        m_binding->StopLearning();
    }
    Changed();
}

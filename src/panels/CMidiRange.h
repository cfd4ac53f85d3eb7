#pragma once

#include "binding/CRangeBinding.h"
#include "binding/ValueStepping.h"
#include "panels/CBoundControl.h"
#include "panels/EditKeys.h"

#include <QTimer>
#include <QWidget>

#include <memory>

/// The range control (kind 6) of "range": a low and a high value on two parameters, shown as a
/// bar or as a small keyboard with the low text at the left and the high text at the right. A
/// click on the track sets the low end and dragging from there sets the high end; a drag beside
/// the track moves the end of that half; double-click selects everything; wheel and keys move
/// the high end, or with Ctrl the low end; the context menu learns an end from the next note.
class CMidiRange : public CBoundControl<CRangeBinding>
{
  public:
    static constexpr int kSendDelayMs = CParameterValue::kDeferredSendMs;
    static constexpr int kBlinkMs = 333;

    explicit CMidiRange(CPanel *panel);

    ControlKind GetKind() const override { return ControlKind::Range; }

    void SetLow(int value, bool send);
    void SetHigh(int value, bool send);
    /// Show value now and send it 10 ms after the last of a burst of such calls.
    void SetLowDeferred(int value);
    void SetHighDeferred(int value);
    /// The track in widget pixels.
    QRect TrackRect() const;
    bool IsBlinking() const { return m_blinkTimer.isActive(); }
    /// What the held left button drags.
    RangeDrag DragMode() const { return m_dragMode; }

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    void OnChanged() override;
    void SetDeferred(RangeEnd end, int value);
    /// Template pixels of the control's size and of a widget x position.
    int TemplateWidth() const;
    int TemplateHeight() const;
    int ToTemplate(double widgetPixels) const;
    RangeRect Track() const;

    QTimer m_blinkTimer; // flips the blink phase every 333 ms while an end learns
    RangeDrag m_dragMode = RangeDrag::None;
    CRelativeDrag m_drag;
    QPoint m_pressGlobal; // where the pointer goes back after a relative drag
    CWheelNotches m_wheel;
    CHeldKeys m_heldKeys;
};

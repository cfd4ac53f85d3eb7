#pragma once

#include "binding/CRangeBinding.h"
#include "binding/ValueStepping.h"
#include "panels/CMidiWnd.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <set>

/// The range control (kind 6) of "range": a low and a high value on two parameters, shown as a
/// bar or as a small keyboard with the low text at the left and the high text at the right. A
/// click on the track sets the low end and dragging from there sets the high end; a drag beside
/// the track moves the end of that half; double-click selects everything; wheel and keys move
/// the high end, or with Ctrl the low end; the context menu learns an end from the next note.
class CMidiRange : public CMidiWnd<QWidget>
{
  public:
    static constexpr int kSendDelayMs = 10;
    static constexpr int kBlinkMs = 333;

    explicit CMidiRange(CPanel *panel);

    bool Create(const QRect &rect, QWidget *parent, int id, const ItemInfo &info) override;
    ControlKind GetKind() const override { return ControlKind::Range; }
    const ItemInfo &GetInfo() const override;
    void Receive(const CMidiBuffer &message) override;
    void Request() override;
    void LearnNote(int note, int velocity) override;

    /// The control's logic (null before Create).
    CRangeBinding *Binding() { return m_binding.get(); }
    const CRangeBinding *Binding() const { return m_binding.get(); }

    void SetLow(int value, bool send);
    void SetHigh(int value, bool send);
    /// Show value now and send it 10 ms after the last of a burst of such calls.
    void SetLowDeferred(int value);
    void SetHighDeferred(int value);
    /// The track in widget pixels.
    QRect TrackRect() const;
    /// Whether a deferred send of either end waits.
    bool IsSendPending() const { return m_lowTimer.isActive() || m_highTimer.isActive(); }
    bool IsBlinking() const { return m_blinkTimer.isActive(); }
    /// 0 none, 2 relative drag of the low end, 3 drag of the high end on the track, 4 relative
    /// drag of the high end.
    int DragMode() const { return m_dragMode; }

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
    void Changed();
    void SetDeferred(RangeEnd end, int value);
    QTimer &SendTimer(RangeEnd end) { return end == RangeEnd::Low ? m_lowTimer : m_highTimer; }
    /// Template pixels of the control's size and of a widget x position.
    int TemplateWidth() const;
    int TemplateHeight() const;
    int ToTemplate(double widgetPixels) const;
    RangeRect Track() const;

    std::unique_ptr<CRangeBinding> m_binding;
    QTimer m_lowTimer;   // the deferred send of the low end, 10 ms single shot
    QTimer m_highTimer;  // the deferred send of the high end, 10 ms single shot
    QTimer m_blinkTimer; // flips the blink phase every 333 ms while an end learns
    int m_dragMode = 0;
    CRelativeDrag m_drag;
    QPoint m_pressGlobal; // where the pointer goes back after a relative drag
    int m_wheelRemainder = 0;
    std::set<int> m_heldKeys; // EditKey values held down
};

#pragma once

#include "binding/CEditBinding.h"
#include "binding/ValueStepping.h"
#include "panels/CMidiWnd.h"
#include "panels/CPanelDlg.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <set>

class QMenu;

/// The edit control (kind 5) of "edit" and "combo": a framed field that shows its value as text,
/// with a value bar for numbers and arrow marks for lists. Drag (relative, or on the bar), wheel,
/// keys, double-click and Ctrl-click to default, the value-list menu, note learning and tap
/// tempo drive its CEditBinding; drags and taps send 10 ms after the gesture pauses.
class CMidiEdit : public CMidiWnd<QWidget>
{
  public:
    explicit CMidiEdit(CPanel *panel);
    ~CMidiEdit() override;

    bool Create(const QRect &rect, QWidget *parent, int id, const ItemInfo &info) override;
    ControlKind GetKind() const override { return ControlKind::Edit; }
    const ItemInfo &GetInfo() const override;
    void Receive(const CMidiBuffer &message) override;
    void Request() override;
    void LearnNote(int note, int velocity) override;
    void ControlChange(int controller, int value) override;
    int EnablingValue() const override;

    /// The control's logic (null before Create).
    CEditBinding *Binding() { return m_binding.get(); }
    const CEditBinding *Binding() const { return m_binding.get(); }

    void SetValue(int value, bool send);
    /// Shows value now and sends it 10 ms after the last of a burst of such calls.
    void SetValueDeferred(int value);
    void ResetToDefault();
    /// Opens the page named by the description (by value with a subsection).
    void OpenPage();
    /// The page dialog of the last opening (null before or when it closed at once).
    CPanelDlg *PageDialog() const { return m_page.data(); }
    /// The value bar's columns, left and right (exclusive), in widget pixels.
    int BarLeft() const;
    int BarRight() const;
    /// The menu a left click on a combo opens (built fresh; owned by the caller).
    QMenu *CreateValueMenu() const;
    /// Whether the deferred send timer is running.
    bool IsSendPending() const { return m_sendTimer.isActive(); }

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
    void OpenValueMenu();
    void OpenPatchDialog();
    void PressCombo(const QPoint &position);
    void PressNumber(QMouseEvent *event);

    std::unique_ptr<CEditBinding> m_binding;
    QTimer m_sendTimer;  // the deferred send, 10 ms single shot
    QTimer m_guardTimer; // clears the popup guard, 50 ms single shot
    bool m_popupGuard = false;
    int m_dragMode = 0; // 0 none, 1 relative drag, 2 bar drag
    CRelativeDrag m_drag;
    QPoint m_dragStartGlobal;
    int m_hotArrow = 0; // 0 none, 1 lower, 2 upper
    int m_wheelRemainder = 0;
    std::set<int> m_heldKeys;   // EditKey values held down
    QPointer<CPanelDlg> m_page; // owned
};

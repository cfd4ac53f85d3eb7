#pragma once

#include "binding/CEditBinding.h"
#include "binding/TypedValue.h"
#include "binding/ValueStepping.h"
#include "panels/CBoundControl.h"
#include "panels/CPanelDlg.h"
#include "panels/EditKeys.h"
#include "panels/FieldPainting.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QMenu;

/// The edit control (kind 5) of "edit" and "combo": a framed field that shows its value as text,
/// with a value bar for numbers and arrow marks for lists. Drag (relative, or on the bar), wheel,
/// keys, double-click and Ctrl-click to default, the value-list menu, note learning and tap
/// tempo drive its CEditBinding; drags and taps send 10 ms after the gesture pauses.
class CMidiEdit : public CBoundControl<CEditBinding>
{
  public:
    /// What a held left button drags.
    enum class Drag
    {
        None,
        Relative, ///< the value follows the pointer's horizontal moves (pointer hidden)
        Bar,      ///< the value follows the pointer over the value bar
    };

    explicit CMidiEdit(CPanel *panel);
    ~CMidiEdit() override;

    ControlKind GetKind() const override { return ControlKind::Edit; }
    std::string EditWords(int effectiveAddress) const override;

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
    /// The arrow mark a click on a combo holds down.
    HotArrow GetHotArrow() const { return m_hotArrow; }
    /// The in-place entry a typed digit or minus sign opened (null while none is open). Enter
    /// sends its number in display units, clamped to the range; Escape or leaving it cancels.
    QLineEdit *TypedEntry() const { return m_entry.data(); }
    /// Where the value's text is drawn, and the text as it is drawn there.
    QRect TextRect() const;
    FittedText DrawnText() const;

  protected:
    /// Keeps the tooltip with the value (the full name of a category).
    void OnChanged() override;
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

    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    /// Digits and a minus sign open the typed entry on a number; letters and digits jump
    /// through a list. Returns whether the key was taken.
    bool TakeTypedKey(const QKeyEvent &event);
    void OpenTypedEntry(const QString &text);
    void CloseTypedEntry(bool send);
    void OpenValueMenu();
    void OpenPatchDialog();
    void PressCombo(const QPoint &position);
    void PressNumber(QMouseEvent *event);

    QTimer m_guardTimer; // clears the popup guard, 50 ms single shot
    bool m_popupGuard = false;
    Drag m_drag = Drag::None;
    CRelativeDrag m_relativeDrag;
    QPoint m_dragStartGlobal;
    HotArrow m_hotArrow = HotArrow::None;
    CWheelNotches m_wheel;
    CHeldKeys m_heldKeys;
    CTypeAhead m_typeAhead;
    QPointer<QLineEdit> m_entry; // owned through Qt while open
    QPointer<CPanelDlg> m_page;  // owned
};

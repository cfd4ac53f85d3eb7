/*
 * Handles the main window's keyboard commands before its widgets see the keys. An event filter on
 * the whole application receives each key press, keeps those meant for this window and gives each
 * one to HandleKey once, even when Qt passes it on to parent widgets. HandleKey changes pages,
 * moves the focus between part strips or asks the commands object; a key it does not claim may
 * still go to the panels as a hot key and then continues to its widget.
 */
#include "app/CWindowKeys.h"

#include "app/CCalderaCommands.h"
#include "app/CCalderaDlg.h"
#include "app/HotKeys.h"
#include "device/CMotifES.h"
#include "panels/CPanel.h"
#include "panels/IMidiWnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

CWindowKeys::CWindowKeys(CCalderaDlg &window, CCalderaCommands &commands)
    : m_window(window), m_commands(commands)
{
    // Installed on the application, so keys are seen whichever child has the focus; the destructor
    // takes the filter out again.
    qApp->installEventFilter(this);
}

CWindowKeys::~CWindowKeys()
{
    qApp->removeEventFilter(this);
}

bool CWindowKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    // Dialogs and other top-level windows have a different window(), so their keys pass untouched.
    if (widget == nullptr || widget->window() != &m_window) {
        return false;
    }
    auto *key = static_cast<QKeyEvent *>(event);
    // A key nobody took travels up to the parents of its widget; it is handled on its first stop.
    auto *last = qobject_cast<QWidget *>(m_lastKeyTarget.data());
    // Example: a key in an edit field inside a panel is handled at the field; if the field ignores
    // it, Qt offers the same event to the panel, which is an ancestor, and it is skipped here. The
    // event pointer is only compared, never followed, and the timestamp tells a new event at a
    // reused address from the old one.
    if (event == m_lastKey && key->timestamp() == m_lastKeyTime && last != nullptr &&
        widget != last && widget->isAncestorOf(last)) {
        return false;
    }
    m_lastKey = event;
    m_lastKeyTime = key->timestamp();
    m_lastKeyTarget = widget;
    if (HandleKey(*key)) {
        key->accept();
        return true;
    }
    if (const int code = HotKeyFromQtKey(key->key()); code != 0) {
        m_window.Device().HotKeyAllPanels(code);
    }
    return false;
}

bool CWindowKeys::HandleKey(QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    // Ctrl together with Alt does not count as Ctrl, because AltGr arrives as that pair on Windows
    // and is needed to type characters such as brackets on some keyboards.
    const bool ctrl = (modifiers & Qt::ControlModifier) != 0 && (modifiers & Qt::AltModifier) == 0;
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    const int pages = m_window.PageCount();
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!ctrl) {
            return false;
        }
        if (pages > 0) {
            // Qt usually reports Shift+Tab as Backtab, so either form means backwards.
            const bool back = shift || key.key() == Qt::Key_Backtab;
            // No page yet (-1) counts as page 0. The steps wrap around: with 5 pages, forward from
            // 4 gives 5 % 5 = 0 and back from 0 gives (0 + 5 - 1) % 5 = 4.
            const int current = std::max(m_window.CurrentPage(), 0);
            m_window.SelectPage(back ? (current + pages - 1) % pages : (current + 1) % pages);
        }
        return true;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
        if (ctrl) {
            // The digit key codes are consecutive, so Ctrl+3 gives strip 2.
            MoveFocusToStrip(key.key() - Qt::Key_1);
        }
        return false;
    case Qt::Key_BracketLeft:
    case Qt::Key_BracketRight:
        if (ctrl) {
            MoveFocusAcrossStrips(key.key() == Qt::Key_BracketLeft ? -1 : 1);
        }
        return false;
    default:
        return m_commands.TakeKey(key);
    }
}

std::pair<int, int> CWindowKeys::FocusPosition() const
{
    const QWidget *focus = m_window.focusWidget();
    if (focus == nullptr) {
        return {-1, -1};
    }
    for (int strip = 0; strip < CCalderaDlg::kPartStripCount; ++strip) {
        const CPanel *panel = m_window.PartStrip(strip);
        for (int i = 0; panel != nullptr && i < panel->ControlCount(); ++i) {
            IMidiWnd *control = panel->Control(i);
            if (control == nullptr) {
                continue;
            }
            const QWidget *window = control->GetWindow();
            // The focus may sit on an inner widget of a control, so ancestors match too. The index
            // found is used again on other strips, which relies on their controls being in the
            // same order.
            if (window == focus || window->isAncestorOf(focus)) {
                return {strip, i};
            }
        }
    }
    return {-1, -1};
}

void CWindowKeys::FocusControl(CPanel &panel, int index)
{
    // A strip with no control at this index leaves the focus where it is.
    if (IMidiWnd *control = panel.Control(index)) {
        control->GetWindow()->setFocus(Qt::ShortcutFocusReason);
    }
}

void CWindowKeys::MoveFocusToStrip(int strip)
{
    CPanel *panel = m_window.PartStrip(strip);
    if (panel == nullptr) {
        return;
    }
    const auto [current, index] = FocusPosition();
    // With the focus already in a part strip, the same control is chosen in the target. Otherwise,
    // for instance from a PLG strip, the index would mean nothing here and the voice selector is
    // used.
    if (current >= 0) {
        FocusControl(*panel, index);
        return;
    }
    if (IMidiWnd *voice = panel->FindControl("Voice", -1)) {
        voice->GetWindow()->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    // Without a voice selector the first control that takes the focus stands in for it.
    for (int i = 0; i < panel->ControlCount(); ++i) {
        IMidiWnd *control = panel->Control(i);
        if (control != nullptr && control->GetWindow()->isVisible() &&
            (control->GetWindow()->focusPolicy() & Qt::TabFocus) != 0) {
            control->GetWindow()->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

void CWindowKeys::MoveFocusAcrossStrips(int step)
{
    const auto [current, index] = FocusPosition();
    if (current < 0) {
        return;
    }
    // The count is added first because % keeps the sign of a negative number in C++: with four
    // strips, left from strip 0 gives (0 - 1 + 4) % 4 = 3.
    const int target =
        (current + step + CCalderaDlg::kPartStripCount) % CCalderaDlg::kPartStripCount;
    if (CPanel *panel = m_window.PartStrip(target)) {
        FocusControl(*panel, index);
    }
}

#pragma once

#include <QObject>
#include <QPointer>

#include <utility>

class CCalderaCommands;
class CCalderaDlg;
class CPanel;
class QEvent;
class QKeyEvent;

/// The main window's keyboard table: installed on the application, it sees every key pressed in
/// the window once (a key that travels up to the parents of its widget is handled at its first
/// stop). Ctrl+Tab and Ctrl+Shift+Tab switch the page of the part strips; the command keys go to
/// the commands; Ctrl+1..4 move the focus to a part strip and Ctrl+[ and Ctrl+] across the strips
/// (keeping the control); every key nobody consumed reaches the panels as a hot key.
///
/// Lives on the UI thread, shorter than the window it serves.
class CWindowKeys final : public QObject
{
  public:
    CWindowKeys(CCalderaDlg &window, CCalderaCommands &commands);
    ~CWindowKeys() override;
    CWindowKeys(const CWindowKeys &) = delete;
    CWindowKeys &operator=(const CWindowKeys &) = delete;

    /// Which part strip (0..3) and which control in it hold the keyboard focus; -1, -1 for none.
    std::pair<int, int> FocusPosition() const;
    /// Focus to part strip 0..3: the control of the strip that has the focus now, else its voice
    /// selector, else its first control that takes the focus.
    void MoveFocusToStrip(int strip);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    /// The keyboard table; true when the key was consumed.
    bool HandleKey(QKeyEvent &key);
    void MoveFocusAcrossStrips(int step);
    static void FocusControl(CPanel &panel, int index);

    CCalderaDlg &m_window;        // not owned
    CCalderaCommands &m_commands; // not owned
    // The key event last seen by the filter and the widget it was sent to.
    const QEvent *m_lastKey = nullptr;
    quint64 m_lastKeyTime = 0;
    QPointer<QObject> m_lastKeyTarget;
};

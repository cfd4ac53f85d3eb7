#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <string>

class CCalderaDlg;
class CSetupCommands;
class CMidiBuffer;
class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QPushButton;

/// The main window's commands: one QAction per menu command (the command id in its data, its key
/// in its shortcut), the menus built from them, the command buttons bound to them, and what the
/// enabled commands do: receive the performance (with the Performance-mode watchdog), exit,
/// colours, manual and about. Commands that are not part of the editor yet stay disabled.
///
/// The window owns this object (not through Qt) and outlives it; everything runs on the UI
/// thread.
class CCalderaCommands final : public QObject
{
    Q_OBJECT

  public:
    /// programFolder is where "manual.pdf" is looked for ("" = the program folder).
    CCalderaCommands(CCalderaDlg &window, const QString &programFolder);
    ~CCalderaCommands() override;
    CCalderaCommands(const CCalderaCommands &) = delete;
    CCalderaCommands &operator=(const CCalderaCommands &) = delete;

    /// Adds the menus with the commands' actions to the menu bar.
    void FillMenuBar(QMenuBar &bar);
    /// A click on the button triggers the command's action; the button is enabled with it.
    void BindButton(QPushButton &button, int commandId);
    /// The action of a command id (CCalderaDlg::Command), or null.
    QAction *Action(int id) const;
    /// The command keys of the keyboard table (F5 Receive, F6 Store) without Ctrl or Alt: runs
    /// the command when it is enabled and returns true, so the key goes no further even while its
    /// command is disabled. False for every other key.
    bool TakeKey(const QKeyEvent &key);

    // Receiving ------------------------------------------------------------------------------

    /// Asks for the performance edit buffer and arms the Performance-mode watchdog (connected
    /// only).
    void ReceiveWithWatchdog();
    /// Stops the watchdog and asks for the performance edit buffer without re-arming it.
    void RequestPerformance();
    bool IsWatchdogArmed() const { return m_watchdogTimer.isActive(); }
    void StopWatchdog() { m_watchdogTimer.stop(); }
    /// A received message: the performance's common block stops the watchdog.
    void OnReceive(const CMidiBuffer &buffer);
    /// The instrument is connected: receive the performance.
    void OnConnected();
    /// A performance number was chosen (address -1): reload the performance when connected.
    void OnPatchSelected(int address);
    /// A bank reading finished: back to Performance mode and reload the performance.
    void OnDumpFinished();

    /// The Setup menu's commands (MIDI setup, PLG boards, reading user banks).
    CSetupCommands &Setup() { return *m_setup; }

    /// "<category>:<name>" of the performance shown in the selection panel.
    std::string PerformanceTitle() const;

  private:
    QAction *AddCommand(QMenu &menu, int id);
    void AddPartBlocks(QMenu &menu, int firstPart, const int *effects);
    void OnWatchdog();
    /// Instrument mode 1 (Performance), then the performance again when connected.
    void SwitchToPerformanceMode();
    void ShowColors();
    void OpenManual();
    QString ManualPath() const;

    CCalderaDlg &m_window; // not owned: the owner
    QString m_programFolder;
    std::map<int, QAction *> m_actions; // owned through Qt (children of this object)
    QTimer m_watchdogTimer;
    std::unique_ptr<CSetupCommands> m_setup;
};

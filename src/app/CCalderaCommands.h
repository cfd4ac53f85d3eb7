#pragma once

#include "app/CPerformanceFileDialog.h"
#include "app/Manual.h"
#include "device/CPerformanceCommands.h"
#include "platform/CQtTimerService.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>
#include <string>

class CCalderaDlg;
class CHistoryCommands;
class COfflineCommands;
class CSetupCommands;
class CMidiBuffer;
class CImportVoiceDlg;
class CPanelDlg;
class CProgressWindow;
class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QPushButton;

/// The main window's commands: one QAction per menu command (the command id in its data, its key
/// in its shortcut, its picture in its icon), the menus built from them, the command buttons bound
/// to them, and what the commands do: receive the performance (with the Performance-mode
/// watchdog); load, save, store and initialise the performance; copy, paste and swap parts and
/// effect blocks; copy a voice into the performance; the System settings page; exit, colours,
/// manual and about. The performance work itself is CPerformanceCommands'; this class adds its
/// dialogs, menus, the progress window, the clipboard and the messages.
///
/// The window owns this object (not through Qt) and outlives it; everything runs on the UI
/// thread, and nothing waits on it: every pause goes through the device's send queue.
class CCalderaCommands final : public QObject, private IPerformanceCommandsHost
{
    Q_OBJECT

  public:
    /// programFolder is where "manual.pdf" is looked for, beside it or in ../share/caldera
    /// ("" = the program folder).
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

    /// Asks for the performance edit buffer and arms the Performance-mode watchdog when
    /// connected; otherwise looks for the instrument on its remembered ports at once.
    void ReceiveWithWatchdog();
    /// Stops the watchdog and asks for the performance edit buffer without re-arming it.
    void RequestPerformance();
    bool IsWatchdogArmed() const { return m_watchdogTimer.isActive(); }
    void StopWatchdog() override { m_watchdogTimer.stop(); }
    /// A received message: the performance's common block stops the watchdog.
    void OnReceive(const CMidiBuffer &buffer);
    /// The instrument is connected: receive the performance.
    void OnConnected();
    /// A performance number was chosen (address -1): reload the performance when connected.
    void OnPatchSelected(int address);
    /// A bank reading finished: back to Performance mode and reload the performance.
    void OnDumpFinished();

    /// Help > Manual opens the manual through this (the desktop's default action until set).
    void SetManualOpener(Manual::Opener opener) { m_openManual = std::move(opener); }
    /// The manual Help > Manual opens; the command is enabled when the file exists.
    QString ManualPath() const;

    /// The Setup menu's commands (MIDI setup, PLG boards, reading user banks).
    CSetupCommands &Setup() { return *m_setup; }

    /// "<category>:<name>" of the performance shown in the selection panel.
    std::string PerformanceTitle() const;

    // Performance commands ---------------------------------------------------------------------

    /// Load from File: connected only; asks for the file and sends it.
    void LoadFromFile();
    /// Save to File: connected only; asks for the path, proposing the performance title.
    void SaveToFile();
    /// Store (storeTo false: to the number shown when it is valid) and Store to (storeTo true, or
    /// without a valid number: a location chosen in the performance bank menu at the mouse);
    /// asks before it overwrites. Runs unconnected too.
    void Store(bool storeTo);
    /// Initialize Performance: connected only.
    void InitializePerformance();
    /// Copy Sysex Message to Clipboard: the last parameter change of the status bar.
    void CopySysexMessage();
    /// Copy Voice to Performance: connected only. Captures the performance as a backup (also put
    /// on the clipboard as SysEx text), switches to Voice mode and runs the voice copier; OK copies
    /// the chosen voice into the performance, Cancel restores it.
    void CopyVoiceToPerformance();
    /// The voice copier while it is open; null otherwise.
    CImportVoiceDlg *VoiceCopier() const { return m_voiceCopier; }
    /// View > System Settings: the modal page of the "System" section.
    void ShowSystemSettings();
    /// Drops a pending performance operation and the watchdog (the window closes).
    void Stop();

    CPerformanceCommands &Performance() { return *m_performance; }
    /// Edit > Undo and Redo with their history.
    CHistoryCommands &History() { return *m_history; }
    /// Performance > Edit File Offline... and End Offline Editing.
    COfflineCommands &Offline() { return *m_offline; }
    CProgressWindow &ProgressWindow() { return *m_progress; }
    /// The last outcome message shown, while it is open; null otherwise.
    QMessageBox *OutcomeBox() const { return m_outcomeBox.data(); }
    /// The System Settings page while it is open; null otherwise.
    CPanelDlg *SystemSettingsPage() const { return m_systemPage; }

    /// "Overwrite performance %s?" asked with the title "Store Performance"; the texts.
    static constexpr const char *kStoreTitle = "Store Performance";
    static constexpr const char *kSystemSection = "System";
    static constexpr int kSystemColumnWidth = 115;
    /// The voice banks the voice copier offers (no drum kits).
    static constexpr const char *kVoiceCopierBanksList = "VOICES_NODRUM";

  private:
    // IPerformanceCommandsHost ------------------------------------------------------------------
    IProgressWindow &GetProgressWindow() override;
    void OnCommandFinished(PendingOperation operation, CommandOutcome outcome,
                           const std::string &text) override;
    void OnClipFilled(ClipBlock block) override;
    void OnPerformanceBackup(const std::string &text) override;
    /// Voice mode and the voice copier dialog, once the backup is kept.
    void RunVoiceCopier();

    void ConnectPerformanceCommands();
    bool IsConnected() const;
    /// The location Store writes to: the number shown, unless storeTo or it is not valid; then
    /// the one chosen in the bank menu at the mouse. Nothing when the menu closed empty.
    std::optional<Patch> StoreTarget(bool storeTo);

    QAction *AddCommand(QMenu &menu, int id);
    void AddPartBlocks(QMenu &menu, int firstPart, const int *effects);
    /// The performance did not come: first asks the instrument for its mode (and whether it is
    /// there), then, when it reported another mode than Performance or answered without naming
    /// one, the Performance-mode question. A silent instrument gets no question: the status bar
    /// says it is not responding.
    void OnWatchdog();
    /// "Do you want to switch to Performance mode?" once the current message is handled.
    void AskForPerformanceMode();
    /// Instrument mode 1 (Performance), then the performance again when connected.
    void SwitchToPerformanceMode();
    void ShowColors();
    void OpenManual();

    CCalderaDlg &m_window; // not owned: the owner
    QString m_programFolder;
    Manual::Opener m_openManual = Manual::DesktopOpener();
    std::map<int, QAction *> m_actions; // owned through Qt (children of this object)
    QTimer m_watchdogTimer;
    bool m_modeAsked = false; // the watchdog ran out once and asked for the mode
    int m_answersAtModeRequest = 0;
    CPerformanceFileDialog m_files;
    CQtTimerService m_timers;
    CProgressWindow *m_progress = nullptr;    // owned through Qt (child of the window)
    CPanelDlg *m_systemPage = nullptr;        // on the stack of ShowSystemSettings while it runs
    CImportVoiceDlg *m_voiceCopier = nullptr; // on the stack of RunVoiceCopier while it runs
    QPointer<QMessageBox> m_outcomeBox;
    // Goes before the timers and the progress window it uses (member order).
    std::unique_ptr<CPerformanceCommands> m_performance;
    std::unique_ptr<CSetupCommands> m_setup;
    std::unique_ptr<CHistoryCommands> m_history; // goes before the commands it observes
    std::unique_ptr<COfflineCommands> m_offline;
};

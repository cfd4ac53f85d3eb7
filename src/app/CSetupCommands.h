#pragma once

#include "device/BankVector.h"
#include "platform/CQtTimerService.h"

#include <QObject>

#include <memory>

class CCalderaDlg;
class CProgressWindow;
class MotifDumpReader;
class QAction;

/// The Setup menu's commands: "MIDI Setup", "Define PLG Boards" and reading the names of user
/// voice and performance banks from the instrument. Owns the bank reader, its progress window and
/// the banks being read. The window owns this object and its device outlives it; UI thread only.
class CSetupCommands final : public QObject
{
    Q_OBJECT

  public:
    static constexpr const char *kVoicePrompt = "Select voice banks to receive:";
    static constexpr const char *kPerformancePrompt = "Select performance banks to receive:";
    /// The value list of the user voice banks offered for reading.
    static constexpr const char *kUserVoiceBanksList = "VOICES_USER_ALL";

    explicit CSetupCommands(CCalderaDlg &window);
    ~CSetupCommands() override;
    CSetupCommands(const CSetupCommands &) = delete;
    CSetupCommands &operator=(const CSetupCommands &) = delete;

    /// "MIDI Setup": lists the ports installed now; on OK closes, stores and reopens the ports.
    void ShowMidiSetup();
    /// "Define PLG Boards": installs the chosen descriptions, reloads the boards and their banks
    /// and refreshes the PLG strips.
    void DefinePlgBoards();
    /// Read User Banks -> "Voices...": the chosen banks of the user voice list, in Voice mode.
    void ReadVoiceBanks();
    /// Read User Banks -> "Performances...": the chosen performance banks.
    void ReadPerformanceBanks();

    MotifDumpReader &Reader() { return *m_reader; }
    CProgressWindow &ProgressWindow() { return *m_progress; }
    /// The banks of the last reading, with the names read.
    const BankVector &SelectedBanks() const { return m_selectedBanks; }

  private:
    /// Runs "Select Banks" over offered; on OK the ticked banks replace the selected ones.
    bool SelectBanks(const BankVector &offered, const char *prompt);

    CCalderaDlg &m_window;                 // not owned: the owner
    CQtTimerService m_timers;              // before the reader, which stops its timers on leaving
    CProgressWindow *m_progress = nullptr; // owned through Qt (a child of the window)
    BankVector m_selectedBanks;            // read by the reader; outlives it
    std::unique_ptr<MotifDumpReader> m_reader;
};

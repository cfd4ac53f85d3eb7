#pragma once

#include "device/CMotifES_Buffer.h"
#include "device/IBulkChangeObserver.h"
#include "device/ICancel.h"
#include "device/ITimerService.h"
#include "device/Patch.h"
#include "device/VoiceCopy.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMidiBuffer;
class CMotifES;
class MidiBufferVector;
class IProgressWindow;

/// The performance operation waiting for the footer (0F 4F 00) of the edit-buffer dump it asked
/// for. The numbers are the ones the main window has always used.
enum class PendingOperation
{
    None = 0,
    CopyPart = 1,
    SwapPart = 2,
    CopyReverb = 3,
    CopyChorus = 4,
    CopyMasterEffect = 5,
    SaveToFile = 6,
    Store = 7,
    CopyVoice = 8,
    /// The voice edit buffer was asked for; its footer 0F 0F 00 applies the voice.
    ApplyVoice = 9,
};

/// The clipboard blocks that Copy fills and Paste sends back.
enum class ClipBlock
{
    Part,
    Reverb,
    Chorus,
    MasterEffect,
};

/// How a command that waited for the instrument ended.
enum class CommandOutcome
{
    Done = 0,       ///< finished as asked
    NoAnswer = 1,   ///< the instrument did not answer in time; the operation was dropped
    Damaged = 2,    ///< the answer arrived damaged or incomplete; nothing was stored or saved
    SaveFailed = 3, ///< the file could not be written ("Error Saving File")
    SendFailed = 4, ///< the store could not be sent (the output took nothing)
    Cancelled = 5,  ///< the user stopped it; nothing to report
};

/// What CPerformanceCommands needs from the main window. Every call comes on the UI thread.
class IPerformanceCommandsHost
{
  public:
    virtual ~IPerformanceCommandsHost() = default;
    /// The progress window shown while a store is written ("Store Performance", "Storing to
    /// flash..."). It must outlive the commands object.
    virtual IProgressWindow &GetProgressWindow() = 0;
    /// A waiting command has ended. text is what to show the user: empty for a plain success,
    /// otherwise a complete sentence (CPerformanceCommands::OutcomeText) for a message box with
    /// the title CPerformanceCommands::OutcomeTitle.
    virtual void OnCommandFinished(PendingOperation operation, CommandOutcome outcome,
                                   const std::string &text) = 0;
    /// A clipboard block has been filled: the matching Paste item (and for a part the Swap items)
    /// may be enabled now.
    virtual void OnClipFilled(ClipBlock block) = 0;
    /// The commands are about to ask for the edit buffer to show the instrument's new state: the
    /// Performance-mode watchdog must stop (it is not re-armed).
    virtual void StopWatchdog() = 0;
    /// Copy Voice to Performance: the whole performance arrived; text holds its messages as SysEx
    /// text (one message per line, CR LF). The commands keep this backup themselves; the host may
    /// show it (the clipboard) and goes on with EnterVoiceMode and the voice copier dialog.
    virtual void OnPerformanceBackup(const std::string &text) { (void)text; }
};

/// The performance commands of the main window without their dialogs: capture and finish (the
/// capture list, the pending operation finished by the footer 0F 4F 00 of the edit-buffer dump),
/// Copy / Paste / Swap of parts and effect blocks, Save to File, Load from File, Store and
/// Initialize. The window does the dialogs, menus and the system clipboard; this class talks to
/// the device.
///
/// A command that needs the performance empties the capture vector, sets the capture list and the
/// pending operation, and asks for the edit buffer last, so that its answer always finds the
/// operation recorded. A second such command before the footer replaces the first. A pending
/// operation has a time limit (kAnswerTimeoutMs, counted from the moment the request went out and
/// started again by each captured block): when it passes the operation is dropped and the host
/// told (CommandOutcome::NoAnswer). A capture with a wrong byte count or checksum, or a footer
/// before every needed block arrived, is neither stored, saved nor copied
/// (CommandOutcome::Damaged).
///
/// Nothing here waits: sends, their pauses and the store's final wait go through the device's send
/// queue; the time limit runs on the timer service. Everything runs on the UI thread. The device,
/// timer service and host must outlive this object.
class CPerformanceCommands final : public ITimerTarget, private ICancel
{
  public:
    /// The time an operation waits for its answer after the request went out.
    static constexpr int kAnswerTimeoutMs = 4000;
    /// The wait after the write to flash before the progress window goes.
    static constexpr int kStoreFlashWaitMs = 2500;
    /// The timer id of the answer time limit.
    static constexpr int kAnswerTimerId = 1;

    CPerformanceCommands(CMotifES &device, ITimerService &timers, IPerformanceCommandsHost &host);
    ~CPerformanceCommands() override;
    CPerformanceCommands(const CPerformanceCommands &) = delete;
    CPerformanceCommands &operator=(const CPerformanceCommands &) = delete;

    // Copy, paste, swap ------------------------------------------------------------------------

    /// Captures part n (0..3) of the edit buffer into the copied-part block (pending CopyPart).
    /// Runs unconnected too; its request then goes unanswered.
    void CopyPart(int part);
    /// Captures part n and exchanges it with the copied part on the footer (pending SwapPart):
    /// the copied part goes to part n, part n to the copied part's place.
    void SwapPart(int part);
    /// Sends the copied part to part n (0..3) of the edit buffer: header 0E 4F 00, the block at
    /// 31 0n 00 with a fresh byte count and checksum, footer 0F 4F 00; the controls show it at
    /// once. Nothing without a copied part.
    void PastePart(int part);
    /// Captures the reverb, chorus or master-effect block (pending CopyReverb / CopyChorus /
    /// CopyMasterEffect); ClipBlock::Part copies part 1.
    void CopyBlock(ClipBlock block);
    /// Sends the stored reverb, chorus or master-effect block back to its address (as PastePart);
    /// ClipBlock::Part pastes the copied part to its own part. Nothing when the block is empty.
    void PasteBlock(ClipBlock block);
    /// True once the block has been filled (for a part: Paste and Swap may be enabled).
    bool HasClip(ClipBlock block) const;
    /// The stored block, null while empty.
    const CMotifES_Buffer *GetClip(ClipBlock block) const;

    // Files ------------------------------------------------------------------------------------

    /// Connected only: captures the whole performance and writes it to path on the footer
    /// (pending SaveToFile), replacing an existing file. False when not connected.
    bool SaveToFile(const std::string &path);
    /// Connected only: sends the file's parameter changes and bulk blocks paced by the interval,
    /// then stops the watchdog and asks for the edit buffer. Returns the number of messages sent
    /// (0 when not connected or the file is unreadable or holds none). A file that holds a bulk
    /// dump (a bulk header) is checked whole first: with a damaged, repeated or missing block
    /// nothing is sent and problem (when given) names the block at fault.
    int LoadFromFile(const std::string &path, std::string *problem = nullptr);
    /// Whether the file holds a whole, intact performance dump (as Save to File writes it);
    /// otherwise problem names the damage, or stays empty when the file holds no dump at all.
    bool HoldsPerformance(const std::string &path, std::string &problem) const;

    // Store and initialise ----------------------------------------------------------------------

    /// Captures the whole performance and on the footer stores it into target (pending Store):
    /// shows the progress window, names the program title in the performance bank list, sends the
    /// capture re-addressed to the target's memory location (only its first and last message),
    /// the write to flash (11 00 00), waits kStoreFlashWaitMs and hides the progress window. A
    /// target without a memory location sends the capture unchanged (back to the edit buffer).
    /// Runs unconnected too.
    void Store(const Patch &target, const std::string &title);
    /// "Overwrite performance %s?" filled with the target's full text (bank and patch names,
    /// numbers in style 0).
    std::string StoreQuestion(const Patch &target) const;
    /// Connected only: sends the neutral performance, then stops the watchdog and asks for the edit
    /// buffer. False when not connected.
    bool Initialize();

    // Copy Voice to Performance ------------------------------------------------------------------
    //
    // CaptureVoiceBackup, then (host, after OnPerformanceBackup) EnterVoiceMode, the dialog, and
    // StartVoiceCopy (OK) or CancelVoiceCopy (Cancel). Every way out of Voice mode goes back to
    // Performance mode and sends the backup kept here, never a text from outside (the system
    // clipboard may have changed meanwhile): the voice applied, a voice that never came (time
    // limit), a damaged voice, Cancel in the dialog or in the progress window.

    /// First step: captures the whole performance (pending CopyVoice); on the footer the backup is
    /// kept and the host receives it as SysEx text (OnPerformanceBackup). Connected only.
    bool CaptureVoiceBackup();
    /// The backup of the last CaptureVoiceBackup (SysEx text, CR LF after each message).
    const std::string &VoiceBackup() const { return m_voiceBackup; }
    /// Switches the instrument to Voice mode for the dialog. Nothing without a backup.
    void EnterVoiceMode();
    /// OK in the voice copier: shows the progress window ("Voice Copier", "Copying voice..."),
    /// captures the voice blocks of the voice edit buffer (0F 00) and asks for them (pending
    /// ApplyVoice). On the voice footer 0F 0F 00: Performance mode, the backup sent back, the voice
    /// applied with options (only when every voice block arrived intact), the performance asked
    /// for again, the progress window hidden and the host told. Nothing outside Voice mode.
    void StartVoiceCopy(const VoiceCopyOptions &options);
    /// Cancel in the voice copier: Performance mode, the backup sent back, the performance asked
    /// for again. Nothing outside Voice mode.
    void CancelVoiceCopy();
    /// The options of the running or last voice copy.
    const VoiceCopyOptions &VoiceOptions() const { return m_voiceOptions; }
    /// ApplyVoice while the voice is awaited, else None.
    PendingOperation PendingVoice() const { return m_pendingVoice; }
    /// True from EnterVoiceMode until the instrument is sent back to Performance mode.
    bool InVoiceMode() const { return m_inVoiceMode; }

    // Receiving --------------------------------------------------------------------------------

    /// Every message the instrument sent (after the device captured it): the footer 0F 4F 00
    /// finishes the pending operation and clears it; the voice footer 0F 0F 00 finishes a voice
    /// copy (ApplyVoice).
    void OnReceive(const CMidiBuffer &buffer);
    PendingOperation Pending() const { return m_pending; }
    /// Drops the pending operation without telling the host (the window closes); in Voice mode
    /// the instrument is sent back to Performance mode and the backup.
    void CancelPending();

    // Texts ------------------------------------------------------------------------------------

    /// The file name proposed for a performance title: every ":" a space, "\" and "/" removed,
    /// blanks trimmed at both ends ("Pf:My Sound" gives "Pf My Sound").
    static std::string ProposedFileName(const std::string &title);
    /// The text Copy Sysex Message puts on the clipboard: the status text without everything up
    /// to and including its first ":" and the one character after it.
    static std::string SysexMessageClipText(const std::string &statusText);
    /// The message shown for an outcome, "" for a plain success.
    static std::string OutcomeText(PendingOperation operation, CommandOutcome outcome);
    /// The title of that message box.
    static std::string OutcomeTitle(PendingOperation operation);

    /// Told about every command that replaces blocks of the edit buffer (the undo history); not
    /// owned, may be null.
    void SetBulkObserver(IBulkChangeObserver *observer) { m_bulkObserver = observer; }

    /// The answer time limit (kAnswerTimerId) has run out: the pending operation is dropped and the
    /// host told.
    void OnTimer(int timerId) override;

  private:
    /// Whether the messages hold a bulk dump (a bulk header).
    static bool HoldsDump(const MidiBufferVector &messages);
    void Cancel() override;

    /// Empties the capture, sets the capture list, records the operation, sends the request and
    /// starts the time limit once it has gone out.
    void StartCapture(PendingOperation operation, const std::vector<std::uint32_t> &addresses);
    /// Sends the bulk request of a memory location and starts the time limit once it has gone out.
    void RequestWithTimeLimit(int location);
    void Finish(PendingOperation operation);
    void FinishCopy(PendingOperation operation);
    void FinishSwap();
    void FinishSave();
    void FinishStore();
    void FinishBackup();
    void FinishVoice();
    /// Ends the voice copy however it went: Performance mode, the backup sent back, the voice
    /// applied when applyVoice, the performance asked for again; then the progress window goes
    /// and the host hears the outcome.
    void LeaveVoiceMode(bool applyVoice, CommandOutcome outcome);
    /// Whether the capture holds every voice block, each intact.
    bool VoiceArrivedIntact() const;
    /// Names the store target in the performance bank list with the title (and saves that bank's
    /// name file when the device has a folder).
    void NameStoredProgram();
    /// Empties the capture vector and its address list: nothing more is captured.
    void StopCapturing();
    void StartAnswerTimer();
    void StopAnswerTimer();
    /// The first captured block when it arrived intact, else null.
    std::unique_ptr<CMotifES_Buffer> TakeFirstCaptured(bool &damaged) const;
    /// Relocates block to address, shows it on the controls and sends it framed by header and
    /// footer of the edit buffer.
    void SendBlockBack(CMotifES_Buffer &block, int address);
    void Report(PendingOperation operation, CommandOutcome outcome);
    bool IsConnected() const;
    void RequestShown();
    std::unique_ptr<CMotifES_Buffer> &Clip(ClipBlock block);

    CMotifES &m_device;                            // not owned
    ITimerService &m_timers;                       // not owned
    IPerformanceCommandsHost &m_host;              // not owned
    IBulkChangeObserver *m_bulkObserver = nullptr; // not owned
    PendingOperation m_pending = PendingOperation::None;
    /// Counts capture starts, so a late "request sent" of a replaced operation starts no timer.
    unsigned m_generation = 0;
    bool m_answerTimerRunning = false;
    std::string m_savePath;
    Patch m_storeTarget;
    std::string m_storeTitle;
    std::unique_ptr<CMotifES_Buffer> m_copiedPart;
    std::unique_ptr<CMotifES_Buffer> m_swapPart;
    std::unique_ptr<CMotifES_Buffer> m_reverb;
    std::unique_ptr<CMotifES_Buffer> m_chorus;
    std::unique_ptr<CMotifES_Buffer> m_masterEffect;
    std::string m_voiceBackup;
    VoiceCopyOptions m_voiceOptions;
    PendingOperation m_pendingVoice = PendingOperation::None;
    bool m_inVoiceMode = false;
    /// Shared with the send queue's callbacks, which may outlive this object.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

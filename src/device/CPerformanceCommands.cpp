/*
 * Carries out the editor's operations on a whole performance: copy, paste and swap, files, store,
 * initialise, and copying a voice into a part. Copy, swap, save, store and the voice backup start
 * with StartCapture, which lists the wanted addresses and requests the edit buffer; OnReceive
 * spots the closing footer and Finish works on the captured blocks. A timer ends the wait when no
 * answer comes. A voice copy runs as CaptureVoiceBackup, EnterVoiceMode, StartVoiceCopy and then
 * LeaveVoiceMode, which restores the performance. They share the device's one capture vector, so a
 * new capture discards the previous one.
 */
#include "device/CPerformanceCommands.h"

#include "device/BankInfo.h"
#include "device/BankVector.h"
#include "device/CMotifES.h"
#include "device/CPerformanceTransfer.h"
#include "device/IProgressWindow.h"
#include "device/PerformanceCapture.h"
#include "midi/CBuffer.h"
#include "midi/HexText.h"
#include "midi/MidiBufferVector.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::uint32_t kReverbAddress = 0x300100;
constexpr std::uint32_t kChorusAddress = 0x300200;
constexpr std::uint32_t kMasterEffectAddress = 0x301100;
constexpr std::uint32_t kPart1Address = 0x310000;
// Gives 0x0E4F00 for the header, and the two footers below become 0x0F4F00 and 0x0F0F00. OnReceive
// tells the end of a voice from the end of a performance by such footer addresses.
constexpr int kHeaderAddress = (CMotifES::kBulkHeaderHigh << 16) | CMotifES::kPerformanceEditBuffer;
constexpr int kFooterAddress = (CMotifES::kBulkFooterHigh << 16) | CMotifES::kPerformanceEditBuffer;
constexpr int kVoiceFooterAddress = (CMotifES::kBulkFooterHigh << 16) | CMotifES::kVoiceEditBuffer;
/// Instrument modes of SetMode.
constexpr int kVoiceMode = 0;
constexpr int kPerformanceMode = 1;

std::uint32_t PartAddress(int part)
{
    // The part number goes into the middle byte: part 2 gives 0x310200. The mask keeps that byte
    // below 0x80, as a MIDI data byte must be.
    return kPart1Address | (static_cast<std::uint32_t>(part & 0x7F) << 8);
}

/// The part number a part block's address names (its middle byte).
int PartOf(const CMidiBuffer &block)
{
    return (block.Address() >> 8) & 0xFF;
}

bool IsPart(int part)
{
    // Part numbers are zero-based throughout; 1 is added only for texts shown to the user.
    return part >= 0 && part <= 3;
}

PendingOperation CopyOperationOf(ClipBlock block)
{
    switch (block) {
    case ClipBlock::Part:
        return PendingOperation::CopyPart;
    case ClipBlock::Reverb:
        return PendingOperation::CopyReverb;
    case ClipBlock::Chorus:
        return PendingOperation::CopyChorus;
    case ClipBlock::MasterEffect:
        return PendingOperation::CopyMasterEffect;
    }
    // Reached only by a value outside the enumeration, since the switch handles each named block.
    return PendingOperation::None;
}

std::uint32_t AddressOf(ClipBlock block)
{
    switch (block) {
    case ClipBlock::Part:
        return kPart1Address;
    case ClipBlock::Reverb:
        return kReverbAddress;
    case ClipBlock::Chorus:
        return kChorusAddress;
    case ClipBlock::MasterEffect:
        return kMasterEffectAddress;
    }
    return kPart1Address;
}

// Reverses CopyOperationOf for the four copy operations. Anything else falls to Part, so call it
// only with one of those four.
ClipBlock ClipOf(PendingOperation operation)
{
    switch (operation) {
    case PendingOperation::CopyReverb:
        return ClipBlock::Reverb;
    case PendingOperation::CopyChorus:
        return ClipBlock::Chorus;
    case PendingOperation::CopyMasterEffect:
        return ClipBlock::MasterEffect;
    default:
        return ClipBlock::Part;
    }
}

/// "Part 2", "Reverb", "Chorus", "Master Effect": what a paste replaces.
std::string ClipName(ClipBlock block, int address)
{
    switch (block) {
    case ClipBlock::Reverb:
        return "Reverb";
    case ClipBlock::Chorus:
        return "Chorus";
    case ClipBlock::MasterEffect:
        return "Master Effect";
    case ClipBlock::Part:
        break;
    }
    // The middle byte of the address is the zero-based part, so 0x310200 reads "Part 3".
    return "Part " + std::to_string(((address >> 8) & 0xFF) + 1);
}

/// What an operation would have done, for the texts that say it did not happen.
const char *WhatWasNotDone(PendingOperation operation)
{
    switch (operation) {
    case PendingOperation::SaveToFile:
        return "nothing was saved.";
    case PendingOperation::Store:
        return "nothing was stored.";
    case PendingOperation::SwapPart:
        return "nothing was swapped.";
    case PendingOperation::CopyVoice:
        return "the voice was not copied.";
    // Serves the part and effect copies. OutcomeText gives ApplyVoice its own sentences for a
    // missing or damaged voice before it would get here.
    default:
        return "nothing was copied.";
    }
}

} // namespace

CPerformanceCommands::CPerformanceCommands(CMotifES &device, ITimerService &timers,
                                           IPerformanceCommandsHost &host)
    : m_device(device), m_timers(timers), m_host(host)
{}

CPerformanceCommands::~CPerformanceCommands()
{
    // The timer service was given a reference to this object, so the timer must not outlive it.
    // Callbacks waiting in the device's queue are covered separately by the weak m_alive check.
    StopAnswerTimer();
}

// ---- Copy, paste, swap
// ---------------------------------------------------------------------------

void CPerformanceCommands::CopyPart(int part)
{
    if (IsPart(part)) {
        // The request still brings the whole edit buffer; the single listed address is what limits
        // the capture to this part's block.
        StartCapture(PendingOperation::CopyPart, {PartAddress(part)});
    }
}

void CPerformanceCommands::SwapPart(int part)
{
    if (IsPart(part)) {
        // Only the second half of a swap: the other block is the part copied earlier, and
        // FinishSwap joins the two once this one has arrived.
        StartCapture(PendingOperation::SwapPart, {PartAddress(part)});
    }
}

void CPerformanceCommands::PastePart(int part)
{
    if (IsPart(part) && m_copiedPart != nullptr) {
        const CBulkChangeScope step(m_bulkObserver, "Paste Part " + std::to_string(part + 1));
        // Sending relocates the stored clip itself. After a paste to part 2 the clip names part 2,
        // which is where PasteBlock would then send it and what FinishSwap would take as its
        // origin.
        SendBlockBack(*m_copiedPart, static_cast<int>(PartAddress(part)));
    }
}

void CPerformanceCommands::CopyBlock(ClipBlock block)
{
    StartCapture(CopyOperationOf(block), {AddressOf(block)});
}

void CPerformanceCommands::PasteBlock(ClipBlock block)
{
    std::unique_ptr<CMotifES_Buffer> &clip = Clip(block);
    // Nothing has been copied yet, so no step is opened and nothing is sent.
    if (clip == nullptr) {
        return;
    }
    // A part goes back to the part it names; an effect block to its one address.
    const int address =
        block == ClipBlock::Part ? clip->Address() : static_cast<int>(AddressOf(block));
    const CBulkChangeScope step(m_bulkObserver, "Paste " + ClipName(block, address));
    SendBlockBack(*clip, address);
}

bool CPerformanceCommands::HasClip(ClipBlock block) const
{
    return GetClip(block) != nullptr;
}

const CMotifES_Buffer *CPerformanceCommands::GetClip(ClipBlock block) const
{
    // The cast lets the const getter share the switch in Clip, which merely picks a member and
    // changes nothing.
    return const_cast<CPerformanceCommands *>(this)->Clip(block).get();
}

// Returns the owning pointer by reference, so FinishCopy can replace the clip through it while
// readers test it for null.
std::unique_ptr<CMotifES_Buffer> &CPerformanceCommands::Clip(ClipBlock block)
{
    switch (block) {
    case ClipBlock::Reverb:
        return m_reverb;
    case ClipBlock::Chorus:
        return m_chorus;
    case ClipBlock::MasterEffect:
        return m_masterEffect;
    case ClipBlock::Part:
        break;
    }
    return m_copiedPart;
}

void CPerformanceCommands::SendBlockBack(CMotifES_Buffer &block, int address)
{
    // Comes first because ProcessMessage reads the address from these bytes; otherwise the
    // controls of the old part would change.
    block.Relocate(address);
    // The controls show the block at once; it is not captured (it is not the instrument's).
    m_device.ProcessMessage(block.View(), false);
    // The instrument gets the block framed as a small dump: header, block, footer. Just the footer
    // is followed by the interval, so the three messages stay close together.
    m_device.SendBulkBlock(kHeaderAddress, "");
    std::string data;
    // Turns the data bytes into text groups, 05 7F becoming "05 7F ". Four characters hold two
    // digits, the space and the terminating null.
    for (const std::uint8_t byte : block.Data()) {
        char text[4];
        std::snprintf(text, sizeof text, "%02X ", byte);
        data += text;
    }
    // Only the data part is passed on; address and framing are built afresh from the block
    // template.
    m_device.SendBulkBlock(address, data);
    m_device.SendBulkBlock(kFooterAddress, "", m_device.GetInterval());
}

// ---- Files -----------------------------------------------------------------------------------

bool CPerformanceCommands::SaveToFile(const std::string &path)
{
    if (!IsConnected()) {
        return false;
    }
    // Kept as a member because the file is written in FinishSave, after the dump has arrived.
    m_savePath = path;
    StartCapture(PendingOperation::SaveToFile, WholePerformanceBlocks());
    // True means that the capture has started. Whether the file was written is reported later
    // through OnCommandFinished.
    return true;
}

bool CPerformanceCommands::HoldsDump(const MidiBufferVector &messages)
{
    // Looks for a bulk header to any location: 0x0E4F00 shifted right by 16 leaves 0E. Null
    // entries are passed over.
    return std::any_of(messages.begin(), messages.end(), [](const auto &message) {
        return message != nullptr && (message->Address() >> 16) == CMotifES::kBulkHeaderHigh;
    });
}

bool CPerformanceCommands::HoldsPerformance(const std::string &path, std::string &problem) const
{
    MidiBufferVector messages;
    messages.FromFile(path, m_device);
    // Together with a false result, an empty problem means the file has no dump in it, while a
    // text says what is wrong with the dump it has.
    problem.clear();
    if (!HoldsDump(messages)) {
        return false;
    }
    problem = CheckPerformanceDump(messages);
    return problem.empty();
}

int CPerformanceCommands::LoadFromFile(const std::string &path, std::string *problem)
{
    if (!IsConnected()) {
        return 0;
    }
    MidiBufferVector messages;
    messages.FromFile(path, m_device);
    // Files without a bulk header, such as a list of parameter changes, skip the completeness
    // check and are sent as they are.
    if (HoldsDump(messages)) {
        // Half a performance in the edit buffer is worse than none: a damaged dump goes nowhere.
        const std::string fault = CheckPerformanceDump(messages);
        if (!fault.empty()) {
            if (problem != nullptr) {
                *problem = fault;
            }
            return 0;
        }
    }
    const CBulkChangeScope step(m_bulkObserver, "Load from File");
    const int sent = m_device.Send(messages);
    // Reads the edit buffer back, so the display follows what the instrument now holds rather than
    // what the file said.
    RequestShown();
    return sent;
}

// ---- Store and initialise -------------------------------------------------------------------

void CPerformanceCommands::Store(const Patch &target, const std::string &title)
{
    // Target and title have to wait in members until the footer arrives and FinishStore uses them.
    m_storeTarget = target;
    m_storeTitle = title;
    StartCapture(PendingOperation::Store, WholePerformanceBlocks());
}

std::string CPerformanceCommands::StoreQuestion(const Patch &target) const
{
    return "Overwrite performance " +
           target.GetFullText(&m_device, &m_device.GetPerformanceBanks(), true, true, 0) + "?";
}

bool CPerformanceCommands::Initialize()
{
    if (!IsConnected()) {
        return false;
    }
    const CBulkChangeScope step(m_bulkObserver, "Initialize Performance");
    m_device.SendInitialPerformance();
    RequestShown();
    return true;
}

bool CPerformanceCommands::CaptureVoiceBackup()
{
    if (!IsConnected()) {
        return false;
    }
    // Emptied before the new capture so that EnterVoiceMode refuses to leave performance mode
    // until a fresh and complete backup exists.
    m_voiceBackup.clear();
    StartCapture(PendingOperation::CopyVoice, WholePerformanceBlocks());
    return true;
}

void CPerformanceCommands::EnterVoiceMode()
{
    // Changing mode puts the edited performance at risk, so there must be something to restore it
    // from.
    if (m_voiceBackup.empty()) {
        return;
    }
    m_inVoiceMode = true;
    m_device.SetMode(kVoiceMode);
}

void CPerformanceCommands::StartVoiceCopy(const VoiceCopyOptions &options)
{
    // Needs EnterVoiceMode first; outside voice mode the call has no effect.
    if (!m_inVoiceMode) {
        return;
    }
    m_voiceOptions = options;
    IProgressWindow &progress = m_host.GetProgressWindow();
    progress.Show("Voice Copier", "Copying voice...", *this);
    StopAnswerTimer();
    // The capture list and the pending state are both in place before the request goes out. The
    // request's callback starts the time limit only while something is pending, and blocks can be
    // captured only once their addresses are listed.
    m_device.SetVoiceCaptureList(CMotifES::kVoiceEditBuffer);
    m_pendingVoice = PendingOperation::ApplyVoice;
    RequestWithTimeLimit(CMotifES::kVoiceEditBuffer);
}

void CPerformanceCommands::CancelVoiceCopy()
{
    // Does nothing outside voice mode, so it can be called more than once without sending the
    // backup again.
    if (m_inVoiceMode) {
        LeaveVoiceMode(false, CommandOutcome::Cancelled);
    }
}

void CPerformanceCommands::FinishVoice()
{
    // Judged before LeaveVoiceMode, which empties the capture vector.
    const bool intact = VoiceArrivedIntact();
    LeaveVoiceMode(intact, intact ? CommandOutcome::Done : CommandOutcome::Damaged);
}

bool CPerformanceCommands::VoiceArrivedIntact() const
{
    const MidiBufferVector &capture = m_device.GetCaptureVector();
    // An empty capture passes this loop without a single test, which leaves that case to the trial
    // build below.
    for (const auto &message : capture) {
        if (!IsIntactBlock(*message)) {
            return false;
        }
    }
    // Without every block the voice copy has nothing to send.
    return !BuildVoiceCopy(capture, m_voiceOptions).empty();
}

void CPerformanceCommands::LeaveVoiceMode(bool applyVoice, CommandOutcome outcome)
{
    // Read before the state is reset. A pending voice means StartVoiceCopy opened the progress
    // window, which therefore has to be hidden at the end.
    const bool progressShown = m_pendingVoice != PendingOperation::None;
    m_inVoiceMode = false;
    m_pendingVoice = PendingOperation::None;
    StopAnswerTimer();
    // Queued ahead of the backup, with its own pause, so that the instrument is back in
    // performance mode before the performance data reaches it.
    m_device.SetMode(kPerformanceMode);
    {
        // Putting the performance back and the voice into it are one step to take back; a
        // cancelled copy changes nothing and is no step.
        const CBulkChangeScope step(applyVoice ? m_bulkObserver : nullptr,
                                    "Copy Voice to Part " +
                                        std::to_string(m_voiceOptions.zeroBasedPart + 1));
        // The private backup, not the system clipboard: whatever was copied meanwhile elsewhere
        // must not replace the performance.
        m_device.SendHexList(m_voiceBackup);
        // The voice goes in after the backup; the other way round the restored performance would
        // overwrite the copied part.
        if (applyVoice) {
            m_device.CopyVoiceToPart(m_voiceOptions); // reads the captured voice
        }
    }
    // Must wait until CopyVoiceToPart has read the captured voice.
    StopCapturing();
    RequestShown();
    // The progress window stays until everything above has gone out.
    std::weak_ptr<bool> alive = m_alive;
    // The callback may run after this object is gone, so it looks at the weak pointer before it
    // touches any member.
    m_device.Wait(0, [this, alive, outcome, progressShown](bool) {
        if (alive.expired()) {
            return;
        }
        if (progressShown) {
            m_host.GetProgressWindow().Hide();
        }
        Report(PendingOperation::ApplyVoice, outcome);
    });
}

// ---- Capture and finish ------------------------------------------------------------------------

void CPerformanceCommands::StartCapture(PendingOperation operation,
                                        const std::vector<std::uint32_t> &addresses)
{
    // A new capture takes the place of one still pending. The earlier timer is stopped so that it
    // cannot end the new operation too soon.
    StopAnswerTimer();
    MidiBufferVector &capture = m_device.GetCaptureVector();
    capture.Clear();
    // The address list is cleared separately from the messages; leftover addresses would let
    // blocks of the previous operation into this capture.
    capture.CaptureAddresses().RemoveAll();
    for (const std::uint32_t address : addresses) {
        capture.CaptureAddresses().Add(address);
    }
    // Set before the request, because the request's callback starts no timer while nothing is
    // pending.
    m_pending = operation;
    RequestWithTimeLimit(CMotifES::kPerformanceEditBuffer);
}

void CPerformanceCommands::RequestWithTimeLimit(int location)
{
    // Marks the callback with its own request. If request 1 is still queued when request 2 is
    // made, the callback of 1 compares 1 with 2 and leaves the timer alone.
    const unsigned generation = ++m_generation;
    // The time limit starts once the request has gone out (or could not go out: then nothing will
    // answer and the operation must not wait for an unrelated dump later).
    std::weak_ptr<bool> alive = m_alive;
    m_device.SendHex(m_device.BuildBulkRequest(location), 0, [this, alive, generation](bool) {
        if (alive.expired() || generation != m_generation ||
            (m_pending == PendingOperation::None && m_pendingVoice == PendingOperation::None)) {
            return;
        }
        StartAnswerTimer();
    });
}

void CPerformanceCommands::OnReceive(const CMidiBuffer &buffer)
{
    // The voice wait is tested first and keeps its own state in m_pendingVoice, apart from the
    // operations that wait for a performance.
    if (m_pendingVoice != PendingOperation::None && buffer.Address() == kVoiceFooterAddress) {
        FinishVoice();
        return;
    }
    if (m_pending == PendingOperation::None && m_pendingVoice == PendingOperation::None) {
        return;
    }
    if (m_pending != PendingOperation::None &&
        buffer.Address() == static_cast<int>(kWholePerformanceFooter)) {
        // Pending state and timer are cleared before the work starts, so neither a second footer
        // nor a late timeout can finish the same operation twice.
        const PendingOperation operation = m_pending;
        m_pending = PendingOperation::None;
        StopAnswerTimer();
        Finish(operation);
        return;
    }
    // The answer is streaming in: the time limit counts from its latest block.
    const auto &addresses = m_device.GetCaptureVector().CaptureAddresses();
    // Only blocks on the capture list extend the limit; unrelated traffic cannot keep a dead
    // request waiting. The flag prevents a block from starting a timer that is not running.
    if (m_answerTimerRunning && buffer.Kind() == MidiBufferKind::BulkBlock &&
        std::find(addresses.begin(), addresses.end(),
                  static_cast<std::uint32_t>(buffer.Address())) != addresses.end()) {
        StartAnswerTimer();
    }
}

void CPerformanceCommands::Finish(PendingOperation operation)
{
    switch (operation) {
    case PendingOperation::CopyPart:
    case PendingOperation::CopyReverb:
    case PendingOperation::CopyChorus:
    case PendingOperation::CopyMasterEffect:
        FinishCopy(operation);
        break;
    case PendingOperation::SwapPart:
        FinishSwap();
        break;
    case PendingOperation::SaveToFile:
        FinishSave();
        break;
    case PendingOperation::Store:
        FinishStore();
        break;
    case PendingOperation::CopyVoice:
        FinishBackup();
        break;
    // A voice is tracked in m_pendingVoice and ends in FinishVoice, so there is nothing to do for
    // it here.
    case PendingOperation::ApplyVoice:
    case PendingOperation::None:
        break;
    }
    // Runs after the handlers, which read their result from the capture vector. Whatever they need
    // later they must have copied by now.
    StopCapturing();
}

std::unique_ptr<CMotifES_Buffer> CPerformanceCommands::TakeFirstCaptured(bool &damaged) const
{
    const MidiBufferVector &capture = m_device.GetCaptureVector();
    // The empty test guards the access to the first message. No message at all counts as damaged,
    // just like a faulty one.
    damaged = capture.Empty() || !IsIntactBlock(*capture[0]);
    if (damaged) {
        return nullptr;
    }
    // A copy of the bytes is needed because Finish clears the capture vector right afterwards.
    return std::make_unique<CMotifES_Buffer>(capture[0]->View());
}

void CPerformanceCommands::FinishCopy(PendingOperation operation)
{
    bool damaged = false;
    std::unique_ptr<CMotifES_Buffer> block = TakeFirstCaptured(damaged);
    // Returning here leaves the earlier clip in place, so a failed copy does not cost the user the
    // previous one.
    if (damaged) {
        Report(operation, CommandOutcome::Damaged);
        return;
    }
    const ClipBlock clip = ClipOf(operation);
    // Filled before the host is told, so the host already finds the clip when it asks for it.
    Clip(clip) = std::move(block);
    m_host.OnClipFilled(clip);
    Report(operation, CommandOutcome::Done);
}

void CPerformanceCommands::FinishSwap()
{
    bool damaged = false;
    std::unique_ptr<CMotifES_Buffer> block = TakeFirstCaptured(damaged);
    if (damaged) {
        Report(PendingOperation::SwapPart, CommandOutcome::Damaged);
        return;
    }
    m_swapPart = std::move(block);
    if (m_copiedPart != nullptr) {
        // Both part numbers are read before either block moves.
        const int copied = PartOf(*m_copiedPart);
        const int swapped = PartOf(*m_swapPart);
        const CBulkChangeScope step(m_bulkObserver, "Swap Part " + std::to_string(swapped + 1));
        // With part 0 copied and part 2 just captured, the copied block goes to 0x310200 and the
        // captured one to 0x310000. Reading the copied part's number after this call would give 2,
        // and both blocks would land on the same part.
        SendBlockBack(*m_copiedPart, static_cast<int>(PartAddress(swapped)));
        SendBlockBack(*m_swapPart, static_cast<int>(PartAddress(copied)));
    }
    Report(PendingOperation::SwapPart, CommandOutcome::Done);
}

void CPerformanceCommands::FinishSave()
{
    CPerformanceTransfer transfer(m_device);
    // Checked before the file is opened, so an incomplete dump does not replace an existing file.
    if (transfer.CheckReceived().status != ReceiveStatus::Complete) {
        Report(PendingOperation::SaveToFile, CommandOutcome::Damaged);
        return;
    }
    CBuffer whole;
    m_device.GetCaptureVector().Concatenate(whole);
    Report(PendingOperation::SaveToFile,
           whole.SaveToFile(m_savePath) ? CommandOutcome::Done : CommandOutcome::SaveFailed);
}

void CPerformanceCommands::FinishStore()
{
    // The dump is checked before anything visible happens: a damaged one changes neither the name
    // nor the instrument's memory.
    CPerformanceTransfer transfer(m_device);
    if (transfer.CheckReceived().status != ReceiveStatus::Complete) {
        Report(PendingOperation::Store, CommandOutcome::Damaged);
        return;
    }
    IProgressWindow &progress = m_host.GetProgressWindow();
    progress.Show("Store Performance", "Storing to flash...", *this);
    // Writing to flash must not be cut short half-way.
    progress.EnableCancel(false);
    // The new name is entered before the dump is sent.
    NameStoredProgram();

    // The store works on its own copy: a later receive refills the capture vector.
    MidiBufferVector dump;
    // Each message is rebuilt from its bytes, which gives the copy buffers of its own that survive
    // the clearing in Finish.
    for (const auto &message : m_device.GetCaptureVector()) {
        dump.Add(m_device.MakeBuffer(message->View()));
    }
    const int location = m_device.FindMemoryLocation(m_storeTarget.program, m_storeTarget.bank);
    // Without a memory location the capture goes back unchanged (its header names the edit
    // buffer already).
    const int queued =
        transfer.Store(dump, location >= 0 ? location : CMotifES::kPerformanceEditBuffer,
                       StorePacing::PacedWithFlash);
    // No messages were accepted, so there is no flash write to wait for and the window closes at
    // once.
    if (queued == 0) {
        progress.Hide();
        Report(PendingOperation::Store, CommandOutcome::SendFailed);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    // Success is reported only after this wait, which keeps the progress window up while the
    // instrument writes.
    m_device.Wait(kStoreFlashWaitMs, [this, alive](bool) {
        if (alive.expired()) {
            return;
        }
        m_host.GetProgressWindow().Hide();
        Report(PendingOperation::Store, CommandOutcome::Done);
    });
}

void CPerformanceCommands::NameStoredProgram()
{
    BankVector &banks = m_device.GetPerformanceBanks();
    if (!m_device.GetDataFolder().empty()) {
        SetPatchName(banks, m_storeTarget, m_storeTitle, m_device.GetDataFolder(), m_device);
        return;
    }
    // A device without a folder of its own files keeps the name in memory only.
    BankInfo *bank = banks.FindKey(m_storeTarget.bank.GetBankKey());
    // An unknown bank or a program beyond its count is passed over, and the store goes on without
    // a name.
    if (bank != nullptr && m_storeTarget.program >= 0 &&
        m_storeTarget.program < bank->programCount) {
        bank->SetName(m_storeTarget.program, m_storeTitle);
    }
}

void CPerformanceCommands::FinishBackup()
{
    CPerformanceTransfer transfer(m_device);
    if (transfer.CheckReceived().status != ReceiveStatus::Complete) {
        Report(PendingOperation::CopyVoice, CommandOutcome::Damaged);
        return;
    }
    std::string text;
    for (const auto &message : m_device.GetCaptureVector()) {
        // One message per line, the text form that SendHexList is given when the performance is
        // restored.
        text += message->GetHexText() + "\r\n";
    }
    // A non-empty backup is what allows EnterVoiceMode, so it is stored before the host hears of
    // it.
    m_voiceBackup = text;
    m_host.OnPerformanceBackup(text);
}

void CPerformanceCommands::StopAnswerTimer()
{
    // Flag and timer go together; a flag left set would let the next captured block start the
    // timer again in OnReceive.
    m_answerTimerRunning = false;
    m_timers.StopTimer(*this, kAnswerTimerId);
}

void CPerformanceCommands::StartAnswerTimer()
{
    m_answerTimerRunning = true;
    // Also called while the timer is running, to count the limit anew from the latest block.
    m_timers.StartTimer(*this, kAnswerTimerId, kAnswerTimeoutMs);
}

void CPerformanceCommands::StopCapturing()
{
    MidiBufferVector &capture = m_device.GetCaptureVector();
    capture.Clear();
    capture.CaptureAddresses().RemoveAll();
}

void CPerformanceCommands::OnTimer(int timerId)
{
    if (timerId != kAnswerTimerId) {
        return;
    }
    m_answerTimerRunning = false;
    // A voice wait ends differently from the rest: the instrument is in voice mode and has to be
    // brought back, which LeaveVoiceMode does along with the report.
    if (m_pendingVoice != PendingOperation::None) {
        // No voice came: the performance goes back all the same.
        LeaveVoiceMode(false, CommandOutcome::NoAnswer);
        return;
    }
    if (m_pending == PendingOperation::None) {
        return;
    }
    // Saved before the reset, because the report still has to name the operation.
    const PendingOperation operation = m_pending;
    m_pending = PendingOperation::None;
    StopCapturing();
    Report(operation, CommandOutcome::NoAnswer);
}

void CPerformanceCommands::CancelPending()
{
    if (m_inVoiceMode) {
        // The window closes in the middle of a voice copy: the instrument goes back to the
        // performance it had.
        const bool awaited = m_pendingVoice != PendingOperation::None;
        m_inVoiceMode = false;
        m_pendingVoice = PendingOperation::None;
        // Same order as in LeaveVoiceMode, mode first and then the backup, but without a refresh,
        // a report or a callback, since the window is going away.
        m_device.SetMode(kPerformanceMode);
        m_device.SendHexList(m_voiceBackup);
        // If no voice was awaited, the timer and the capture may belong to an ordinary operation,
        // which the lines below end.
        if (awaited) {
            StopAnswerTimer();
            StopCapturing();
        }
    }
    if (m_pending == PendingOperation::None) {
        return;
    }
    m_pending = PendingOperation::None;
    StopAnswerTimer();
    StopCapturing();
}

void CPerformanceCommands::Cancel()
{
    // The progress window's Cancel is greyed during a store; during a voice copy it gives up
    // waiting for the voice and restores the performance.
    if (m_pendingVoice != PendingOperation::None) {
        // The operation is reported as cancelled, which produces no message text.
        LeaveVoiceMode(false, CommandOutcome::Cancelled);
    }
}

void CPerformanceCommands::Report(PendingOperation operation, CommandOutcome outcome)
{
    m_host.OnCommandFinished(operation, outcome, OutcomeText(operation, outcome));
}

bool CPerformanceCommands::IsConnected() const
{
    // An open port is not enough: the instrument must have been identified.
    return m_device.GetConnectionState() == static_cast<int>(ConnectionState::Identified);
}

void CPerformanceCommands::RequestShown()
{
    if (!IsConnected()) {
        return;
    }
    m_host.StopWatchdog();
    // Sets no pending operation and starts no timer, because the answer is meant for the display
    // and not for a capture.
    m_device.SendHex(m_device.BuildBulkRequest(CMotifES::kPerformanceEditBuffer));
}

// ---- Texts
// ---------------------------------------------------------------------------------------

std::string CPerformanceCommands::ProposedFileName(const std::string &title)
{
    std::string name;
    // Path separators are dropped and colons become spaces, then the ends are trimmed: " A/B:C "
    // gives "AB C".
    for (const char c : title) {
        if (c == ':') {
            name += ' ';
        } else if (c != '\\' && c != '/') {
            name += c;
        }
    }
    const auto first = name.find_first_not_of(' ');
    // A title with nothing left but spaces gives an empty name; the substr below needs a valid
    // start.
    if (first == std::string::npos) {
        return {};
    }
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

std::string CPerformanceCommands::SysexMessageClipText(const std::string &statusText)
{
    const auto colon = statusText.find(':');
    if (colon == std::string::npos) {
        return statusText;
    }
    // Skips the colon and the character after it, so "Sysex: F0 43" gives "F0 43". The size test
    // covers a colon at the very end, where substr would throw.
    return colon + 2 >= statusText.size() ? std::string() : statusText.substr(colon + 2);
}

std::string CPerformanceCommands::OutcomeText(PendingOperation operation, CommandOutcome outcome)
{
    switch (outcome) {
    case CommandOutcome::Done:
    case CommandOutcome::Cancelled:
        // Done and Cancelled have no text, so the host can take an empty string as nothing to
        // show.
        return {};
    case CommandOutcome::NoAnswer:
        if (operation == PendingOperation::ApplyVoice) {
            return "The instrument sent no voice; the voice was not copied and the performance "
                   "was sent back.";
        }
        return std::string("The instrument did not answer; ") + WhatWasNotDone(operation);
    case CommandOutcome::Damaged:
        if (operation == PendingOperation::ApplyVoice) {
            return "The voice arrived damaged or incomplete; it was not copied and the performance "
                   "was sent back.";
        }
        return std::string("The performance arrived damaged or incomplete; ") +
               WhatWasNotDone(operation);
    case CommandOutcome::SaveFailed:
        return "Error Saving File";
    case CommandOutcome::SendFailed:
        return std::string("The performance could not be sent; ") + WhatWasNotDone(operation);
    }
    return {};
}

std::string CPerformanceCommands::OutcomeTitle(PendingOperation operation)
{
    switch (operation) {
    case PendingOperation::SaveToFile:
        return "Save Performance";
    case PendingOperation::Store:
        return "Store Performance";
    case PendingOperation::SwapPart:
        return "Swap";
    case PendingOperation::CopyVoice:
    case PendingOperation::ApplyVoice:
        return "Copy Voice to Performance";
    // Covers the part and effect copies, which share one title.
    default:
        return "Copy";
    }
}

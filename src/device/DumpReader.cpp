/*
 * Reads names from the instrument one patch at a time, driven by messages and timers instead of
 * waiting. Start sends the first request; OnMessage stores each name, and the end block makes Next
 * send the following request. Completion, timeout, an empty name and Cancel all lead to Finish,
 * from where the pause timer steps AdvanceEnd through hiding the window and handing control back
 * to the host. The host's receive dispatch stays off from the first request until that last step.
 */
#include "device/DumpReader.h"

#include "device/BankVector.h"
#include "device/IDumpReaderHost.h"
#include "device/IProgressWindow.h"
#include "midi/CMidiBuffer.h"

namespace {
constexpr const char *kTitle = "Receiving";
constexpr const char *kReadingText = "Reading...";
constexpr const char *kReceiveErrorText = "Receive error";
constexpr const char *kSavingText = "Saving to file...";
constexpr const char *kDoneText = "Done!";
constexpr const char *kTimedOutText = "Reading timed out!";
} // namespace

DumpReader::DumpReader(IDumpReaderHost &host, ITimerService &timers, IProgressWindow &progress)
    : m_host(host), m_timers(timers), m_progress(progress)
{
    m_host.AddDumpReader(this);
}

// Timers stop first so that none fires into a destroyed object. Dispatch is turned back on only if
// a reading or its ending was cut short. The host, timers and progress window must outlive the
// reader.
DumpReader::~DumpReader()
{
    m_timers.StopTimer(*this, kReadTimerId);
    m_timers.StopTimer(*this, kPauseTimerId);
    if (m_running || m_endStage != EndStage::None) {
        m_host.SetReceiveDispatch(true);
    }
    m_host.RemoveDumpReader(this);
}

const CMidiDevice *DumpReader::GetMidiDevice() const
{
    return m_host.GetMidiDevice();
}

void DumpReader::Start(BankVector *banks, std::vector<Patch> patchList)
{
    // A reading that is still ending must not turn the panels back on under this one.
    m_timers.StopTimer(*this, kPauseTimerId);
    m_endStage = EndStage::None;

    m_banks = banks;
    m_patchList = std::move(patchList);
    m_count = 0;
    m_bankIndex = 0;
    m_items = ItemCount();
    // With nothing to read, the normal ending still runs, so the host hears OnDumpFinished here
    // too.
    if (m_items == 0) {
        Finish(0);
        return;
    }
    if (!m_patchList.empty()) {
        m_current = m_patchList.front();
    } else {
        // The banks pointer cannot be null here: without a patch list, a count above zero can only
        // have come from it.
        m_current = Patch(0, m_banks->GetAt(0).bank);
    }

    m_progress.SetRange(m_items);
    m_progress.Show(kTitle, kReadingText, *this);

    // Dispatch, the running flag and the timer are set before the request, because OnMessage
    // ignores whatever arrives while m_running is false.
    m_host.SetReceiveDispatch(false);
    m_running = true;
    m_timers.StartTimer(*this, kReadTimerId, kReadTimeoutMs);
    m_host.RequestLocation(m_current.program, m_current.bank);
}

void DumpReader::OnMessage(const CMidiBuffer &message)
{
    if (!m_running) {
        return;
    }
    // Only the wait for the start of a dump is timed; once blocks flow the reader waits for the
    // end block however long it takes.
    m_timers.StopTimer(*this, kReadTimerId);

    const int address = message.Address();
    if (IsNameBlock(address)) {
        const std::string text = GetNameText(message);
        // An empty name ends the whole reading, not just this patch.
        if (text.empty()) {
            m_progress.SetText(kReceiveErrorText);
            Finish(kReceiveErrorShowMs);
            return;
        }
        m_progress.SetText(FormatPatchNumber(m_current.program, PatchNumberStyle::Both) + " = " +
                           text);
        // Must come before Next, which moves m_current and m_count on to the following patch.
        StoreName(text);
    }
    // An end block counts the patch as done even if no name block came before it.
    if (IsEndBlock(address)) {
        Next();
    }
}

void DumpReader::OnTimer(int timerId)
{
    if (timerId == kReadTimerId) {
        m_timers.StopTimer(*this, kReadTimerId);
        if (!m_running) {
            return;
        }
        // Without a visible window nobody would see the text, so the time for showing it is
        // skipped.
        if (m_progress.IsVisible()) {
            m_progress.SetText(kTimedOutText);
            Finish(kTimedOutShowMs);
        } else {
            Finish(0);
        }
    } else if (timerId == kPauseTimerId) {
        m_timers.StopTimer(*this, kPauseTimerId);
        AdvanceEnd();
    }
}

void DumpReader::Cancel()
{
    if (m_running) {
        Finish(0);
    }
}

void DumpReader::Next()
{
    ++m_count;
    m_progress.Step();
    if (m_count >= m_items) {
        m_current = Patch();
        m_progress.SetText(kDoneText);
        Finish(kDoneShowMs);
        return;
    }
    // After the increment, m_count is also the index of the next list entry. In a bank of 128
    // programs, program 127 fails the test below, as 127 + 1 is not less than 128, and reading
    // goes on at program 0 of the next bank.
    if (!m_patchList.empty()) {
        m_current = m_patchList[static_cast<std::size_t>(m_count)];
    } else if (m_current.program + 1 < m_banks->GetAt(m_bankIndex).programCount) {
        ++m_current.program;
    } else {
        ++m_bankIndex;
        m_current = Patch(0, m_banks->GetAt(m_bankIndex).bank);
    }
    m_timers.StartTimer(*this, kReadTimerId, kReadTimeoutMs);
    m_host.RequestLocation(m_current.program, m_current.bank);
}

void DumpReader::StoreName(const std::string &text)
{
    if (m_banks == nullptr) {
        return;
    }
    // Searched by key because a patch list can name banks in any order. A patch whose bank is not
    // found has its name shown but not stored.
    const int index = m_banks->IndexOfKey(m_current.bank.GetBankKey());
    if (index < 0) {
        return;
    }
    BankInfo &bank = m_banks->GetAt(static_cast<std::size_t>(index));
    bank.SetName(m_current.program, text);

    // Next has not counted this patch yet, so m_count is its 0-based index. If the interval were
    // 10, a list of 25 would save at 9, 19 and 24; a bank reading saves at the bank's last
    // program.
    const bool bankComplete =
        m_patchList.empty()
            ? m_current.program == bank.programCount - 1
            : m_count % kListSaveInterval == kListSaveInterval - 1 || m_count == m_items - 1;
    if (bankComplete) {
        m_progress.SetText(kSavingText);
        // A failed write keeps the old file and is not reported; the names stay in memory.
        bank.SaveNamesFile(m_host.GetDataFolder(), m_host.GetBankNames());
    }
}

// Drops the reading's state at once but leaves dispatch off until the Release stage. A showMs of 0
// skips the first stage: the window hides now and only the settling pause remains.
void DumpReader::Finish(int showMs)
{
    m_running = false;
    m_timers.StopTimer(*this, kReadTimerId);
    m_current = Patch();
    m_banks = nullptr;
    m_patchList.clear();
    m_progress.EnableCancel(false);
    if (showMs > 0) {
        m_endStage = EndStage::HideWindow;
        m_timers.StartTimer(*this, kPauseTimerId, showMs);
    } else {
        m_progress.Hide();
        m_endStage = EndStage::Release;
        m_timers.StartTimer(*this, kPauseTimerId, kSettleMs);
    }
}

void DumpReader::AdvanceEnd()
{
    switch (m_endStage) {
    case EndStage::HideWindow:
        m_progress.Hide();
        m_endStage = EndStage::Release;
        m_timers.StartTimer(*this, kPauseTimerId, kSettleMs);
        break;
    case EndStage::Release:
        // Cleared before the host is called, so that a Start made from OnDumpFinished is not
        // overwritten afterwards. The banks are reloaded before that call, so the host is told
        // last.
        m_endStage = EndStage::None;
        m_host.SetReceiveDispatch(true);
        m_host.LoadBanks();
        m_host.OnDumpFinished();
        break;
    case EndStage::None:
        break;
    }
}

int DumpReader::ItemCount() const
{
    if (!m_patchList.empty()) {
        return static_cast<int>(m_patchList.size());
    }
    return m_banks != nullptr ? m_banks->TotalPrograms() : 0;
}

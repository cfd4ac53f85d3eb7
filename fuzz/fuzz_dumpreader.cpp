// The Motif ES bank reader fed arbitrary received messages, time-outs and cancels: nothing may
// crash, and a reading always ends with the panels listening again.
#include "device/BankNameMap.h"
#include "device/BankVector.h"
#include "device/CMotifES_Buffer.h"
#include "device/IDumpReaderHost.h"
#include "device/IMotifDumpInfo.h"
#include "device/IProgressWindow.h"
#include "device/MotifDumpReader.h"
#include "midi/MidiBufferVector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>

namespace {

// Stands in for both interfaces the reader is given, so one object answers its requests and
// records its effects. Only receiveDispatch is kept for the final check; the calls about
// locations, readers and loaded banks do nothing.
class Device final : public IDumpReaderHost, public IMotifDumpInfo
{
  public:
    Device()
    {
        for (const char *label : {"--", "Ap", "Kb", "Or", "Gt", "Ba", "St", "Br", "Rp", "Ld", "Pd",
                                  "Sc", "Cp", "Dr", "Se", "Me", "Co"}) {
            m_categories.Add(MidiValue(-1, -1, label));
        }
    }
    bool RequestLocation(int, const MidiWord &) override { return false; }
    void AddDumpReader(DumpReader *) override {}
    void RemoveDumpReader(DumpReader *) override {}
    void SetReceiveDispatch(bool on) override { receiveDispatch = on; }
    void LoadBanks() override {}
    const std::string &GetDataFolder() const override { return m_folder; }
    const IBankNames &GetBankNames() const override { return m_names; }
    void OnDumpFinished() override {}
    int FindMemoryLocation(int program, const MidiWord &bank) const override
    {
        // Rejecting a bad program here keeps the program part of the result within 0 .. 127, so it
        // cannot spill into the bank bits.
        if (!bank.IsValid() || program < 0 || program > 127) {
            return -1;
        }
        // Only the low byte of the bank counts: low 0x08 with program 5 gives 0x805. Banks that
        // differ only in their high byte share locations.
        return (bank.low & 0x7F) << 8 | program;
    }
    const MidiValueVector &GetCategories() const override { return m_categories; }

    // Starts as true, the listening state; the check at the end of a run demands it again.
    bool receiveDispatch = true;

  private:
    // A folder that does not exist: every names file write fails, as on a full disk.
    std::string m_folder = "/nonexistent/caldera-fuzz";
    BankNameMap m_names;
    MidiValueVector m_categories;
};

class Timers final : public ITimerService
{
  public:
    void StartTimer(ITimerTarget &target, int timerId, int) override
    {
        // One target serves all timers, the last one started. The set holds an id once, so
        // restarting a running timer adds nothing.
        m_target = &target;
        running.insert(timerId);
    }
    void StopTimer(ITimerTarget &, int timerId) override { running.erase(timerId); }
    void Fire(int timerId)
    {
        // The id is erased before the callback, so OnTimer may start the same timer again and that
        // start survives. An id that is not running does nothing, which also means m_target is set
        // whenever it is used.
        if (running.erase(timerId) != 0) {
            m_target->OnTimer(timerId);
        }
    }

    std::set<int> running;

  private:
    ITimerTarget *m_target = nullptr; // not owned
};

class Progress final : public IProgressWindow
{
  public:
    void SetRange(int) override {}
    void Step() override {}
    void Show(const std::string &, const std::string &, ICancel &) override { m_visible = true; }
    void SetText(const std::string &) override {}
    void EnableCancel(bool) override {}
    bool IsVisible() const override { return m_visible; }
    void Hide() override { m_visible = false; }

  private:
    bool m_visible = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // One byte chooses the bank size and at least one more is needed as a message.
    if (size < 2) {
        return 0;
    }
    Device device;
    Timers timers;
    Progress progress;
    BankVector banks;
    // The second argument is 1 .. 3, the same for all five banks: a first byte of 7 gives 2.
    for (const int key : {0x3F08, 0x3F28, 0x3F40, kMastersBankKey, 0x3F00}) {
        banks.Add(std::make_unique<BankInfo>(key, 1 + data[0] % 3));
    }
    MotifDumpReader reader(device, device, timers, progress);
    reader.Start(&banks);

    // The rest are messages; a message whose first byte is 0x01 fires the time-out, 0x02 cancels.
    CBuffer raw;
    raw.SetData(data + 1, static_cast<int>(size - 1));
    MidiBufferVector messages;
    // The last argument keeps pieces that are not framed messages, so stray 0x01 and 0x02 bytes
    // can reach the loop as commands.
    messages.Split(raw, CMotifESBufferFactory(), true);
    for (const auto &message : messages) {
        if (message->GetByte(0) == 0x01) {
            timers.Fire(DumpReader::kReadTimerId);
        } else if (message->GetByte(0) == 0x02) {
            reader.Cancel();
        } else {
            reader.OnMessage(*message);
        }
    }
    // The input may stop in the middle of a reading, so it is cancelled here. The pause timer is
    // fired twice in case the first firing starts it again; firing one that is not running has no
    // effect.
    reader.Cancel();
    timers.Fire(DumpReader::kPauseTimerId);
    timers.Fire(DumpReader::kPauseTimerId);
    if (reader.IsRunning() || !device.receiveDispatch || !timers.running.empty()) {
        __builtin_trap();
    }
    return 0;
}

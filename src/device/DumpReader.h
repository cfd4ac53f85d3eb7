#pragma once

#include "device/ICancel.h"
#include "device/IDumpReceiver.h"
#include "device/ITimerService.h"
#include "device/Patch.h"

#include <cstddef>
#include <string>
#include <vector>

class BankVector;
class CMidiBuffer;
class IDumpReaderHost;
class IProgressWindow;

/// Reads the names of the programs in the instrument's banks: asks for the bulk dump of one
/// memory location at a time, takes the name from the one block of each dump that carries it,
/// stores it in the bank's name table and writes the bank's names file as banks complete. Walks a
/// list of banks, or an explicit list of patches. Shows its progress in a progress window whose
/// Cancel button ends it.
///
/// While reading, the device's messages do not reach the editor's panels. Reading ends after the
/// last dump, on Cancel, when no dump starts within 2200 ms of its request, or when a name block is
/// too short. Its final message stays on show for a moment, then the window hides; 500 ms later
/// the panels hear the device again, the device reloads its bank lists and the main window learns
/// that the reading has ended. These pauses run on the timer service; nothing sleeps.
///
/// The device offers the reader every received message (it registers itself on construction and
/// leaves on destruction); the reader ignores them while it is not reading. The device knowledge
/// (which block carries the name and how, which block ends a dump) comes from a derived class.
/// UI thread only.
class DumpReader : public ICancel, public ITimerTarget, public IDumpReceiver
{
  public:
    /// Timer ids of the reader's own timers.
    static constexpr int kReadTimerId = 1;  ///< the wait for a dump after its request
    static constexpr int kPauseTimerId = 2; ///< the pauses while reading ends
    static constexpr int kReadTimeoutMs = 2200;
    static constexpr int kSettleMs = 500; ///< after the window hides, before the panels listen
    static constexpr int kDoneShowMs = 500;
    static constexpr int kTimedOutShowMs = 500;
    static constexpr int kReceiveErrorShowMs = 1000;

    /// In patch-list mode the current bank's names file is saved after every 16th item and after
    /// the last one.
    static constexpr int kListSaveInterval = 16;

    /// host, timers and progress are not owned and must outlive the reader.
    DumpReader(IDumpReaderHost &host, ITimerService &timers, IProgressWindow &progress);
    /// Leaves the device; a reading still running or ending gives the panels their messages back.
    ~DumpReader() override;
    DumpReader(const DumpReader &) = delete;
    DumpReader &operator=(const DumpReader &) = delete;

    /// Reads every program of every bank of banks (not owned; it must stay alive until the reading
    /// ends), storing the names there. With a non-empty patchList, reads those patches instead, in
    /// order, still storing the names in banks (a patch whose bank is not in banks stores
    /// nothing). With nothing to read it only ends (see the class comment). A reading already
    /// running is dropped and this one begins.
    void Start(BankVector *banks, std::vector<Patch> patchList = {});

    /// Offered every received message by the device; ignored unless reading.
    void OnMessage(const CMidiBuffer &message) override;
    /// The host's device (null when the host is not a device).
    const CMidiDevice *GetMidiDevice() const override;

    /// The reader's timers; other ids are ignored.
    void OnTimer(int timerId) override;

    /// Ends a running reading at once, with the same clean-up as every other end.
    void Cancel() override;

    bool IsRunning() const { return m_running; }
    /// The patch whose dump is awaited; invalid (program -1, bank (-1, -1)) when not reading.
    const Patch &CurrentPatch() const { return m_current; }
    /// Index of the current item, from 0.
    int Count() const { return m_count; }

  protected:
    /// True when address is the block that ends the current patch's dump.
    virtual bool IsEndBlock(int address) const = 0;
    /// True when address is the block that carries the current patch's name.
    virtual bool IsNameBlock(int address) const = 0;
    /// The name text of a name block, "" when the block is too short to hold a name.
    virtual std::string GetNameText(const CMidiBuffer &message) const = 0;

  private:
    enum class EndStage
    {
        None,
        HideWindow, ///< a final message is on show
        Release     ///< the window is hidden; waiting before the panels listen again
    };

    void Next();
    void StoreName(const std::string &text);
    /// Stops reading at once; the window hides after showMs (at once for 0), the rest follows.
    void Finish(int showMs);
    void AdvanceEnd();
    int ItemCount() const;

    IDumpReaderHost &m_host;       // not owned
    ITimerService &m_timers;       // not owned
    IProgressWindow &m_progress;   // not owned
    BankVector *m_banks = nullptr; // not owned
    std::vector<Patch> m_patchList;
    Patch m_current;
    int m_count = 0;
    int m_items = 0;
    /// Bank index and program of the current item in bank mode.
    std::size_t m_bankIndex = 0;
    bool m_running = false;
    EndStage m_endStage = EndStage::None;
};

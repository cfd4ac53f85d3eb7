#pragma once

#include "midi/CSendQueue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class CMotifES;
class MidiBufferVector;

/// How a whole performance that was asked for arrived.
enum class ReceiveStatus
{
    Complete = 0,       ///< every block of the list once, in order, each intact
    NothingArrived = 1, ///< no block at all
    Incomplete = 2,     ///< blocks missing, extra or out of order (a truncated or missing footer)
    Damaged = 3,        ///< all blocks there, one with a wrong byte count or checksum
};

/// The finding of CPerformanceTransfer::CheckReceived.
struct ReceiveCheck
{
    ReceiveStatus status = ReceiveStatus::NothingArrived;
    std::size_t blocks = 0;   ///< blocks captured
    std::size_t expected = 0; ///< blocks of the capture list
    int damagedAddress = -1;  ///< with Damaged: the address of the first damaged block
    /// With Incomplete: the address of the first block that arrived a second time (a sender
    /// repeating itself), -1 for none.
    int repeatedAddress = -1;
};

/// The per-message pacing of a store into a memory location.
enum class StorePacing
{
    /// The editor's store: header and blocks back to back, the footer followed by the interval.
    Burst = 0,
    /// A stored file: every message followed by the interval, then the write to flash (11 00 00)
    /// followed by the interval.
    PacedWithFlash = 1,
};

/// Whole-performance transfers between a Motif ES and the program, shared by the editor and the
/// command-line tool: receiving a whole performance (the capture list of its header, blocks and
/// footer, finished by the footer), storing a performance into a memory location, and sending a
/// file paced through the device's send queue. Nothing here waits: the caller runs its own UI
/// thread (event loop or pump) until FooterArrived or the queue has drained.
///
/// Works on the device it is given (not owned), on the UI thread.
class CPerformanceTransfer
{
  public:
    using DoneCallback = CSendQueue::DoneCallback;
    /// Called once per message of a send or store, after it went out and its pause passed;
    /// sent = false when the port did not take it.
    using MessageCallback = std::function<void(bool sent)>;

    /// The empty block that makes the instrument write its memory to flash.
    static constexpr int kWriteToFlashAddress = 0x110000;

    explicit CPerformanceTransfer(CMotifES &device) : m_device(device) {}

    // Receiving ---------------------------------------------------------------------------------

    /// Sets the device's capture vector to the whole-performance list of memory location (the
    /// edit buffer 4F 00 or a user performance 40 nn: header 0E hh ll and footer 0F hh ll), then
    /// queues the bulk dump request. False when the request could not be queued.
    bool RequestPerformance(int location);
    /// Blocks captured so far.
    std::size_t BlocksArrived() const;
    /// True once the last block of the list (the footer) has been captured: the receive is over.
    bool FooterArrived() const;
    /// What arrived, checked against the list.
    ReceiveCheck CheckReceived() const;
    /// The captured messages as the instrument sent them, header to footer.
    std::vector<std::uint8_t> ReceivedBytes() const;

    // Storing -----------------------------------------------------------------------------------

    /// Cuts a file into its messages; true when they are a performance dump: an empty bulk header,
    /// blocks and an empty bulk footer, at least two messages. Needs no open port.
    bool ReadPerformanceDump(std::span<const std::uint8_t> file, MidiBufferVector &dump) const;
    /// Writes dump (header, blocks, footer) into memory location: the header and footer are
    /// re-addressed to the location (checksums repaired), the blocks keep their addresses; pacing
    /// as StorePacing says. Nothing is sent unless CheckPerformanceDump finds the dump whole; once
    /// sending, the first message the port does not take ends the store: nothing after it goes
    /// out (no footer, no write to flash), the rest report false. onMessage hears every message
    /// (the write to flash excluded), done the last entry. Returns the number of messages queued,
    /// 0 when nothing was (a closed output or a dump at fault; done then gets false).
    int Store(MidiBufferVector &dump, int location, StorePacing pacing,
              MessageCallback onMessage = {}, DoneCallback done = {});
    /// Store for captured blocks without header and footer: frames them with a bulk header and
    /// footer of location (the editor's store).
    int StoreBlocks(const MidiBufferVector &blocks, int location, StorePacing pacing,
                    DoneCallback done = {});

    // Sending a file ----------------------------------------------------------------------------

    /// Cuts a .syx or .prf file into messages (parameter changes and bulk blocks kept) and queues
    /// each followed by intervalMs. onMessage hears each; after the first message the port does
    /// not take, the rest are dropped and report false. Returns the number of messages.
    int SendFile(std::span<const std::uint8_t> file, int intervalMs,
                 MessageCallback onMessage = {});

  private:
    CMotifES &m_device; // not owned
};

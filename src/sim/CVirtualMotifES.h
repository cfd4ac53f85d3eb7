#pragma once

#include "sim/SimMemory.h"
#include "sim/SimSysex.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Which member of the family the virtual instrument claims to be in its identity reply.
enum class SimModel
{
    ES6 = 0x69,
    ES7 = 0x6A,
    ES8 = 0x6B,
};

/// How long replies take to arrive.
enum class SimTiming
{
    Instant = 0, ///< every reply at once (delay 0)
    Usb = 1,     ///< about 1 ms per message
    Din = 2,     ///< 1 ms processing, then 320 µs per byte on a 31,250 baud wire
};

/// Instrument modes as the mode parameter 0A 00 01 numbers them.
enum class SimMode
{
    Voice = 0,
    Performance = 1,
    Pattern = 2,
    Song = 3,
    Master = 4,
};

/// "ES6", "ES7", "ES8" (as on the command line); nothing for any other text.
std::optional<SimModel> SimModelFromText(std::string_view text);
/// "instant", "usb", "din"; nothing for any other text.
std::optional<SimTiming> SimTimingFromText(std::string_view text);

/// Faults that tests switch on to see how the editor copes.
struct SimFaults
{
    double dropShare = 0.0;     ///< share 0..1 of reply messages that are lost
    std::uint32_t dropSeed = 1; ///< seed of the loss pattern; equal seeds lose the same replies
    std::int64_t truncateBlock = -1;        ///< bulk block address whose replies lose the back
                                            ///< half of their data (byte count unchanged); -1 none
    std::int64_t corruptChecksumBlock = -1; ///< bulk block address sent with a wrong checksum
    std::uint64_t extraDelayMicros = 0;     ///< added to the delay of every reply
    bool silent = false;           ///< the instrument neither answers nor reacts (cable pulled)
    bool startInVoiceMode = false; ///< the instrument starts in Voice mode instead of Performance
    bool otherModel = false;       ///< the identity reply names another model of the maker
    std::int64_t repeatBlock = -1; ///< bulk block address whose replies are sent twice; -1 none
};

struct SimOptions
{
    SimModel model = SimModel::ES7;
    int deviceNumber = 0; ///< 0..15, the low nibble of the command byte
    SimTiming timing = SimTiming::Instant;
    SimFaults faults;
};

/// One message the instrument sends back, to be delivered `delayMicros` after the message that
/// caused it was received. The delays of one answer grow along the list.
struct SimReply
{
    SimBytes bytes;
    std::uint64_t delayMicros = 0;
};

/// Counters of what the instrument did with the messages it received.
struct SimStatistics
{
    std::uint32_t received = 0;       ///< messages given to Receive
    std::uint32_t answered = 0;       ///< requests that produced an answer
    std::uint32_t ignored = 0;        ///< messages without effect (see GetUnhandled)
    std::uint32_t rejectedBlocks = 0; ///< bulk blocks with a wrong byte count, checksum or size
    std::uint32_t storeCommands = 0;  ///< empty blocks at 11 00 00 (write to flash)
    std::uint32_t droppedReplies = 0; ///< replies lost by the drop fault
};

/// A received message that had no effect, with the reason in plain words.
struct SimUnhandled
{
    SimBytes bytes;
    std::string reason;
};

/// A model of the Motif ES on the far side of a MIDI cable. It takes one complete incoming
/// message at a time and returns the messages the instrument answers with, each with its delivery
/// delay; the caller (a transport) schedules them. No threads, no clock: single-threaded use only.
///
/// Memory: the performance edit buffer, 128 user performances, the voice edit buffer, user voice
/// banks USER1 and USER2, 32 user drum voices, three PLG user banks of 64 voices, 128 Masters,
/// the system block (00 00 00 .. 00 00 31). Preset voices (PRE1-6, GM) are made up when asked for
/// and cannot be overwritten.
///
/// Behaviour:
/// - identity request naming its device number or all devices (7F): identity reply of the chosen
///   model;
/// - parameter change: writes memory when the bytes lie inside one block; 0A 00 00 selects a
///   Master, 0A 00 01 sets the mode (0..4);
/// - parameter request: a parameter change with the current value, as many bytes as
///   SimParameterSize gives, cut at the end of the block;
/// - bulk dump request 0E hh ll: header, the blocks in dump order, footer;
/// - bulk blocks after a header go to the location it names, until the footer; a block without a
///   header goes to the edit buffer (or system block) its address names; blocks with a wrong byte
///   count, checksum or size, or that the location has no room for, are rejected;
/// - the empty block 11 00 00 (write to flash) is counted and otherwise has no effect;
/// - bank select (controllers 0 and 32) and program change on channel 1 load a user performance
///   (bank 63/64) into the performance edit buffer in Performance mode, a voice (USER1, USER2,
///   PRE1-6, GM) into the voice edit buffer in Voice mode;
/// - outside Performance mode the performance edit buffer neither answers nor takes changes;
/// - messages for another device number, unknown addresses or locations get no answer.
class CVirtualMotifES
{
  public:
    explicit CVirtualMotifES(const SimOptions &options = {});
    /// A copy is a second instrument in the same state; copying one is much cheaper than building
    /// the memories of a new one.
    CVirtualMotifES(const CVirtualMotifES &) = default;
    CVirtualMotifES &operator=(const CVirtualMotifES &) = delete;

    /// Handles one complete message (SysEx F0 … F7 or a short message) and returns the answer.
    std::vector<SimReply> Receive(std::span<const std::uint8_t> message);

    /// "Motif ES6", "Motif ES7" or "Motif ES8".
    std::string GetModelName() const;
    const SimOptions &GetOptions() const { return m_options; }
    void SetTiming(SimTiming timing) { m_options.timing = timing; }
    /// Replaces the faults; restarts the loss pattern from its seed. startInVoiceMode only acts
    /// at construction.
    void SetFaults(const SimFaults &faults);

    SimMode GetMode() const { return m_mode; }
    void SetMode(SimMode mode) { m_mode = mode; }
    /// The Master last selected with 0A 00 00 (0..127).
    int GetMasterNumber() const { return m_masterNumber; }

    /// Data of block `blockAddress` of the memory at `location` (0x4F00 the performance edit
    /// buffer, 0x40nn user performance nn, 0x0F00 the voice edit buffer, 0x08nn USER1, …);
    /// nothing when the memory or the block does not exist.
    std::optional<SimBytes> ReadBlock(std::uint32_t location, std::uint32_t blockAddress) const;
    /// Replaces the data of a block; false when the memory or block does not exist, the memory is
    /// read-only or the size differs.
    bool WriteBlock(std::uint32_t location, std::uint32_t blockAddress,
                    std::span<const std::uint8_t> data);
    /// `size` bytes at a parameter address of the edit buffers or the system block, whatever the
    /// mode; nothing when they do not lie inside one block.
    std::optional<SimBytes> ReadParameter(std::uint32_t address, std::size_t size) const;

    const SimStatistics &GetStatistics() const { return m_statistics; }
    /// Received messages that had no effect, oldest first (at most the first 256 are kept).
    const std::vector<SimUnhandled> &GetUnhandled() const { return m_unhandled; }
    void ClearUnhandled() { m_unhandled.clear(); }

    /// The whole state as SysEx: bulk dumps of every memory (header, blocks, footer), the system
    /// block and the Master and mode parameters.
    SimBytes SaveState() const;
    /// Applies the bulk dumps and parameter changes of a SysEx file to the current state, as if
    /// they arrived in Performance mode from any device number: a file written by SaveState
    /// replaces everything, a performance file (header 0E 4F 00, blocks, footer) the edit buffer;
    /// the mode changes only when the file sets it.
    /// Nothing may be answered; on any stray byte, request or rejected message the state stays as
    /// it was and the result is false.
    bool LoadState(std::span<const std::uint8_t> bytes);
    /// SaveState into a file; false when it cannot be written.
    bool SaveStateFile(const std::string &path) const;
    /// LoadState from a file; false when it cannot be read or does not load.
    bool LoadStateFile(const std::string &path);

  private:
    enum class Result
    {
        Done,
        Ignored,
        Rejected,
    };

    Result Handle(std::span<const std::uint8_t> message, std::vector<SimBytes> &answer,
                  std::string &reason, bool anyDevice);
    Result HandleIdentityRequest(std::span<const std::uint8_t> message,
                                 std::vector<SimBytes> &answer, std::string &reason) const;
    Result HandleParameterChange(std::span<const std::uint8_t> message, std::string &reason);
    Result HandleParameterRequest(std::span<const std::uint8_t> message,
                                  std::vector<SimBytes> &answer, std::string &reason) const;
    Result HandleDumpRequest(std::span<const std::uint8_t> message, std::vector<SimBytes> &answer,
                             std::string &reason) const;
    Result HandleBulkBlock(std::span<const std::uint8_t> message, std::string &reason);
    Result HandleShort(std::span<const std::uint8_t> message, std::string &reason);

    /// The memory a parameter or bare bulk block at `address` belongs to (edit buffers), or
    /// nothing; fills `reason` when the address is known but not reachable in the current mode.
    std::optional<std::uint32_t> CurrentLocationOf(std::uint32_t address,
                                                   std::string &reason) const;
    /// The memory at location to write to (its own blocks, never shared), or null.
    SimPatch *FindPatch(std::uint32_t location);
    const SimPatch *FindPatch(std::uint32_t location) const;
    void SetMemory(std::uint32_t location, SimPatch patch);
    /// Bytes at `address` inside the system block or a block of `patch`; nullptr when outside.
    std::uint8_t *Locate(std::uint32_t location, std::uint32_t address, std::size_t size);
    const std::uint8_t *Locate(std::uint32_t location, std::uint32_t address,
                               std::size_t size) const;
    /// Bytes from `address` to the end of the block that holds it; 0 when no block holds it.
    std::size_t RoomAt(std::uint32_t location, std::uint32_t address) const;
    /// The patch held at `location`, or a made-up preset voice.
    std::optional<SimPatch> PatchForDump(std::uint32_t location) const;
    std::vector<SimReply> Deliver(std::vector<SimBytes> answer);
    void Note(std::span<const std::uint8_t> message, std::string reason);
    void Reset();

    SimOptions m_options;
    SimMode m_mode = SimMode::Performance;
    int m_masterNumber = 0;
    int m_bankMsb = 63; // bank select as last received on channel 1
    int m_bankLsb = 64;
    std::optional<std::uint32_t> m_openDump; // location named by the last bulk header
    SimBytes m_system;
    // location -> blocks; copies of the instrument and copied memories share blocks until written
    std::map<std::uint32_t, std::shared_ptr<SimPatch>> m_memories;
    SimStatistics m_statistics;
    std::vector<SimUnhandled> m_unhandled;
    std::mt19937 m_dropRandom;
};

/*
 * Plays the far end of a MIDI cable in memory: one complete message goes in, state may change, and
 * the answers come back with delivery delays. Receive passes the message to Handle, which picks a
 * handler by status and command byte; the handlers change the memories or queue raw answers, and
 * Deliver then adds faults and timing. Patches sit in a map from location to shared blocks, copied
 * when written while shared. Bulk data depends on order, since an open header decides where later
 * blocks go. LoadState feeds a saved stream through the same Handle and puts the old state back if
 * a message fails.
 */
#include "sim/CVirtualMotifES.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <utility>

namespace {

// Where the system block lives among the memories; not a real memory location.
constexpr std::uint32_t kSystemLocation = 0x10000;

// Neither this address nor the mode address has a block behind it, so the parameter handlers must
// test for both before they look up a memory.
constexpr std::uint32_t kMasterSelectAddress = 0x0A0000;
constexpr std::uint32_t kModeAddress = 0x0A0001;
constexpr std::uint32_t kStoreCommandAddress = 0x110000;
/// The device byte of a universal message meant for every device.
constexpr std::uint8_t kAllDevices = 0x7F;
// The high address byte that opens a dump; the low 16 bits beside it carry the location, so 0E 4F
// 00 opens location 4F00.
constexpr std::uint8_t kBulkHeaderHigh = 0x0E;
constexpr std::uint8_t kBulkFooterHigh = 0x0F;
// Bounds the list of unhandled messages; the counters in m_statistics go on counting after it is
// full.
constexpr std::size_t kMaxUnhandled = 256;

constexpr std::uint64_t kUsbMessageMicros = 1000;
constexpr std::uint64_t kDinProcessingMicros = 1000;
constexpr std::uint64_t kDinByteMicros = 320; // 10 bits at 31,250 baud

// Upper-case hex with leading zeros, at least `digits` wide: Hex(0x0A0001, 6) gives "0A0001". A
// 32-bit value needs at most 8 digits, so the buffer holds it for the widths of 4 and 6 used here.
std::string Hex(std::uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// The format must take exactly one int. Text beyond 31 characters is cut by snprintf rather than
// overrunning the buffer.
std::string PaddedName(const char *format, int number)
{
    char text[32];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

/// A few user performances and USER1 voices carry names of their own, so that reading them shows
/// real text; the others are numbered ("Perf 001").
constexpr const char *kOwnPerformanceNames[] = {nullptr, "Warm Pad", "Grand Pno", "Brass Hits",
                                                "Str Ensmbl"};
// Index 0 is null, so the first voice stays numbered: n = 0 gives "User1 V001", n = 1 gives "Fat
// Bass", and n = 4 lies past the end and gives "User1 V005".
constexpr const char *kOwnVoiceNames[] = {nullptr, "Fat Bass", "Bell Pad", "Lead Saw"};

/// The name of user patch n (0-based) of a bank: its own name when it has one, else format.
std::string UserName(const char *format, int n, std::span<const char *const> ownNames)
{
    const auto index = static_cast<std::size_t>(n);
    // The size test must come first, because n runs to 127 while the name tables hold just a few
    // entries.
    if (index < ownNames.size() && ownNames[index] != nullptr) {
        return ownNames[index];
    }
    return PaddedName(format, n + 1);
}

const char *ModeName(SimMode mode)
{
    switch (mode) {
    case SimMode::Voice:
        return "Voice";
    case SimMode::Performance:
        return "Performance";
    case SimMode::Pattern:
        return "Pattern";
    case SimMode::Song:
        return "Song";
    case SimMode::Master:
        return "Master";
    }
    // Reached only when the value is none of the enumerators.
    return "unknown";
}

// True when no byte has its top bit set, which includes an empty span. Handle relies on this to
// find status bytes inside a System Exclusive message.
bool AllDataBytes(std::span<const std::uint8_t> bytes)
{
    for (std::uint8_t b : bytes) {
        if (b > 0x7F) {
            return false;
        }
    }
    return true;
}

/// A preset voice (PRE1 .. PRE6, GM) the model has no stored data for: made up from its number.
SimPatch PresetVoice(std::uint32_t location)
{
    // The high byte is the bank and the low seven bits the program: 0x0203 is bank 2, program 3,
    // and becomes "PRE3 V004".
    const int bank = static_cast<int>(location >> 8);
    const int program = static_cast<int>(location & 0x7F);
    const std::string name =
        bank == 6 ? PaddedName("GM V%03d", program + 1)
                  : PaddedName("PRE%d", bank + 1) + PaddedName(" V%03d", program + 1);
    // The number starts at 1000, above the 0 to 255 that Reset hands to the USER1 and USER2
    // voices. For 0x0203 it is 1000 + 2 * 128 + 3 = 1259.
    return SimNamedVoice(SimMemoryKind::Voice, name, 1000 + bank * 128 + program);
}

} // namespace

// The match is exact and case-sensitive, so "es7" gives nothing.
std::optional<SimModel> SimModelFromText(std::string_view text)
{
    if (text == "ES6") {
        return SimModel::ES6;
    }
    if (text == "ES7") {
        return SimModel::ES7;
    }
    if (text == "ES8") {
        return SimModel::ES8;
    }
    return std::nullopt;
}

std::optional<SimTiming> SimTimingFromText(std::string_view text)
{
    if (text == "instant") {
        return SimTiming::Instant;
    }
    if (text == "usb") {
        return SimTiming::Usb;
    }
    if (text == "din") {
        return SimTiming::Din;
    }
    return std::nullopt;
}

// The options must be in place before Reset runs, because the starting mode comes from the faults.
CVirtualMotifES::CVirtualMotifES(const SimOptions &options) : m_options(options)
{
    // Handle compares this number with a nibble, so a larger one could not match; 17 becomes 1.
    m_options.deviceNumber &= 0x0F;
    m_dropRandom.seed(m_options.faults.dropSeed);
    Reset();
}

// Builds the mode, bank select, system block and memories afresh. The counters, the unhandled list
// and the loss generator are left alone. HandleBulkBlock and HandleShort count on the user
// memories filled here being present.
void CVirtualMotifES::Reset()
{
    m_mode = m_options.faults.startInVoiceMode ? SimMode::Voice : SimMode::Performance;
    m_masterNumber = 0;
    // 63 and 64 form bank key 0x3F40, the performance bank, so a program change works in
    // Performance mode without a bank select before it. In Voice mode the same key names no voice
    // bank, and a bank select has to come first.
    m_bankMsb = 63;
    m_bankLsb = 64;
    m_openDump.reset();
    m_system = SimInitialSystem();
    m_memories.clear();
    SetMemory(kSimPerformanceEditBuffer, SimInitialPerformance());
    SetMemory(kSimVoiceEditBuffer, SimNamedVoice(SimMemoryKind::Voice, "Init Voice", 0));
    for (int n = 0; n < 128; ++n) {
        const auto un = static_cast<std::uint32_t>(n);
        // The second argument cycles through 1 to 16 as n rises: n = 15 gives 16 and n = 16 gives
        // 1 again.
        SetMemory(
            kSimUserPerformanceBase + un,
            SimNamedPerformance(UserName("Perf %03d", n, kOwnPerformanceNames), n % 16 + 1, n));
        SetMemory(
            kSimUser1VoiceBase + un,
            SimNamedVoice(SimMemoryKind::Voice, UserName("User1 V%03d", n, kOwnVoiceNames), n));
        // The numbers go on from 128, so they do not overlap the 0 to 127 used for USER1.
        SetMemory(kSimUser2VoiceBase + un,
                  SimNamedVoice(SimMemoryKind::Voice, PaddedName("User2 V%03d", n + 1), 128 + n));
        SetMemory(kSimMasterBase + un,
                  SimNamedVoice(SimMemoryKind::Master, PaddedName("Master %03d", n + 1), n));
    }
    for (int n = 0; n < kSimUserDrumCount; ++n) {
        SetMemory(kSimUserDrumBase + static_cast<std::uint32_t>(n),
                  SimNamedVoice(SimMemoryKind::DrumVoice, PaddedName("UserDrum%02d", n + 1), n));
    }
    // Each slot has its own page of 0x100 locations. Slot 1 with n = 5 lands at the base plus
    // 0x105, is called "PLG2 V006" and gets number 1 * 64 + 5 = 69.
    for (int slot = 0; slot < 3; ++slot) {
        for (int n = 0; n < kSimPlgVoiceCount; ++n) {
            const std::string name = PaddedName("PLG%d", slot + 1) + PaddedName(" V%03d", n + 1);
            SetMemory(kSimPlgUserBase + static_cast<std::uint32_t>(slot) * 0x100 +
                          static_cast<std::uint32_t>(n),
                      SimNamedVoice(SimMemoryKind::PlgVoice, name, slot * 64 + n));
        }
    }
}

std::string CVirtualMotifES::GetModelName() const
{
    switch (m_options.model) {
    case SimModel::ES6:
        return "Motif ES6";
    case SimModel::ES7:
        return "Motif ES7";
    case SimModel::ES8:
        return "Motif ES8";
    }
    return "Motif ES";
}

void CVirtualMotifES::SetFaults(const SimFaults &faults)
{
    m_options.faults = faults;
    m_dropRandom.seed(faults.dropSeed);
}

// Counts the message, lets Handle act on it and records why it had no effect, if so. A message
// that is done without an answer, such as a parameter change, adds only to the received count.
std::vector<SimReply> CVirtualMotifES::Receive(std::span<const std::uint8_t> message)
{
    ++m_statistics.received;
    // Tested before Handle, so a silent instrument changes no memory, mode or bank select either.
    if (m_options.faults.silent) {
        ++m_statistics.ignored;
        Note(message, "instrument silent");
        return {};
    }
    std::vector<SimBytes> answer;
    std::string reason;
    switch (Handle(message, answer, reason, false)) {
    case Result::Done:
        break;
    case Result::Ignored:
        ++m_statistics.ignored;
        Note(message, reason);
        break;
    case Result::Rejected:
        ++m_statistics.rejectedBlocks;
        Note(message, reason);
        break;
    }
    if (answer.empty()) {
        return {};
    }
    // Counts the request once, however many messages the answer has and even if the drop fault
    // then loses them all.
    ++m_statistics.answered;
    return Deliver(std::move(answer));
}

// Copies the bytes, since the span belongs to the caller. Once the list is full the newest
// messages are the ones left out, until ClearUnhandled makes room.
void CVirtualMotifES::Note(std::span<const std::uint8_t> message, std::string reason)
{
    if (m_unhandled.size() < kMaxUnhandled) {
        m_unhandled.push_back(
            SimUnhandled{SimBytes(message.begin(), message.end()), std::move(reason)});
    }
}

// Checks the framing and addressee, then dispatches. It fills `answer` with undelayed messages and
// `reason` with the cause of a failure, but leaves noting and most counting to Receive, so that
// LoadState can use it without filling the unhandled list.
CVirtualMotifES::Result CVirtualMotifES::Handle(std::span<const std::uint8_t> message,
                                                std::vector<SimBytes> &answer, std::string &reason,
                                                bool anyDevice)
{
    if (message.empty()) {
        reason = "empty message";
        return Result::Ignored;
    }
    if (message[0] != 0xF0) {
        return HandleShort(message, reason);
    }
    // The length test comes first so that the subspan cannot underflow. Past this point the bytes
    // between F0 and F7 are known to be 0 to 7F, and the handlers build addresses and counts from
    // them without masking.
    if (message.size() < 4 || message.back() != 0xF7 ||
        !AllDataBytes(message.subspan(1, message.size() - 2))) {
        reason = "malformed System Exclusive message";
        return Result::Ignored;
    }
    // Must come before the device test below: here byte 2 is a whole device byte, where 7F means
    // all, and not a command and device nibble.
    if (message[1] == 0x7E) {
        return HandleIdentityRequest(message, answer, reason);
    }
    // F0 43 cn 7F 00 …   c = command, n = device number
    if (message[1] != kSimYamahaId || message.size() < 6 || message[3] != 0x7F ||
        message[4] != 0x00) {
        reason = "not a Motif ES message";
        return Result::Ignored;
    }
    const int device = message[2] & 0x0F;
    // LoadState passes anyDevice, so a state saved under one device number loads into an
    // instrument that has another.
    if (!anyDevice && device != m_options.deviceNumber) {
        reason = "device number " + std::to_string(device);
        return Result::Ignored;
    }
    // Byte 2 is at most 7F by now, so the default case gets commands 4 to 7.
    switch (message[2] >> 4) {
    case 0x0:
        return HandleBulkBlock(message, reason);
    case 0x1:
        return HandleParameterChange(message, reason);
    case 0x2:
        return HandleDumpRequest(message, answer, reason);
    case 0x3:
        return HandleParameterRequest(message, answer, reason);
    default:
        reason = "unknown command";
        return Result::Ignored;
    }
}

CVirtualMotifES::Result
CVirtualMotifES::HandleIdentityRequest(std::span<const std::uint8_t> message,
                                       std::vector<SimBytes> &answer, std::string &reason) const
{
    // F0 7E dd 06 01 F7   identity request; answered only when dd names this instrument's device
    // number or all devices (7F), so of the editor's two requests, to 00 and to 10, one is answered
    if (message.size() != 6 || message[3] != 0x06 || message[4] != 0x01) {
        reason = "universal message other than an identity request";
        return Result::Ignored;
    }
    if (message[2] != m_options.deviceNumber && message[2] != kAllDevices) {
        // Meant for another device: no answer, and no mistake of the sender either (the editor
        // looks for the instrument under two numbers), so it is not listed as unhandled.
        return Result::Done;
    }
    // F0 7E 7F 06 02 43 00 41 mm 05 00 00 00 7F F7   mm = 69 ES6, 6A ES7, 6B ES8
    // With the other-model fault the member code is one no Motif ES uses (40).
    const auto member =
        static_cast<std::uint8_t>(m_options.faults.otherModel ? 0x40 : int(m_options.model));
    answer.push_back(SimBytes{0xF0, 0x7E, 0x7F, 0x06, 0x02, kSimYamahaId, 0x00, 0x41, member, 0x05,
                              0x00, 0x00, 0x00, 0x7F, 0xF7});
    return Result::Done;
}

// Picks the memory from the address alone and does not check that a block lies there; callers find
// that out with Locate, RoomAt or SimFindLayout. On failure the reason is already filled in, so
// callers return at once.
std::optional<std::uint32_t> CVirtualMotifES::CurrentLocationOf(std::uint32_t address,
                                                                std::string &reason) const
{
    const std::uint32_t high = address >> 16;
    if (address < kSimSystemAddress + kSimSystemSize) {
        return kSystemLocation;
    }
    if (high == 0x30 || high == 0x31 || high == 0x34) {
        if (m_mode != SimMode::Performance) {
            reason =
                std::string("performance edit buffer unavailable in ") + ModeName(m_mode) + " mode";
            return std::nullopt;
        }
        return kSimPerformanceEditBuffer;
    }
    // The voice edit buffer is reachable in every mode, unlike the performance edit buffer above.
    if (high == 0x40) {
        return kSimVoiceEditBuffer;
    }
    reason = "unknown address " + Hex(address, 6);
    return std::nullopt;
}

// The caller is assumed to write, so the blocks are separated even if it then changes nothing.
// Reading code should go through the const overload, which makes no copy.
SimPatch *CVirtualMotifES::FindPatch(std::uint32_t location)
{
    const auto it = m_memories.find(location);
    if (it == m_memories.end()) {
        return nullptr;
    }
    // Written here: a memory shared with a copy of the instrument (or another location) gets
    // blocks of its own first.
    if (it->second.use_count() > 1) {
        // Only this map entry moves to the new copy; the other holders keep the old blocks
        // unchanged. The state that LoadState sets aside for its rollback depends on this.
        it->second = std::make_shared<SimPatch>(*it->second);
    }
    return it->second.get();
}

const SimPatch *CVirtualMotifES::FindPatch(std::uint32_t location) const
{
    const auto it = m_memories.find(location);
    return it == m_memories.end() ? nullptr : it->second.get();
}

void CVirtualMotifES::SetMemory(std::uint32_t location, SimPatch patch)
{
    // Replaces the pointer and not the blocks behind it, so whoever shared the former patch still
    // sees the old data.
    m_memories[location] = std::make_shared<SimPatch>(std::move(patch));
}

// Lets a request be cut to what the block still holds. For a block of 10 bytes at 0x400000,
// address 0x400003 leaves 7, and 0x40000A is already outside and gives 0.
std::size_t CVirtualMotifES::RoomAt(std::uint32_t location, std::uint32_t address) const
{
    if (location == kSystemLocation) {
        return address < kSimSystemSize ? kSimSystemSize - address : 0;
    }
    const SimPatch *patch = FindPatch(location);
    if (patch == nullptr) {
        return 0;
    }
    for (const SimBlock &block : *patch) {
        if (address >= block.address && address < block.address + block.data.size()) {
            return block.address + block.data.size() - address;
        }
    }
    return 0;
}

const std::uint8_t *CVirtualMotifES::Locate(std::uint32_t location, std::uint32_t address,
                                            std::size_t size) const
{
    // The whole range has to fit in one block, because each block keeps its bytes in a separate
    // vector and a pointer cannot run on into the next.
    if (size == 0 || RoomAt(location, address) < size) {
        return nullptr;
    }
    if (location == kSystemLocation) {
        // The system block starts at address 0, so the address serves as the index.
        return &m_system[address];
    }
    // FindPatch cannot return null here: RoomAt gave a size above 0, which needs an existing
    // patch.
    for (const SimBlock &block : *FindPatch(location)) {
        if (address >= block.address && address < block.address + block.data.size()) {
            return &block.data[address - block.address];
        }
    }
    return nullptr;
}

std::uint8_t *CVirtualMotifES::Locate(std::uint32_t location, std::uint32_t address,
                                      std::size_t size)
{
    // The bytes are about to be written: the memory gets blocks of its own first.
    if (location != kSystemLocation) {
        (void)FindPatch(location);
    }
    // as_const selects the const overload; without it this method would call itself forever.
    // Casting the const away is valid because this object is not const here. The pointer is taken
    // after the separation above, since one taken earlier could point into the shared blocks.
    return const_cast<std::uint8_t *>(std::as_const(*this).Locate(location, address, size));
}

// Writes all the data bytes or none: the target range is checked as a whole before the copy.
CVirtualMotifES::Result
CVirtualMotifES::HandleParameterChange(std::span<const std::uint8_t> message, std::string &reason)
{
    // F0 43 1n 7F 00 ah am al data… F7
    if (message.size() < 10) {
        reason = "parameter change without data";
        return Result::Ignored;
    }
    const std::uint32_t address = SimAddress(message[5], message[6], message[7]);
    // Nine bytes are not data: eight before it and the closing F7. The shortest message accepted,
    // 10 bytes, thus carries one.
    const auto data = message.subspan(kSimParameterDataIndex, message.size() - 9);
    if (address == kMasterSelectAddress || address == kModeAddress) {
        // The limit of 4 keeps the cast to SimMode within its enumerators. A Master number may be
        // any data byte, 0 to 127.
        if (data.size() != 1 || (address == kModeAddress && data[0] > 4)) {
            reason = "bad value for " + Hex(address, 6);
            return Result::Ignored;
        }
        if (address == kMasterSelectAddress) {
            m_masterNumber = data[0];
        } else {
            m_mode = static_cast<SimMode>(data[0]);
        }
        return Result::Done;
    }
    const auto location = CurrentLocationOf(address, reason);
    if (!location) {
        return Result::Ignored;
    }
    std::uint8_t *target = Locate(*location, address, data.size());
    if (target == nullptr) {
        reason = "parameter change outside any block at " + Hex(address, 6);
        return Result::Ignored;
    }
    std::copy(data.begin(), data.end(), target);
    return Result::Done;
}

// Answers in the form of a parameter change, so the reply could be sent back to set the same
// value.
CVirtualMotifES::Result
CVirtualMotifES::HandleParameterRequest(std::span<const std::uint8_t> message,
                                        std::vector<SimBytes> &answer, std::string &reason) const
{
    // F0 43 3n 7F 00 ah am al F7
    if (message.size() != 9) {
        reason = "malformed parameter request";
        return Result::Ignored;
    }
    const std::uint32_t address = SimAddress(message[5], message[6], message[7]);
    if (address == kMasterSelectAddress || address == kModeAddress) {
        const std::uint8_t value = address == kModeAddress
                                       ? static_cast<std::uint8_t>(m_mode)
                                       : static_cast<std::uint8_t>(m_masterNumber);
        answer.push_back(SimParameterChange(m_options.deviceNumber, address, {&value, 1}));
        return Result::Done;
    }
    const auto location = CurrentLocationOf(address, reason);
    if (!location) {
        return Result::Ignored;
    }
    const std::size_t room = RoomAt(*location, address);
    if (room == 0) {
        reason = "parameter request outside any block at " + Hex(address, 6);
        return Result::Ignored;
    }
    // With the size capped at the room left, Locate cannot fail for running past the end of the
    // block.
    const std::size_t size = std::min(SimParameterSize(address), room);
    const std::uint8_t *value = Locate(*location, address, size);
    answer.push_back(SimParameterChange(m_options.deviceNumber, address, {value, size}));
    return Result::Done;
}

// Stored memories win; a voice location in banks 0 to 6 that holds none gets a made-up preset, so
// 0x0605 yields "GM V006". The result is a copy, which the caller may keep while the memories
// change.
std::optional<SimPatch> CVirtualMotifES::PatchForDump(std::uint32_t location) const
{
    if (const SimPatch *patch = FindPatch(location)) {
        return *patch;
    }
    if (SimKindOfLocation(location) == SimMemoryKind::Voice && (location >> 8) <= 0x06) {
        return PresetVoice(location);
    }
    return std::nullopt;
}

CVirtualMotifES::Result CVirtualMotifES::HandleDumpRequest(std::span<const std::uint8_t> message,
                                                           std::vector<SimBytes> &answer,
                                                           std::string &reason) const
{
    // F0 43 2n 7F 00 0E hh ll F7   dump request for memory location hh ll
    if (message.size() != 9 || message[5] != kBulkHeaderHigh) {
        reason = "malformed bulk dump request";
        return Result::Ignored;
    }
    // Both bytes are at most 7F, so the result stays below 0x8000 and cannot equal
    // kSystemLocation.
    const std::uint32_t location = (std::uint32_t{message[6]} << 8) | message[7];
    if (location == kSimPerformanceEditBuffer && m_mode != SimMode::Performance) {
        reason =
            std::string("performance edit buffer unavailable in ") + ModeName(m_mode) + " mode";
        return Result::Ignored;
    }
    const std::optional<SimPatch> patch = PatchForDump(location);
    if (!patch) {
        reason = "no memory at location " + Hex(location, 4);
        return Result::Ignored;
    }
    const SimMemoryKind kind = SimKindOfLocation(location);
    answer.push_back(SimBulkBlock(m_options.deviceNumber, 0x0E0000 | location, {}));
    for (const SimBlock &block : *patch) {
        // A block whose layout is not marked inDump is left out of the answer, whereas SaveState
        // writes every block.
        const auto layout = SimFindLayout(kind, block.address);
        if (layout && layout->inDump) {
            answer.push_back(SimBulkBlock(m_options.deviceNumber, block.address, block.data));
        }
    }
    answer.push_back(SimBulkBlock(m_options.deviceNumber, 0x0F0000 | location, {}));
    return Result::Done;
}

// Checks the count and checksum first, then treats empty blocks as framing or commands, and last
// finds the memory for real data. Damaged blocks are rejected before they can open, close or
// change anything.
CVirtualMotifES::Result CVirtualMotifES::HandleBulkBlock(std::span<const std::uint8_t> message,
                                                         std::string &reason)
{
    // F0 43 0n 7F 00 bh bl ah am al data… cs F7
    if (message.size() < 12) {
        reason = "bulk block too short";
        return Result::Rejected;
    }
    // The count comes as two 7-bit halves: 01 10 means 1 * 128 + 16 = 144 bytes.
    const std::size_t count = (std::size_t{message[5]} << 7) | message[6];
    // Twelve bytes surround the data: ten before it, then the checksum and F7.
    const std::size_t dataLength = message.size() - 12;
    const std::uint32_t address = SimAddress(message[7], message[8], message[9]);
    if (count != dataLength) {
        reason = "byte count " + std::to_string(count) + " but " + std::to_string(dataLength) +
                 " data bytes at " + Hex(address, 6);
        return Result::Rejected;
    }
    if (SimChecksum(message, kSimBulkChecksumStart) != message[message.size() - 2]) {
        reason = "bad checksum in block " + Hex(address, 6);
        return Result::Rejected;
    }
    if (dataLength == 0) {
        const std::uint32_t location = address & 0xFFFF;
        if (message[7] == kBulkHeaderHigh) {
            // Closed before the new location is judged. Otherwise blocks after an unknown header
            // would still go to the memory of the previous dump.
            m_openDump.reset();
            if (SimKindOfLocation(location) == SimMemoryKind::None) {
                reason = "bulk header for unknown location " + Hex(location, 4);
                return Result::Ignored;
            }
            // A read-only location is accepted here too; its data blocks are then ignored one by
            // one below.
            m_openDump = location;
            return Result::Done;
        }
        if (message[7] == kBulkFooterHigh) {
            const bool matches = m_openDump && *m_openDump == location;
            // The dump is closed even when the footer names another location, so later blocks go
            // by their own address again.
            m_openDump.reset();
            if (!matches) {
                reason = "bulk footer without its header";
                return Result::Ignored;
            }
            return Result::Done;
        }
        if (address == kStoreCommandAddress) {
            ++m_statistics.storeCommands;
            return Result::Done;
        }
        reason = "empty block at " + Hex(address, 6);
        return Result::Ignored;
    }

    std::uint32_t location = 0;
    if (m_openDump) {
        location = *m_openDump;
        // An open header overrides the block's own address as the choice of memory, so the write
        // protection has to be tested for each block.
        if (!SimIsWritableLocation(location)) {
            reason = "location " + Hex(location, 4) + " is read-only";
            return Result::Ignored;
        }
        // Tested per block and not just at the header, because the mode can change between the
        // two.
        if (location == kSimPerformanceEditBuffer && m_mode != SimMode::Performance) {
            reason =
                std::string("performance edit buffer unavailable in ") + ModeName(m_mode) + " mode";
            return Result::Ignored;
        }
    } else {
        const auto current = CurrentLocationOf(address, reason);
        if (!current) {
            return Result::Ignored;
        }
        location = *current;
    }

    // Only a block without an open header gets here, since a header's location has 16 bits and
    // kSystemLocation needs 17. The system block is replaced whole or not at all.
    if (location == kSystemLocation) {
        if (address != kSimSystemAddress || dataLength != kSimSystemSize) {
            reason =
                "system block " + Hex(address, 6) + " of " + std::to_string(dataLength) + " bytes";
            return Result::Rejected;
        }
        m_system.assign(message.begin() + kSimBulkDataIndex, message.end() - 2);
        return Result::Done;
    }
    const auto layout = SimFindLayout(SimKindOfLocation(location), address);
    if (!layout) {
        reason = "no block " + Hex(address, 6) + " in location " + Hex(location, 4);
        return Result::Rejected;
    }
    // The size must match exactly, so a block keeps its length for good and the ranges worked out
    // by RoomAt stay valid.
    if (layout->size != dataLength) {
        reason = "block " + Hex(address, 6) + " has " + std::to_string(dataLength) +
                 " bytes, expected " + std::to_string(layout->size);
        return Result::Rejected;
    }
    // Uses the writing overload, so shared blocks are separated first. The pointer is used
    // untested: every location that SimIsWritableLocation accepts must have been given a memory by
    // Reset.
    for (SimBlock &block : *FindPatch(location)) {
        if (block.address == address) {
            block.data.assign(message.begin() + kSimBulkDataIndex, message.end() - 2);
        }
    }
    return Result::Done;
}

CVirtualMotifES::Result CVirtualMotifES::HandleShort(std::span<const std::uint8_t> message,
                                                     std::string &reason)
{
    const std::uint8_t status = message[0];
    if (status < 0x80) {
        reason = "data byte without status";
        return Result::Ignored;
    }
    const int channel = status & 0x0F;
    // Bank select only stores its two halves; nothing is loaded until a program change. Other
    // controllers on this channel pass through without effect.
    if ((status & 0xF0) == 0xB0 && message.size() == 3 && channel == 0) {
        if (message[1] == 0) {
            m_bankMsb = message[2] & 0x7F;
        } else if (message[1] == 32) {
            m_bankLsb = message[2] & 0x7F;
        }
        return Result::Done;
    }
    if ((status & 0xF0) != 0xC0 || channel != 0) {
        return Result::Done; // played notes and controllers change no memory
    }
    if (message.size() != 2) {
        reason = "malformed program change";
        return Result::Ignored;
    }
    const std::uint32_t program = message[1] & 0x7F;
    // Puts the two halves side by side in hex: 63 and 8 give 0x3F08.
    const int bankKey = m_bankMsb * 256 + m_bankLsb;
    if (m_mode == SimMode::Performance) {
        if (bankKey != 0x3F40) {
            reason = "no performance bank " + Hex(static_cast<std::uint32_t>(bankKey), 4);
            return Result::Ignored;
        }
        // The edit buffer shares the stored blocks until either side is written.
        m_memories[kSimPerformanceEditBuffer] = m_memories[kSimUserPerformanceBase + program];
        return Result::Done;
    }
    if (m_mode == SimMode::Voice) {
        std::uint32_t location = 0;
        if (bankKey == 0x3F08 || bankKey == 0x3F09) {
            // The low digit of the key is the bank number: 0x3F08 with program 5 gives location
            // 0x0805.
            location = static_cast<std::uint32_t>(bankKey & 0x0F) * 0x100 + program;
        } else if (bankKey >= 0x3F00 && bankKey <= 0x3F05) {
            location = static_cast<std::uint32_t>(bankKey & 0x0F) * 0x100 + program;
        } else if (bankKey == 0x0000) {
            location = 0x0600 + program;
        } else {
            reason = "no voice bank " + Hex(static_cast<std::uint32_t>(bankKey), 4);
            return Result::Ignored;
        }
        // The optional always holds a patch here: banks 0 to 6 can be made up and the USER banks
        // are stored. The whole edit buffer is replaced, so earlier edits in it are lost.
        SetMemory(kSimVoiceEditBuffer, *PatchForDump(location));
        return Result::Done;
    }
    return Result::Done; // pattern, song and Master modes keep their edit buffers
}

// Turns the raw answer into timed replies. `elapsed` runs on from message to message, so the
// delays do not decrease; the extra delay and the DIN processing time are added once per answer,
// not per message.
std::vector<SimReply> CVirtualMotifES::Deliver(std::vector<SimBytes> answer)
{
    const SimFaults &faults = m_options.faults;
    std::vector<SimReply> replies;
    std::uint64_t elapsed = faults.extraDelayMicros;
    if (m_options.timing == SimTiming::Din) {
        elapsed += kDinProcessingMicros;
    }
    for (SimBytes &bytes : answer) {
        // More than 12 bytes means the block carries data, so headers and footers are untouched by
        // the block faults, even if their address is named.
        const bool bulk = bytes.size() > 12 && bytes[1] == kSimYamahaId && (bytes[2] >> 4) == 0;
        if (bulk) {
            // Signed and 64 bits wide so that the fault value -1 compares unequal to every
            // address.
            const std::int64_t address = SimAddress(bytes[7], bytes[8], bytes[9]);
            if (address == faults.corruptChecksumBlock) {
                // Adding 1 modulo 128 always changes the checksum and keeps it a valid data byte:
                // 7F becomes 00.
                bytes[bytes.size() - 2] =
                    static_cast<std::uint8_t>((bytes[bytes.size() - 2] + 1) & 0x7F);
            }
            if (address == faults.truncateBlock) {
                // Keep the header and the front half of the data; count, checksum and F7 stay.
                const std::size_t keep = kSimBulkDataIndex + (bytes.size() - 12) / 2;
                // With 50 data bytes 25 stay; with 5, two stay and three go.
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(keep), bytes.end() - 2);
            }
        }
        if (m_options.timing == SimTiming::Usb) {
            elapsed += kUsbMessageMicros;
        } else if (m_options.timing == SimTiming::Din) {
            // Charged on the length after truncation. A 15-byte identity reply arrives after 1000
            // + 15 * 320 = 5800 microseconds when there is no extra delay.
            elapsed += kDinByteMicros * bytes.size();
        }
        if (faults.dropShare > 0.0) {
            // The raw engine output is the same on every standard library, so a seed gives the
            // same loss pattern everywhere.
            const double draw = static_cast<double>(m_dropRandom()) / 4294967296.0;
            // The draw lies in 0 up to but not including 1, so a share of 1.0 loses every reply. A
            // lost message has already added its time, which leaves the others' delays unchanged,
            // and it is not repeated either.
            if (draw < faults.dropShare) {
                ++m_statistics.droppedReplies;
                continue;
            }
        }
        // Worked out before the bytes are moved away below. Both copies carry the same delay.
        const bool repeat = bulk && SimAddress(bytes[7], bytes[8], bytes[9]) == faults.repeatBlock;
        if (repeat) {
            replies.push_back(SimReply{bytes, elapsed});
        }
        replies.push_back(SimReply{std::move(bytes), elapsed});
    }
    return replies;
}

std::optional<SimBytes> CVirtualMotifES::ReadBlock(std::uint32_t location,
                                                   std::uint32_t blockAddress) const
{
    if (const SimPatch *patch = FindPatch(location)) {
        for (const SimBlock &block : *patch) {
            if (block.address == blockAddress) {
                return block.data;
            }
        }
        // A stored memory without such a block ends the search; presets are tried only for
        // locations that hold nothing.
        return std::nullopt;
    }
    if (const auto preset = PatchForDump(location)) {
        for (const SimBlock &block : *preset) {
            if (block.address == blockAddress) {
                return block.data;
            }
        }
    }
    return std::nullopt;
}

// Works in any mode and needs no header. Presets are refused because they are not in the map,
// where FindPatch looks.
bool CVirtualMotifES::WriteBlock(std::uint32_t location, std::uint32_t blockAddress,
                                 std::span<const std::uint8_t> data)
{
    SimPatch *patch = FindPatch(location);
    if (patch == nullptr) {
        return false;
    }
    for (SimBlock &block : *patch) {
        if (block.address == blockAddress && block.data.size() == data.size()) {
            block.data.assign(data.begin(), data.end());
            return true;
        }
    }
    return false;
}

// Chooses the memory by the same high address bytes as CurrentLocationOf but leaves out the mode
// test, so the performance edit buffer can be read in Voice mode too.
std::optional<SimBytes> CVirtualMotifES::ReadParameter(std::uint32_t address,
                                                       std::size_t size) const
{
    std::uint32_t location = kSimVoiceEditBuffer;
    const std::uint32_t high = address >> 16;
    if (address < kSimSystemSize) {
        location = kSystemLocation;
    } else if (high == 0x30 || high == 0x31 || high == 0x34) {
        location = kSimPerformanceEditBuffer;
    } else if (high != 0x40) {
        return std::nullopt;
    }
    const std::uint8_t *value = Locate(location, address, size);
    if (value == nullptr) {
        return std::nullopt;
    }
    return SimBytes(value, value + size);
}

// Writes messages that Handle accepts, so LoadState needs no parser of its own. Bank select,
// options, counters and an open dump are not written.
SimBytes CVirtualMotifES::SaveState() const
{
    const int device = m_options.deviceNumber;
    SimBytes out;
    const auto append = [&out](const SimBytes &message) {
        out.insert(out.end(), message.begin(), message.end());
    };
    // Sent without a header, because a header has no way to name the system block; on loading, its
    // own address leads it there.
    append(SimBulkBlock(device, kSimSystemAddress, m_system));
    for (const auto &[location, patch] : m_memories) {
        append(SimBulkBlock(device, 0x0E0000 | location, {}));
        for (const SimBlock &block : *patch) {
            append(SimBulkBlock(device, block.address, block.data));
        }
        append(SimBulkBlock(device, 0x0F0000 | location, {}));
    }
    const std::uint8_t master = static_cast<std::uint8_t>(m_masterNumber);
    const std::uint8_t mode = static_cast<std::uint8_t>(m_mode);
    append(SimParameterChange(device, kMasterSelectAddress, {&master, 1}));
    // The mode has to come last. Set earlier, a mode other than Performance would make the
    // performance edit buffer ignore its blocks and the load would fail.
    append(SimParameterChange(device, kModeAddress, {&mode, 1}));
    return out;
}

// Applies the messages directly to the live state and undoes everything if one fails. Failures are
// not added to the unhandled list, as that is done in Receive.
bool CVirtualMotifES::LoadState(std::span<const std::uint8_t> bytes)
{
    bool stray = false;
    const std::vector<SimBytes> messages = SimSplitSysex(bytes, &stray);
    if (stray || messages.empty()) {
        return false;
    }
    const SimMode mode = m_mode;
    const int master = m_masterNumber;
    const std::optional<std::uint32_t> openDump = m_openDump;
    SimBytes system = m_system;
    // Copies just the pointers. Their raised use count makes FindPatch duplicate a patch before
    // the first write, which keeps this snapshot intact.
    std::map<std::uint32_t, std::shared_ptr<SimPatch>> memories = m_memories;
    const SimStatistics statistics = m_statistics;

    m_mode = SimMode::Performance; // so that the performance edit buffer takes its blocks
    // A dump left open by earlier messages would otherwise catch blocks in the file that have no
    // header.
    m_openDump.reset();
    bool ok = true;
    bool modeLoaded = false;
    for (const SimBytes &message : messages) {
        std::vector<SimBytes> answer;
        std::string reason;
        // An ignored message fails the load just as a rejected one does, and so does a request
        // that produces an answer.
        if (Handle(message, answer, reason, true) != Result::Done || !answer.empty()) {
            ok = false;
            break;
        }
        // Looked at only after Handle accepted the message, so the mode value is known to be
        // valid. Ten bytes is a parameter change with one data byte.
        modeLoaded = modeLoaded || (message.size() == 10 && (message[2] >> 4) == 0x1 &&
                                    SimAddress(message[5], message[6], message[7]) == kModeAddress);
    }
    // Restored on success as well, so that store commands within the file do not count as received
    // from the cable.
    m_statistics = statistics;
    if (ok && !modeLoaded) {
        m_mode = mode; // a file without a mode leaves the instrument in its mode
    }
    if (!ok) {
        m_mode = mode;
        m_masterNumber = master;
        m_openDump = openDump;
        m_system = std::move(system);
        m_memories = std::move(memories);
        return false;
    }
    // A file that ends without its footer must not leave a location open for messages that arrive
    // later.
    m_openDump.reset();
    return true;
}

bool CVirtualMotifES::SaveStateFile(const std::string &path) const
{
    // Opening empties an existing file at once, so a write that fails later does not leave the
    // former contents. Binary mode keeps bytes such as 0A from being translated.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        return false;
    }
    const SimBytes bytes = SaveState();
    file.write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings a late write error into the result; the destructor would close the file
    // without reporting it.
    return static_cast<bool>(file.flush());
}

bool CVirtualMotifES::LoadStateFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    // The extra parentheses keep this from being read as a function declaration. Stream buffer
    // iterators take every byte, including those that count as white space. An empty file yields
    // no messages, so LoadState returns false.
    const SimBytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return LoadState(bytes);
}

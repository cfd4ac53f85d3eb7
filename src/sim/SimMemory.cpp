/*
 * Supplies block layouts, start-up contents and location rules for the simulated instrument's
 * memories. A location number is first turned into a kind, and the kind selects a constant layout
 * table whose row order is the order of the blocks in a SimPatch. The builders walk such a table
 * and create one data block per row, sized by the row, then patch names and a few single bytes
 * over the defaults. Apart from the shared initial performance, which is built once and handed out
 * by copy, nothing here keeps state, so the lookups can be called in any order.
 */
#include "sim/SimMemory.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr std::size_t kNameLength = 10;
// The name fills bytes 0 to 9 of a common block; bytes 10 and 11 lie between it and the category.
constexpr std::size_t kNameCategoryIndex = 12;
constexpr std::size_t kVoiceCommonSize = 0x50; // covers every byte the voice copy reads (up to 74)
constexpr std::size_t kMasterCommonSize = 0x20;

// Performance: the blocks of a whole-performance dump in dump order, then the plug-in native
// block 30 20 00, which is kept and addressable but not sent in a dump.
constexpr std::array kPerformanceLayout{
    SimBlockLayout{0x300000, 101}, SimBlockLayout{0x300100, 36},
    SimBlockLayout{0x300200, 37},  SimBlockLayout{0x301000, 20},
    SimBlockLayout{0x301100, 35},  SimBlockLayout{0x310000, 58},
    SimBlockLayout{0x310100, 58},  SimBlockLayout{0x310200, 58},
    SimBlockLayout{0x310300, 58},  SimBlockLayout{0x316000, 58},
    SimBlockLayout{0x316100, 58},  SimBlockLayout{0x316200, 58},
    SimBlockLayout{0x300300, 34},  SimBlockLayout{0x300400, 34},
    SimBlockLayout{0x344000, 8},   SimBlockLayout{0x344100, 8},
    SimBlockLayout{0x344200, 8},   SimBlockLayout{0x344300, 8},
    SimBlockLayout{0x344400, 8},   SimBlockLayout{0x302000, 68, false},
};

// Normal voice: common (name, category, arpeggio, quick-edit values), general, the small block at
// 40 00 40, reverb, chorus, insertion A and B.
constexpr std::array kVoiceLayout{
    SimBlockLayout{0x407000, kVoiceCommonSize},
    SimBlockLayout{0x400000, 0x10},
    SimBlockLayout{0x400040, 4},
    SimBlockLayout{0x400100, 36},
    SimBlockLayout{0x400200, 37},
    SimBlockLayout{0x400300, 34},
    SimBlockLayout{0x400400, 34},
};

constexpr std::array kDrumVoiceLayout{SimBlockLayout{0x467000, kVoiceCommonSize}};
constexpr std::array kPlgVoiceLayout{SimBlockLayout{0x4C7000, kVoiceCommonSize}};
constexpr std::array kMasterLayout{SimBlockLayout{0x330000, kMasterCommonSize}};

constexpr const char *kInitCommon =
    "49 6E 69 74 20 50 65 72 66 20 00 00 00 00 00 00 10 00 00 00 00 00 00 01 03 00 7F 01 7F 00 00 "
    "00 02 00 00 64 00 64 01 00 00 5A 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 02 40 40 40 40 40 40 40 40 40 "
    "40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 00 7F 40 01 7F 7F 00 10 11 02 04 0B "
    "01 16 01 00 00 00 0F 7F";
constexpr const char *kInitReverb = "01 02 00 15 00 0A 00 1D 00 17 00 2B 00 00 00 00 00 00 00 00 "
                                    "00 28 00 2D 00 04 00 49 00 09 00 40 00 00 40 40";
constexpr const char *kInitChorus = "05 00 00 06 00 36 00 4D 00 6A 00 00 00 1C 00 40 00 2E 00 40 "
                                    "00 40 00 2E 00 40 00 0A 00 00 00 00 00 00 60 40 00";
constexpr const char *kInitMasterEq = "40 0C 07 00 40 14 07 01 40 1C 07 00 40 2C 07 00 40 34 07 00";
constexpr const char *kInitMasterEffect = "02 48 06 20 00 14 00 2A 00 05 00 37 00 16 00 40 00 2E "
                                          "00 40 00 1A 00 00 00 00 00 00 00 00 00 00 00 00 00";
// Same as kInitPart except for byte 31, which is 7F here and 7C there.
constexpr const char *kInitPart0 =
    "3F 00 00 7F 01 01 7F 00 7F 42 3E 40 40 64 40 40 08 00 0C 00 00 7F 40 40 40 40 00 40 01 00 00 "
    "7F 7F 7F 40 40 01 40 40 40 40 40 40 40 40 00 00 36 40 00 01 0D 40 00 01 67 40 00";
constexpr const char *kInitPart =
    "3F 00 00 7F 01 01 7F 00 7F 42 3E 40 40 64 40 40 08 00 0C 00 00 7F 40 40 40 40 00 40 01 00 00 "
    "7C 7F 7F 40 40 01 40 40 40 40 40 40 40 40 00 00 36 40 00 01 0D 40 00 01 67 40 00";
// Byte 1 is only a placeholder: InitialData replaces it with the bank value of the plug-in part
// being built.
constexpr const char *kInitPlgPart =
    "3F 46 00 7F 01 01 7F 00 7F 42 3E 40 40 64 40 40 08 00 0C 00 00 7F 40 40 40 40 00 40 01 00 00 "
    "7C 7F 7F 40 40 01 40 40 40 40 40 40 40 40 00 00 00 00 00 00 00 00 00 00 00 00 00";
constexpr const char *kInitInput = "03 64 40 00 00 00 7F 00";
constexpr std::uint8_t kPlgPresetBankLsb[3] = {0x46, 0x49, 0x4C};

// Returns exactly size bytes for a performance block address. An address without a default leaves
// data empty, and the final resize then turns it into zeros.
SimBytes InitialData(std::uint32_t address, std::size_t size)
{
    SimBytes data;
    switch (address) {
    case 0x300000:
        data = SimBytesFromHex(kInitCommon);
        break;
    case 0x300100:
        data = SimBytesFromHex(kInitReverb);
        break;
    case 0x300200:
        data = SimBytesFromHex(kInitChorus);
        break;
    case 0x301000:
        data = SimBytesFromHex(kInitMasterEq);
        break;
    case 0x301100:
        data = SimBytesFromHex(kInitMasterEffect);
        break;
    case 0x310000:
        data = SimBytesFromHex(kInitPart0);
        break;
    case 0x310100:
    case 0x310200:
    case 0x310300:
        data = SimBytesFromHex(kInitPart);
        break;
    case 0x316000:
    case 0x316100:
    case 0x316200:
        data = SimBytesFromHex(kInitPlgPart);
        // The low two bits of the middle address byte number the plug-in part: 0x316100 >> 8 is
        // 0x3161, which gives index 1 and bank 0x49.
        data[1] = kPlgPresetBankLsb[(address >> 8) & 0x03];
        break;
    default:
        // The mask drops the low digit of the middle byte, so 0x344000, 0x344100 and up to
        // 0x344400 share one default.
        if ((address & 0xFFF0FF) == 0x344000) {
            data = SimBytesFromHex(kInitInput);
        }
        break;
    }
    // The row size wins over the length of the hex text: a shorter text is padded and a longer one
    // cut, so block sizes always match the layout.
    data.resize(size, 0x00); // the insertion blocks and the plug-in native block start as zeros
    return data;
}

// Always fills the whole name field: longer names are cut at ten characters and shorter ones
// padded with blanks, so nothing of an earlier name remains. The mask keeps each character a valid
// 7-bit SysEx data byte.
void SetName(SimBytes &data, std::string_view name)
{
    for (std::size_t i = 0; i < kNameLength && i < data.size(); ++i) {
        data[i] = i < name.size() ? static_cast<std::uint8_t>(name[i] & 0x7F) : 0x20;
    }
}

} // namespace

SimMemoryKind SimKindOfLocation(std::uint32_t location)
{
    const std::uint32_t hh = location >> 8;
    const std::uint32_t ll = location & 0xFF;
    // Both halves travel as 7-bit MIDI data bytes, so a larger value cannot name a location. This
    // also rejects any location above 0x7F7F.
    if (hh > 0x7F || ll > 0x7F) {
        return SimMemoryKind::None;
    }
    switch (hh) {
    case 0x00: // PRE1 .. PRE6, GM
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x08: // USER1, USER2
    case 0x09:
        return SimMemoryKind::Voice;
    case 0x0F:
        // An edit buffer is a single memory, so only ll 0 exists: 0x0F00 is a voice, 0x0F01 is
        // nothing.
        return ll == 0 ? SimMemoryKind::Voice : SimMemoryKind::None;
    case 0x18: // PLG1 .. PLG3 user voices
    case 0x19:
    case 0x1A:
        return ll < kSimPlgVoiceCount ? SimMemoryKind::PlgVoice : SimMemoryKind::None;
    case 0x28:
        return ll < kSimUserDrumCount ? SimMemoryKind::DrumVoice : SimMemoryKind::None;
    case 0x40:
        return SimMemoryKind::Performance;
    case 0x4F:
        return ll == 0 ? SimMemoryKind::Performance : SimMemoryKind::None;
    case 0x70:
        return SimMemoryKind::Master;
    default:
        return SimMemoryKind::None;
    }
}

bool SimIsWritableLocation(std::uint32_t location)
{
    // The presets are the only kinds at hh 0x06 or below, so one comparison separates them. The
    // None test has to stay, because gaps such as 0x0700 also lie above that limit.
    return SimKindOfLocation(location) != SimMemoryKind::None && (location >> 8) > 0x06;
}

// The spans point at constant tables that live as long as the program, so callers may keep them.
// None yields an empty span, which makes loops over it do nothing.
std::span<const SimBlockLayout> SimLayoutOf(SimMemoryKind kind)
{
    switch (kind) {
    case SimMemoryKind::Performance:
        return kPerformanceLayout;
    case SimMemoryKind::Voice:
        return kVoiceLayout;
    case SimMemoryKind::DrumVoice:
        return kDrumVoiceLayout;
    case SimMemoryKind::PlgVoice:
        return kPlgVoiceLayout;
    case SimMemoryKind::Master:
        return kMasterLayout;
    case SimMemoryKind::None:
        break;
    }
    return {};
}

std::optional<SimBlockLayout> SimFindLayout(SimMemoryKind kind, std::uint32_t blockAddress)
{
    for (const SimBlockLayout &row : SimLayoutOf(kind)) {
        // Only the start address of a block matches; an address inside one, such as 0x310002,
        // finds nothing.
        if (row.address == blockAddress) {
            return row;
        }
    }
    return std::nullopt;
}

SimPatch SimInitialPerformance()
{
    // Built once: every user performance starts as a copy of it.
    static const SimPatch initial = [] {
        SimPatch patch;
        for (const SimBlockLayout &row : kPerformanceLayout) {
            // Blocks with inDump false are created too, so that they can be addressed; patch index
            // and layout row therefore stay equal. SimNamedPerformance relies on this.
            patch.push_back(SimBlock{row.address, InitialData(row.address, row.size)});
        }
        return patch;
    }();
    return initial;
}

SimPatch SimNamedPerformance(std::string_view name, int category, int program)
{
    // This is a private copy, so the edits below leave the shared initial performance unchanged.
    SimPatch patch = SimInitialPerformance();
    // Index 0 is the common block 30 00 00 and index 5 the first part block 31 00 00, by their
    // rows in kPerformanceLayout. Reordering that table or inserting a row before them means
    // changing these indexes.
    SetName(patch[0].data, name);
    patch[0].data[kNameCategoryIndex] = static_cast<std::uint8_t>(category & 0x7F);
    patch[5].data[2] = static_cast<std::uint8_t>(program & 0x7F); // part 1: voice program
    return patch;
}

SimPatch SimNamedVoice(SimMemoryKind kind, std::string_view name, int seed)
{
    SimPatch patch;
    // A kind without a layout gives an empty patch.
    for (const SimBlockLayout &row : SimLayoutOf(kind)) {
        SimBytes data(row.size, 0x00);
        if (row.address == 0x400100) {
            // The voice reverb and chorus rows have the same sizes, 36 and 37, as the performance
            // blocks they borrow from, so nothing is padded or cut.
            data = InitialData(0x300100, row.size); // a voice starts with the same effects
        } else if (row.address == 0x400200) {
            data = InitialData(0x300200, row.size);
        } else {
            // Any deterministic spread of 7-bit values will do; the seed keeps voices apart.
            for (std::size_t i = 0; i < data.size(); ++i) {
                // Example for block 40 70 00 with seed 1 and i = 20: 100 + 3 + 0x4070 is 16599,
                // and its low seven bits are 0x57.
                data[i] = static_cast<std::uint8_t>(
                    (i * 5 + static_cast<std::size_t>(seed) * 3 + (row.address >> 8)) & 0x7F);
            }
        }
        // Picks the common block of each kind: the three voice kinds have theirs at xx 70 00,
        // while the master's is at 33 00 00. The name must be written after the fill above, which
        // would otherwise overwrite it.
        if ((row.address & 0xFFFF) == 0x7000 || row.address == 0x330000) {
            SetName(data, name);
            data[10] = 0x00;
            data[11] = 0x00;
            if (kind != SimMemoryKind::Master) {
                // Keeps the category within 0 to 16; seed 20, for example, gives 3. A master keeps
                // its fill byte here.
                data[kNameCategoryIndex] = static_cast<std::uint8_t>(seed % 17);
            }
        }
        patch.push_back(SimBlock{row.address, std::move(data)});
    }
    return patch;
}

SimBytes SimInitialSystem()
{
    // The block starts at address 00 00 00, so an index here equals the low byte of the System
    // address. Everything not set below stays zero.
    SimBytes data(kSimSystemSize, 0x00);
    data[0x00] = 0x7F; // volume
    data[0x01] = 0x40; // note shift 0
    data[0x09] = 0x01; // local control on
    return data;
}

// Splits the address into its three bytes and tests the blocks that hold wider values. For
// example, 30 00 14 gives 2, 30 00 60 gives 4 and 30 00 15 gives 1.
std::size_t SimParameterSize(std::uint32_t address)
{
    const std::uint32_t high = address >> 16;
    const std::uint32_t middle = (address >> 8) & 0xFF;
    const std::uint32_t low = address & 0xFF;
    if (high == 0x30 && middle == 0x00) {
        // arpeggio type, velocity and gate rates, swing, tempo, ARP1-5; insertion switches
        constexpr std::array kTwoByte{0x14u, 0x22u, 0x24u, 0x26u, 0x28u,
                                      0x2Au, 0x2Cu, 0x2Eu, 0x30u, 0x32u};
        if (std::find(kTwoByte.begin(), kTwoByte.end(), low) != kTwoByte.end()) {
            return 2;
        }
        return low == 0x60 ? 4 : 1;
    }
    if (high == 0x30 &&
        (middle == 0x01 || middle == 0x02 || middle == 0x03 || middle == 0x04 || middle == 0x11)) {
        // effect type and its sixteen parameters, each two bytes at even offsets
        return (low % 2 == 0 && low <= 0x20) ? 2 : 1;
    }
    // Middle bytes 00 to 03 are the four normal parts and 60 to 62 the three plug-in parts of the
    // performance layout.
    if (high == 0x31 && (middle <= 0x03 || (middle >= 0x60 && middle <= 0x62))) {
        // detune and the three EQ frequencies of a part
        return (low == 0x10 || low == 0x2E || low == 0x32 || low == 0x36) ? 2 : 1;
    }
    return 1;
}

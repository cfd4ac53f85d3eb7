#pragma once

#include "sim/SimSysex.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Memory layout of the virtual Motif ES. A memory (the performance edit buffer, a user
// performance, a voice, …) is a list of blocks; each block has the address under which it travels
// in a bulk dump and a fixed number of data bytes.

/// One block of a memory: its bulk address and its data bytes.
struct SimBlock
{
    std::uint32_t address = 0;
    SimBytes data;
};

/// The blocks of one memory in the order in which a bulk dump sends them.
using SimPatch = std::vector<SimBlock>;

/// Where a block sits and how big it is; `inDump` is false for a block that can be written and
/// read by parameter but is not part of the memory's bulk dump.
struct SimBlockLayout
{
    std::uint32_t address = 0;
    std::size_t size = 0;
    bool inDump = true;
};

/// What kind of data a memory location holds.
enum class SimMemoryKind
{
    None = 0,
    Performance = 1,
    Voice = 2,
    DrumVoice = 3,
    PlgVoice = 4,
    Master = 5,
};

constexpr std::uint32_t kSimPerformanceEditBuffer = 0x4F00;
constexpr std::uint32_t kSimVoiceEditBuffer = 0x0F00;
constexpr std::uint32_t kSimUserPerformanceBase = 0x4000;
constexpr std::uint32_t kSimUser1VoiceBase = 0x0800;
constexpr std::uint32_t kSimUser2VoiceBase = 0x0900;
constexpr std::uint32_t kSimUserDrumBase = 0x2800;
constexpr std::uint32_t kSimPlgUserBase = 0x1800; // PLG1; PLG2 0x1900, PLG3 0x1A00
constexpr std::uint32_t kSimMasterBase = 0x7000;
constexpr int kSimUserDrumCount = 32;
constexpr int kSimPlgVoiceCount = 64;

/// Start and size of the system block (00 00 00): every System address of the editor.
constexpr std::uint32_t kSimSystemAddress = 0x000000;
constexpr std::size_t kSimSystemSize = 0x32;

/// Kind of a memory location hh·256 + ll; None for a location the instrument does not have.
SimMemoryKind SimKindOfLocation(std::uint32_t location);

/// True for locations whose contents a received bulk dump may replace (edit buffers and user
/// memories; preset voices are read-only).
bool SimIsWritableLocation(std::uint32_t location);

/// Block layout of a kind of memory, in dump order.
std::span<const SimBlockLayout> SimLayoutOf(SimMemoryKind kind);

/// The layout row of `blockAddress` in `kind`, if the kind has such a block.
std::optional<SimBlockLayout> SimFindLayout(SimMemoryKind kind, std::uint32_t blockAddress);

/// The neutral performance the instrument starts with, named "Init Perf ".
SimPatch SimInitialPerformance();

/// A performance like the initial one with its own ten-character name, category and part-1 voice.
SimPatch SimNamedPerformance(std::string_view name, int category, int program);

/// A voice of `kind` (Voice, DrumVoice, PlgVoice, Master) named `name` (ten characters, padded
/// with blanks); `seed` varies its parameter bytes so that different voices differ.
SimPatch SimNamedVoice(SimMemoryKind kind, std::string_view name, int seed);

/// The initial system block.
SimBytes SimInitialSystem();

/// Number of data bytes a parameter request of `address` is answered with: the size the editor's
/// templates use for that address (2 for effect parameters, arpeggio types and rates, tempo, part
/// detune and EQ frequencies; 4 for the insertion switches at 30 00 60), else 1.
std::size_t SimParameterSize(std::uint32_t address);

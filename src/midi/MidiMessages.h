#pragma once

#include "midi/IMidiInputSink.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

/// Status bytes and controller numbers the transport looks at.
constexpr std::uint8_t kSysexStart = 0xF0;
constexpr std::uint8_t kSysexEnd = 0xF7;
constexpr std::uint8_t kTimingClock = 0xF8;
constexpr std::uint8_t kActiveSensing = 0xFE;
constexpr std::uint8_t kNoteOnChannel1 = 0x90;
constexpr std::uint8_t kControlChangeChannel1 = 0xB0;
constexpr std::uint8_t kProgramChangeChannel1 = 0xC0;
constexpr int kBankSelectMsb = 0;  // controller 0
constexpr int kBankSelectLsb = 32; // controller 32

/// Number of bytes of a short message that begins with this status byte (1, 2 or 3); 0 for a
/// byte that does not begin a short message (data bytes, F0, F7).
int ShortMessageLength(std::uint8_t status);

/// Unpacks status + (data 1 << 8) + (data 2 << 16) into the bytes of a short message, as many as
/// the status byte calls for.
std::vector<std::uint8_t> UnpackShortMessage(std::uint32_t packed);

/// True when the bytes are one whole System Exclusive message: at least F0 F7, first byte F0, last
/// byte F7.
bool IsWholeSysex(std::span<const std::uint8_t> message);

/// What the input notification does with one received message.
struct MidiInputAction
{
    std::optional<MidiShortEvent> shortEvent; ///< note on / control change for the device
    bool sysex = false;       ///< hand the message to the device as System Exclusive
    bool passThrough = false; ///< send the message unchanged to the output port
};

/// The filtering rules of the input notification. Timing clock and active sensing are ignored
/// completely. Note on and control change are dispatched on channel 1 only (status exactly 90 or
/// B0), and controllers 0 and 32 (bank select) never. Every other message of a controller port
/// is passed through to the output; nothing of the instrument input is. A System Exclusive
/// message is dispatched only when it is whole (F0 ... F7).
MidiInputAction ClassifyInput(std::span<const std::uint8_t> message, bool fromControllerPort);

/// The messages of a program change with bank select. When bank high, bank low and program are all
/// 0 or greater: control change 0 (bank high) and 32 (bank low), always on channel 1. Then, when
/// the program is 0..127, the program change on the given 0-based channel.
std::vector<std::vector<std::uint8_t>> ProgramChangeMessages(int bankHigh, int bankLow, int program,
                                                             int zeroBasedChannel);

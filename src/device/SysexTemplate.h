#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class CBuffer;

/// What the template language reads from the device at the moment of expansion.
struct SysexDeviceProperties
{
    int manufacturerId = 0x43;     ///< one byte on the wire (0x43 Yamaha)
    std::string modelId = "7F 00"; ///< hex text inserted unchanged by `M`
    int deviceNumber = 0;          ///< 0..15, the low nibble of the command byte
};

/// One call argument: `%s` takes a text, `%B`, `%b` and `%n` take an integer.
using SysexArg = std::variant<std::string, int>;
using SysexArgs = std::vector<SysexArg>;

/// The argument kinds a template consumes, left to right.
enum class SysexArgKind
{
    Text,
    Integer,
};

/// Expands a SysEx template into hex text. Tokens: a leading `N` frames the message
/// ("F0 <manufacturer> ... F7"), `N` elsewhere emits nothing; `n` the device number ("%X"); `M` the
/// model identifier; `X`d the checksum from byte d of the framed message; `#`d the byte count of
/// the `%s` data as d 7-bit groups; `%s` a text argument; `%B`d, `%b`d, `%n`d an integer argument
/// as d 8-bit, 7-bit or 4-bit groups; `%` before anything else emits nothing; every other character
/// is copied. Arguments are consumed left to right; a missing or mismatched argument reads as the
/// empty text or 0. Runs of blanks in the result are reduced to one.
std::string BuildSysex(std::string_view templateText, const SysexArgs &args,
                       const SysexDeviceProperties &device = {});

/// The message a template makes, as bytes: the bytes BuildSysex's text stands for, read with
/// only blanks as separators and cut after the first F7, the byte count and checksum computed on
/// the bytes. What the editor sends; its hex text is made from these bytes.
std::vector<std::uint8_t> BuildSysexBytes(std::string_view templateText, const SysexArgs &args,
                                          const SysexDeviceProperties &device = {});

/// The kinds of the arguments the template consumes, in order (what BuildSysex expects).
std::vector<SysexArgKind> SysexArgumentKinds(std::string_view templateText);

/// count bytes of 8 bits of value, most significant first, each "%02X " (two upper-case digits and
/// one blank). Shifts are arithmetic on the 32-bit value; a count of 0 or less writes nothing.
std::string HexBytes8(std::int32_t value, int count);

/// count 7-bit groups (4-bit with nibble) of value, most significant first, each "%02X ".
/// A count of 0 or less writes nothing.
std::string HexGroupsText(std::int32_t value, int count, bool nibble);

/// Decodes count 8-bit bytes, most significant first. Missing bytes read as 0.
std::int64_t ValueFromBytes8(std::span<const std::uint8_t> bytes, int count);

/// The SysEx checksum of buffer from index start: (128 - (sum of bytes start .. L-3) mod 128) mod
/// 128, covering everything before the checksum byte and F7. 0 when start < 0 or start >= L - 2.
int SysexChecksum(const CBuffer &buffer, int start);
/// Writes value at index L - 2 (the checksum byte) when the buffer holds at least 2 bytes.
void SetChecksumByte(CBuffer &buffer, int value);
/// Computes the checksum from start and writes it into the checksum byte.
void UpdateChecksum(CBuffer &buffer, int start);

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Framing helpers of the virtual instrument. They are written independently of the editor's own
// message classes on purpose: tests that run the editor against the instrument then compare two
// separate readings of the same byte layouts.
//
// Parameter change   F0 43 1n 7F 00 ah am al data… F7
// Parameter request  F0 43 3n 7F 00 ah am al F7
// Bulk dump request  F0 43 2n 7F 00 0E hh ll F7
// Bulk dump block    F0 43 0n 7F 00 bh bl ah am al data… cs F7   (n = device number)

using SimBytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kSimYamahaId = 0x43;
constexpr std::size_t kSimBulkDataIndex = 10;     // first data byte of a bulk block
constexpr std::size_t kSimBulkChecksumStart = 5;  // the checksum covers bh bl, address and data
constexpr std::size_t kSimParameterDataIndex = 8; // first data byte of a parameter change

/// Checksum of a bulk block: the 7-bit value that makes the sum of bytes [start, L-2) plus the
/// checksum a multiple of 128. 0 when the message is too short to hold a checksum.
std::uint8_t SimChecksum(std::span<const std::uint8_t> message, std::size_t start);

/// A complete bulk block for `address` (24 bits) carrying `data`, with byte count and checksum.
SimBytes SimBulkBlock(int deviceNumber, std::uint32_t address, std::span<const std::uint8_t> data);

/// A complete parameter change for `address` carrying `data`.
SimBytes SimParameterChange(int deviceNumber, std::uint32_t address,
                            std::span<const std::uint8_t> data);

/// Bytes from hex text ("01 7F 40"); pairs of hex digits, blanks ignored.
SimBytes SimBytesFromHex(std::string_view text);

/// Cuts a byte stream into System Exclusive messages: each runs from an F0 to the next F7.
/// Bytes outside F0 … F7 are dropped; `strayBytes` (when given) reports whether any were found.
std::vector<SimBytes> SimSplitSysex(std::span<const std::uint8_t> bytes, bool *strayBytes);

/// One line naming a message for logs: "parameter request 30 00 52", "bulk dump request 0E 4F 00",
/// "bulk block 30 00 00 (101 bytes)", "identity request", "program change 5 (channel 1)", …;
/// anything unknown as its hex bytes.
std::string SimDescribeMessage(std::span<const std::uint8_t> message);

/// The 24-bit address held in three bytes, high byte first.
inline std::uint32_t SimAddress(std::uint8_t high, std::uint8_t middle, std::uint8_t low)
{
    return (std::uint32_t{high} << 16) | (std::uint32_t{middle} << 8) | low;
}

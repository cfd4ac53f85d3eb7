/*
 * Builds, splits and describes the SysEx messages exchanged with the simulated instrument. The two
 * builders put a 24-bit address and data into a framed message, and the bulk form also carries a
 * byte count and a checksum. In the other direction, a raw byte stream is cut into complete
 * messages, and a message can be turned into readable text. A small hex reader converts
 * written-out byte lists into data. The functions share no state and work only on their arguments.
 */
#include "sim/SimSysex.h"

#include <cstdio>

std::uint8_t SimChecksum(std::span<const std::uint8_t> message, std::size_t start)
{
    // The size is tested first because the subtraction is unsigned and would wrap for a message of
    // fewer than two bytes.
    if (message.size() < 2 || start >= message.size() - 2) {
        return 0;
    }
    unsigned sum = 0;
    // The last two bytes, the checksum itself and F7, are left out of the sum.
    for (std::size_t i = start; i < message.size() - 2; ++i) {
        sum += message[i];
    }
    // Chosen so that sum and checksum together are a multiple of 128: a sum of 300 leaves 44, the
    // result is 84, and 300 + 84 = 384. The outer remainder turns 128 into 0 when the sum is
    // already a multiple, keeping the result in seven bits.
    return static_cast<std::uint8_t>((128 - (sum % 128)) % 128);
}

// The result is 12 bytes longer than data. The data bytes are copied unmasked, so they must
// already be 7-bit values.
SimBytes SimBulkBlock(int deviceNumber, std::uint32_t address, std::span<const std::uint8_t> data)
{
    const std::size_t count = data.size();
    // The count covers the data bytes only and is split into two 7-bit halves: 200 is sent as 01
    // 48. This holds up to 16383 bytes. Address 0x407000 is sent as 40 70 00.
    SimBytes block{0xF0,
                   kSimYamahaId,
                   static_cast<std::uint8_t>(deviceNumber & 0x0F),
                   0x7F,
                   0x00,
                   static_cast<std::uint8_t>((count >> 7) & 0x7F),
                   static_cast<std::uint8_t>(count & 0x7F),
                   static_cast<std::uint8_t>((address >> 16) & 0x7F),
                   static_cast<std::uint8_t>((address >> 8) & 0x7F),
                   static_cast<std::uint8_t>(address & 0x7F)};
    for (std::uint8_t b : data) {
        block.push_back(b);
    }
    block.push_back(0x00);
    block.push_back(0xF7);
    // The placeholder and F7 have to be in place first, since SimChecksum leaves out the last two
    // bytes of whatever it is given.
    block[block.size() - 2] = SimChecksum(block, kSimBulkChecksumStart);
    return block;
}

SimBytes SimParameterChange(int deviceNumber, std::uint32_t address,
                            std::span<const std::uint8_t> data)
{
    // Unlike a bulk block, this form has no count or checksum, so the address starts at byte 5
    // instead of 7 and the message is 9 bytes longer than the data.
    SimBytes message{0xF0,
                     kSimYamahaId,
                     static_cast<std::uint8_t>(0x10 | (deviceNumber & 0x0F)),
                     0x7F,
                     0x00,
                     static_cast<std::uint8_t>((address >> 16) & 0x7F),
                     static_cast<std::uint8_t>((address >> 8) & 0x7F),
                     static_cast<std::uint8_t>(address & 0x7F)};
    for (std::uint8_t b : data) {
        message.push_back(b);
    }
    message.push_back(0xF7);
    return message;
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace

// Pairs up hex digits and ignores every other character, so blanks are optional and may even split
// a pair: "4 9" gives 0x49. A single digit left at the end is dropped.
SimBytes SimBytesFromHex(std::string_view text)
{
    SimBytes bytes;
    // Holds the first digit of a pair; -1 means that none is waiting.
    int high = -1;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            continue;
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    return bytes;
}

// Returns only messages that run from F0 to F7. For F0 43 F0 7E F7 the result is the one message
// F0 7E F7, with stray set for the abandoned start.
std::vector<SimBytes> SimSplitSysex(std::span<const std::uint8_t> bytes, bool *strayBytes)
{
    std::vector<SimBytes> messages;
    bool stray = false;
    SimBytes current;
    bool inside = false;
    for (std::uint8_t b : bytes) {
        if (b == 0xF0) {
            if (inside) {
                stray = true; // an F0 without the F7 of the message before it
            }
            // Starts afresh, discarding any unfinished message.
            current.assign(1, b);
            inside = true;
        } else if (inside) {
            current.push_back(b);
            if (b == 0xF7) {
                messages.push_back(std::move(current));
                // A moved-from vector has unspecified contents, so it is emptied explicitly before
                // reuse.
                current.clear();
                inside = false;
            }
        } else {
            stray = true;
        }
    }
    // The input ended before F7: the partial message is not returned, only reported as stray.
    if (inside) {
        stray = true;
    }
    if (strayBytes != nullptr) {
        *strayBytes = stray;
    }
    return messages;
}

namespace {

std::string HexText(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (std::uint8_t b : bytes) {
        // Two hex digits and the terminating zero fit.
        char group[4];
        std::snprintf(group, sizeof group, "%02X", b);
        if (!text.empty()) {
            text += ' ';
        }
        text += group;
    }
    return text;
}

} // namespace

// Tries the known forms in turn, checking the size before reading any byte. Anything unrecognised
// comes back as plain hex, and an empty message as an empty string.
std::string SimDescribeMessage(std::span<const std::uint8_t> message)
{
    const std::size_t size = message.size();
    if (size >= 6 && message[0] == 0xF0 && message[1] == 0x7E && message[3] == 0x06) {
        return message[4] == 0x01 ? "identity request" : "identity reply";
    }
    if (size >= 9 && message[0] == 0xF0 && message[1] == kSimYamahaId && message[3] == 0x7F &&
        message.back() == 0xF7) {
        const std::string device = " (device " + std::to_string(message[2] & 0x0F) + ")";
        // The high half of byte 2 tells the message type and the low half the device number, which
        // is printed from 0, while channels below are printed from 1.
        switch (message[2] >> 4) {
        case 0x1:
            // Eight bytes precede the data and F7 follows it, hence size - 9: F0 43 10 7F 00 30 00
            // 14 01 02 F7 reads "parameter change 30 00 14: 01 02 (device 0)".
            return "parameter change " + HexText(message.subspan(5, 3)) + ": " +
                   HexText(message.subspan(8, size - 9)) + device;
        case 0x2:
            return "bulk dump request " + HexText(message.subspan(5, 3)) + device;
        case 0x3:
            return "parameter request " + HexText(message.subspan(5, 3)) + device;
        case 0x0:
            // Twelve bytes is a bulk block without data. Headers and footers have exactly that
            // size and are told apart by the first address byte; anything shorter falls through to
            // the hex text.
            if (size >= 12) {
                if (size == 12 && message[7] == 0x0E) {
                    return "bulk header " + HexText(message.subspan(8, 2)) + device;
                }
                if (size == 12 && message[7] == 0x0F) {
                    return "bulk footer " + HexText(message.subspan(8, 2)) + device;
                }
                return "bulk block " + HexText(message.subspan(7, 3)) + " (" +
                       std::to_string(size - 12) + " bytes)" + device;
            }
            break;
        default:
            break;
        }
    }
    // Controllers 0 and 32 are the two halves of a MIDI bank select; other controllers end up as
    // hex.
    if (size == 3 && (message[0] & 0xF0) == 0xB0 && (message[1] == 0 || message[1] == 32)) {
        return std::string("bank select ") + (message[1] == 0 ? "MSB " : "LSB ") +
               std::to_string(message[2]) + " (channel " + std::to_string((message[0] & 0x0F) + 1) +
               ")";
    }
    if (size == 2 && (message[0] & 0xF0) == 0xC0) {
        return "program change " + std::to_string(message[1]) + " (channel " +
               std::to_string((message[0] & 0x0F) + 1) + ")";
    }
    return HexText(message);
}

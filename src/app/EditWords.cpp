/*
 * Parses the hex text of a sent message into an address and asks the panels to describe that
 * address; the first non-empty answer is put before the hex text. Anything that is not a parameter
 * change passes through unchanged.
 */
#include "app/EditWords.h"

#include "panels/CPanel.h"

#include <charconv>
#include <sstream>

std::optional<int> ParameterChangeAddress(const std::string &hex)
{
    // F0 43 1n 7F 00 ah am al dd… F7
    // 0  1  2  3  4  5  6  7  8
    std::istringstream in(hex);
    std::vector<int> bytes;
    std::string byte;
    // Nine bytes are enough to check the header and see that something follows the address; the
    // rest is not parsed.
    while (in >> byte && bytes.size() < 9) {
        if (byte.size() != 2) {
            return std::nullopt;
        }
        int value = 0;
        const auto [end, error] = std::from_chars(byte.data(), byte.data() + 2, value, 16);
        // from_chars stops at the first bad digit, so "4G" would pass as 4 without the end check.
        if (error != std::errc() || end != byte.data() + 2) {
            return std::nullopt;
        }
        bytes.push_back(value);
    }
    if (bytes.size() < 9 || bytes[0] != 0xF0 || bytes[1] != 0x43 || (bytes[2] & 0xF0) != 0x10 ||
        bytes[3] != 0x7F || bytes[4] != 0x00) {
        return std::nullopt;
    }
    // Address bytes 40 01 0E give 0x40010E.
    return (bytes[5] << 16) | (bytes[6] << 8) | bytes[7];
}

std::string StatusWithEditWords(const std::string &hex, const std::vector<const CPanel *> &panels)
{
    const std::optional<int> address = ParameterChangeAddress(hex);
    if (!address) {
        return hex;
    }
    for (const CPanel *panel : panels) {
        if (panel == nullptr) {
            continue;
        }
        const std::string words = panel->EditWords(*address);
        if (!words.empty()) {
            return words + ": " + hex;
        }
    }
    return hex;
}

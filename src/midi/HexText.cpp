/*
 * Converts between bytes and spaced hex text. SendHexBytes chains the steps for typed text:
 * ParseHexText turns tokens into bytes up to a limit, then FirstMessage cuts the result after the
 * first F7. Parsing never fails; malformed tokens still give a byte each.
 */
#include "midi/HexText.h"

#include <algorithm>

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string HexText(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (bytes.empty()) {
        return {};
    }
    // Three bytes take 8 characters, the spaces being filled in here. Empty input must be gone by
    // now, since 0 * 3 - 1 would wrap to a huge size.
    std::string text(bytes.size() * 3 - 1, ' ');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text[i * 3] = kDigits[bytes[i] >> 4];
        text[i * 3 + 1] = kDigits[bytes[i] & 0x0F];
    }
    return text;
}

std::vector<std::uint8_t> ParseHexText(std::string_view text, std::size_t maxBytes,
                                       std::string_view separators)
{
    bool isSeparator[256] = {};
    for (char c : separators) {
        // The cast keeps characters above 127 from becoming negative indexes where char is signed.
        isSeparator[static_cast<unsigned char>(c)] = true;
    }
    const auto separator = [&](char c) { return isSeparator[static_cast<unsigned char>(c)]; };

    std::vector<std::uint8_t> bytes;
    // Bounding the guess by the text length keeps a large maxBytes from reserving memory for
    // nothing; the vector still grows when tokens are shorter than two digits.
    bytes.reserve(std::min(maxBytes, text.size() / 3 + 1));
    std::size_t i = 0;
    while (i < text.size() && bytes.size() < maxBytes) {
        if (separator(text[i])) {
            ++i;
            continue;
        }
        // One token: read its leading hex digits, keeping the low 8 bits of the number.
        unsigned value = 0;
        for (int digit; i < text.size() && (digit = HexDigitValue(text[i])) >= 0; ++i) {
            // 1F3 runs through 01 and 1F to F3.
            value = ((value << 4) | static_cast<unsigned>(digit)) & 0xFFu;
        }
        // The rest of the token is skipped, so 4G2 gives 04 and a token with no leading hex digit
        // gives 00.
        while (i < text.size() && !separator(text[i])) {
            ++i;
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

std::span<const std::uint8_t> FirstMessage(std::span<const std::uint8_t> bytes)
{
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0xF7});
    // Without an F7 all bytes count as the message; F0 01 F7 90 gives the first three.
    if (end == bytes.end()) {
        return bytes;
    }
    return bytes.first(static_cast<std::size_t>(end - bytes.begin()) + 1);
}

std::vector<std::uint8_t> SendHexBytes(std::string_view text)
{
    const std::vector<std::uint8_t> bytes = ParseHexText(text, kMaxHexTextBytes, " ");
    // This is a view into bytes, so it is copied out before bytes goes away.
    const auto first = FirstMessage(bytes);
    return {first.begin(), first.end()};
}

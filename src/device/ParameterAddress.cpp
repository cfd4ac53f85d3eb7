/*
 * Converts template address text to numbers and back, and parameter values to and from the 7-bit
 * or 4-bit groups that travel as data bytes. EncodeGroups and ValueFromGroups mirror each other,
 * so the signed offset and the group order must change in both together. ParameterRef has no
 * coding of its own: it passes its size, nibble and signed fields to these functions and takes its
 * limits from the same Pow2.
 */
#include "device/ParameterAddress.h"

#include <cstdio>

namespace {

void ReplaceAll(std::string &text, const std::string &from, const std::string &to)
{
    for (std::size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

int HexDigit(char c)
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

long long Pow2(int bits)
{
    // The cap at 2^62 keeps the result inside a positive long long; nine 7-bit groups (63 bits)
    // already reach it.
    return bits >= 62 ? (1LL << 62) : (1LL << bits);
}

} // namespace

int ParseAddress(const std::string &text, int zeroBasedPart)
{
    if (text == "-1") {
        return kNoAddress;
    }
    char two[16];
    char one[16];
    std::snprintf(two, sizeof two, "%02X", static_cast<unsigned>(zeroBasedPart));
    std::snprintf(one, sizeof one, "%01X", static_cast<unsigned>(zeroBasedPart));
    std::string s = text;
    // The pair goes first: with the single x first, "31xx0D" for part 3 would become 31330D
    // instead of 31030D.
    ReplaceAll(s, "xx", two);
    ReplaceAll(s, "x", one);

    // Like "%X": skip leading blanks, read hex digits until the first other character.
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) {
        ++i;
    }
    // A prefix is skipped when a hex digit follows it; otherwise its 0 is read as the number.
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
        i + 2 < s.size() && HexDigit(s[i + 2]) >= 0) {
        i += 2;
    }
    unsigned long long value = 0;
    bool any = false;
    for (; i < s.size() && HexDigit(s[i]) >= 0; ++i) {
        value = (value << 4) | static_cast<unsigned>(HexDigit(s[i]));
        // Longer text keeps its last eight digits, and FFFFFFFF ends up as -1, the same as
        // kNoAddress.
        value &= 0xFFFFFFFFull;
        any = true;
    }
    if (!any) {
        return kNoAddress;
    }
    return static_cast<int>(static_cast<std::uint32_t>(value));
}

std::string AddressText(int address)
{
    if (address < 0) {
        return "-1";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(address));
    return text;
}

std::vector<std::uint8_t> EncodeGroups(long long value, int size, bool nibble, bool signedValue)
{
    const int bits = BitsPerByte(nibble);
    const int count = size < 1 ? 1 : size;
    if (signedValue) {
        // For one 7-bit byte the offset is 64, so -64 travels as 00, 0 as 40 and 63 as 7F.
        value += Pow2(bits * count) / 2;
    }
    const unsigned long long raw = static_cast<unsigned long long>(value);
    const unsigned mask = (1u << bits) - 1u;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The first byte gets the highest group: 300 in two 7-bit bytes is 300 >> 7 = 2 and 300 &
        // 127 = 44, so 02 2C. Bits above the first group are cut off.
        const int shift = bits * (count - 1 - i);
        bytes[static_cast<std::size_t>(i)] =
            shift >= 64 ? 0 : static_cast<std::uint8_t>((raw >> shift) & mask);
    }
    return bytes;
}

std::string HexGroups(long long value, int size, bool nibble, bool signedValue)
{
    std::string text;
    for (std::uint8_t b : EncodeGroups(value, size, nibble, signedValue)) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", b);
        text += hex;
        text += ' ';
    }
    return text;
}

long long ValueFromGroups(std::span<const std::uint8_t> bytes, int size, bool nibble,
                          bool signedValue)
{
    const int bits = BitsPerByte(nibble);
    const int count = size < 1 ? 1 : size;
    long long raw = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t index = static_cast<std::size_t>(i);
        const long long byte = index < bytes.size() ? (bytes[index] & 0x7F) : 0;
        const int shift = bits * (count - 1 - i);
        // Groups that would start at bit 62 or higher are left out of the sum.
        if (shift < 62) {
            raw += byte << shift;
        }
    }
    if (signedValue) {
        raw -= Pow2(bits * count) / 2;
    }
    return raw;
}

void ParameterRef::SetAddressText(const std::string &text, int zeroBasedPart)
{
    addressText = text;
    address = ParseAddress(text, zeroBasedPart);
}

int ParameterRef::EffectiveAddress() const
{
    // Tested before adding, because -1 plus an offset could look like a real address.
    return address == kNoAddress ? kNoAddress : address + addressOffset;
}

long long ParameterRef::MaxRaw() const
{
    return Pow2(BitsPerByte(nibble) * ByteCount()) - 1;
}

long long ParameterRef::HalfRange() const
{
    return Pow2(BitsPerByte(nibble) * ByteCount()) / 2;
}

long long ParameterRef::ReadValue(std::span<const std::uint8_t> bytes) const
{
    return ValueFromGroups(bytes, ByteCount(), nibble, signedValue);
}

std::string ParameterRef::ValueToDataText(long long value) const
{
    return HexGroups(value, ByteCount(), nibble, signedValue);
}

/*
 * Expands short templates into complete system exclusive messages, as text or as bytes, and
 * computes their checksum. Expand walks the template once, fills in the arguments and leaves marks
 * where byte count and checksum belong. The builders then add the frame, the byte count and the
 * checksum in that order, because the checksum covers the count. BuildSysexBytes works on the
 * blank-separated tokens directly and falls back to BuildSysex for text that they cannot settle,
 * so a change of rules must reach both.
 */
#include "device/SysexTemplate.h"

#include "device/ParameterAddress.h"
#include "midi/CBuffer.h"
#include "midi/HexText.h"

#include <algorithm>
#include <cstdio>

namespace {

/// A count or position digit: its character code minus '0'. A digit missing at the end of the
/// template reads as the terminating character, so it gives a negative number.
int DigitAt(std::string_view text, std::size_t index)
{
    const char c = index < text.size() ? text[index] : '\0';
    return static_cast<int>(c) - '0';
}

char CharAt(std::string_view text, std::size_t index)
{
    return index < text.size() ? text[index] : '\0';
}

std::string Hex2(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value));
    return text;
}

void ReplaceAll(std::string &text, std::string_view from, std::string_view to)
{
    for (std::size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

/// Hands out the call's arguments left to right; what is missing or of the other kind reads as
/// the empty text or 0.
class ArgumentReader
{
  public:
    explicit ArgumentReader(const SysexArgs &args) : m_args(args) {}

    std::string Text()
    {
        if (m_next >= m_args.size()) {
            return {};
        }
        // An argument of the wrong kind is used up too, so the ones after it keep their places.
        const SysexArg &arg = m_args[m_next++];
        const std::string *text = std::get_if<std::string>(&arg);
        return text != nullptr ? *text : std::string();
    }

    std::int32_t Integer()
    {
        if (m_next >= m_args.size()) {
            return 0;
        }
        const SysexArg &arg = m_args[m_next++];
        const int *value = std::get_if<int>(&arg);
        return value != nullptr ? *value : 0;
    }

  private:
    const SysexArgs &m_args;
    std::size_t m_next = 0;
};

/// Where the byte count and the checksum go; they are filled in once the rest is known. Neither
/// character can come from a template or an argument that means anything on the wire.
constexpr char kByteCountMark = '\x01';
constexpr char kChecksumMark = '\x02';

/// What the walk over a template met; filled by Expand.
struct Expansion
{
    std::string output;
    bool framed = false;
    bool hasByteCount = false;
    int byteCountGroups = 0;
    bool hasChecksum = false;
    int checksumStart = 0;
    int byteCount = 0;
    std::vector<SysexArgKind> argumentKinds;
};

/// Walks the template once, emitting tokens (steps before framing).
Expansion Expand(std::string_view t, const SysexArgs &args, const SysexDeviceProperties &device)
{
    Expansion e;
    ArgumentReader reader(args);
    e.framed = !t.empty() && t[0] == 'N';
    std::size_t i = 0;
    while (i < t.size()) {
        char c = t[i];
        if (c == '%') {
            const char token = CharAt(t, i + 1);
            if (token == 's') {
                e.argumentKinds.push_back(SysexArgKind::Text);
                const std::string text = reader.Text();
                e.output += text;
                // A text is counted when # came before it, and the last such text decides. In
                // kMotifBulkBlockTemplate the address also follows #, but %B3 does not add to the
                // count.
                if (e.hasByteCount) {
                    e.byteCount = static_cast<int>(ParseHexText(text).size());
                }
                i += 2;
            } else if (token == 'B' || token == 'b' || token == 'n') {
                e.argumentKinds.push_back(SysexArgKind::Integer);
                const std::int32_t value = reader.Integer();
                // A missing digit gives a negative count, for which both calls below return an
                // empty text.
                const int count = DigitAt(t, i + 2);
                // B writes 8-bit bytes, b 7-bit groups and n 4-bit groups: %B3 with the address
                // 0x300052 becomes "30 00 52 ".
                e.output += token == 'B' ? HexBytes8(value, count)
                                         : HexGroupsText(value, count, token == 'n');
                i += 3;
            } else {
                // An unknown token is dropped together with its % and takes no argument.
                i += 2;
            }
            continue;
        }
        // N itself writes nothing; the character after it is handled at once, so even a % there is
        // copied as plain text.
        if (c == 'N') {
            ++i;
            if (i >= t.size()) {
                break;
            }
            c = t[i];
        }
        switch (c) {
        case 'n': {
            char text[16];
            // One hex digit for device numbers below 16: "1n" for device 2 becomes "12".
            std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(device.deviceNumber));
            e.output += text;
            i += 1;
            break;
        }
        case 'M':
            e.output += device.modelId;
            i += 1;
            break;
        case 'X':
            e.output += kChecksumMark;
            e.hasChecksum = true;
            // The digit is a byte position in the framed message, counted from 0: X5 in the bulk
            // template starts at bh, after F0 43 0n 7F 00.
            e.checksumStart = DigitAt(t, i + 1);
            i += 2;
            break;
        case '#':
            e.output += kByteCountMark;
            e.hasByteCount = true;
            e.byteCountGroups = DigitAt(t, i + 1);
            i += 2;
            break;
        default:
            e.output += c;
            i += 1;
            break;
        }
    }
    return e;
}

} // namespace

std::string BuildSysex(std::string_view templateText, const SysexArgs &args,
                       const SysexDeviceProperties &device)
{
    Expansion e = Expand(templateText, args, device);
    std::string out = std::move(e.output);
    if (e.framed) {
        // A blank that follows N in the template adds to the one written here; the last loop
        // merges them.
        out = "F0 " + Hex2(device.manufacturerId) + " " + out + " F7";
    }
    const std::string mark(1, kChecksumMark);
    if (e.hasByteCount) {
        ReplaceAll(out, std::string(1, kByteCountMark),
                   HexGroupsText(e.byteCount, e.byteCountGroups, false));
    }
    if (e.hasChecksum) {
        // The checksum is taken over the framed message with the byte count already in place.
        std::string copy = out;
        // The placeholder byte gives the copy its final length, from which SysexChecksum finds the
        // end of its range; its value is not summed.
        ReplaceAll(copy, mark, "00");
        CBuffer message;
        message.SetHexText(copy);
        ReplaceAll(out, mark, HexGroupsText(SysexChecksum(message, e.checksumStart), 1, false));
    }
    // Runs of blanks become one blank.
    std::string result;
    result.reserve(out.size());
    for (char c : out) {
        if (c != ' ' || result.empty() || result.back() != ' ') {
            result += c;
        }
    }
    return result;
}

std::vector<std::uint8_t> BuildSysexBytes(std::string_view templateText, const SysexArgs &args,
                                          const SysexDeviceProperties &device)
{
    const Expansion e = Expand(templateText, args, device);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(e.output.size() / 3 + 8);
    if (e.framed) {
        bytes.push_back(static_cast<std::uint8_t>(0xF0));
        bytes.push_back(static_cast<std::uint8_t>(device.manufacturerId & 0xFF));
    }
    std::vector<std::size_t> countAt;
    std::vector<std::size_t> checksumAt;
    const std::string_view text = e.output;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t end = std::min(text.find(' ', i), text.size());
        const std::string_view token = text.substr(i, end - i);
        i = end;
        if (token.size() == 1 && token[0] == kByteCountMark) {
            countAt.push_back(bytes.size());
            // Makes room for the count so that later positions are right; a count digit that is
            // missing or 0 reserves nothing.
            bytes.resize(bytes.size() + static_cast<std::size_t>(std::max(e.byteCountGroups, 0)));
            continue;
        }
        if (token.size() == 1 && token[0] == kChecksumMark) {
            checksumAt.push_back(bytes.size());
            bytes.push_back(0);
            continue;
        }
        if (token.find_first_of("\x01\x02\t\r\n") != std::string_view::npos) {
            // A placeholder glued to other characters joins their token, and a tab or line break
            // separates tokens only for the checksum: the text's own rules decide.
            return SendHexBytes(BuildSysex(templateText, args, device));
        }
        // Reads up to the first character that is no hex digit and keeps the low eight bits: "123"
        // gives 23, and a token that starts with another character gives 00.
        unsigned value = 0;
        for (std::size_t k = 0; k < token.size(); ++k) {
            const int digit = HexDigitValue(token[k]);
            if (digit < 0) {
                break;
            }
            value = ((value << 4) | static_cast<unsigned>(digit)) & 0xFFu;
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    if (e.framed) {
        bytes.push_back(static_cast<std::uint8_t>(0xF7));
    }
    if (!countAt.empty() && e.byteCountGroups > 0) {
        const auto groups = EncodeGroups(e.byteCount, e.byteCountGroups, false, false);
        for (std::size_t at : countAt) {
            std::copy(groups.begin(), groups.end(),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    if (!checksumAt.empty()) {
        CBuffer message;
        message.SetData(bytes);
        const auto checksum = static_cast<std::uint8_t>(SysexChecksum(message, e.checksumStart));
        for (std::size_t at : checksumAt) {
            bytes[at] = checksum;
        }
    }
    // Bytes beyond the length that FirstMessage reports are cut off.
    const auto first = FirstMessage(bytes);
    bytes.resize(first.size());
    return bytes;
}

std::vector<SysexArgKind> SysexArgumentKinds(std::string_view templateText)
{
    // Runs the builders' own walk without arguments, where missing ones read as empty or 0, so the
    // kinds come in the order in which a build would use the arguments up.
    return Expand(templateText, {}, SysexDeviceProperties{}).argumentKinds;
}

std::string HexBytes8(std::int32_t value, int count)
{
    std::string text;
    // Writes the highest byte first, and a negative value extends its sign: -2 in two bytes is "FF
    // FE ".
    for (int k = count - 1; k >= 0; --k) {
        const int shift = 8 * k;
        // An arithmetic shift by 32 or more leaves only the sign.
        const std::int32_t shifted = shift >= 32 ? (value < 0 ? -1 : 0) : (value >> shift);
        text += Hex2(shifted & 0xFF);
        text += ' ';
    }
    return text;
}

std::string HexGroupsText(std::int32_t value, int count, bool nibble)
{
    // HexGroups would raise such a count to 1 and write a byte.
    if (count <= 0) {
        return {};
    }
    return HexGroups(value, count, nibble, false);
}

std::int64_t ValueFromBytes8(std::span<const std::uint8_t> bytes, int count)
{
    std::int64_t value = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t index = static_cast<std::size_t>(i);
        const std::int64_t byte = index < bytes.size() ? bytes[index] : 0;
        const int shift = 8 * (count - 1 - i);
        // The sum takes the lowest seven bytes and leaves out higher ones. Bytes 01 02 with count
        // 2 give 256 + 2 = 258.
        if (shift < 56) {
            value += byte << shift;
        }
    }
    return value;
}

int SysexChecksum(const CBuffer &buffer, int start)
{
    const int length = buffer.Size();
    // With no byte between start and the checksum place there is nothing to sum, and the result is
    // 0.
    if (start < 0 || start >= length || length - 2 < 0 || start >= length - 2) {
        return 0;
    }
    unsigned sum = 0;
    for (int i = start; i <= length - 3; ++i) {
        sum += buffer.GetByte(i);
    }
    // Brings sum plus checksum to a multiple of 128. For the edit buffer's bulk header the bytes
    // 00 00 0E 4F 00 sum to 93, giving 35 (23 hex); the outer remainder turns 128 into 0.
    return static_cast<int>((128 - (sum % 128)) % 128);
}

void SetChecksumByte(CBuffer &buffer, int value)
{
    if (buffer.Size() >= 2) {
        buffer.SetByte(buffer.Size() - 2, static_cast<std::uint8_t>(value));
    }
}

void UpdateChecksum(CBuffer &buffer, int start)
{
    // The old checksum byte lies outside the sum, so this can be repeated after each edit of the
    // buffer.
    SetChecksumByte(buffer, SysexChecksum(buffer, start));
}

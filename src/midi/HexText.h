#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Most bytes read from one hex text; further tokens are ignored.
constexpr std::size_t kMaxHexTextBytes = 65535;
/// The separators of hex text: blank, tab, carriage return, line feed.
constexpr std::string_view kHexSeparators = " \t\r\n";

/// Bytes as hex text: two upper-case digits per byte, one blank between bytes, none at the end
/// ("F0 43 10"). No bytes give the empty text.
std::string HexText(std::span<const std::uint8_t> bytes);

/// The value 0..15 of one hexadecimal digit (either case), or -1 for any other character.
int HexDigitValue(char c);

/// Reads hex text: the text is cut into tokens at runs of separator characters; each token is read
/// as a hexadecimal number up to its first non-hex character and gives the number's low 8 bits
/// ("1FF" gives FF); a token that does not begin with a hex digit gives 0. At most maxBytes bytes
/// are read.
std::vector<std::uint8_t> ParseHexText(std::string_view text,
                                       std::size_t maxBytes = kMaxHexTextBytes,
                                       std::string_view separators = kHexSeparators);

/// The bytes that go on the wire: everything up to and including the first F7, or all bytes when
/// there is no F7. Bytes after the first F7 are never sent.
std::span<const std::uint8_t> FirstMessage(std::span<const std::uint8_t> bytes);

/// The bytes a single hex message sends: read with only blanks as separators (a tab or line break
/// is part of its token), cut after the first F7.
std::vector<std::uint8_t> SendHexBytes(std::string_view text);

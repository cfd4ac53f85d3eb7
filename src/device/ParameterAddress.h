#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

/// "No address": a parameter with this address never matches a message and is never sent.
constexpr int kNoAddress = -1;

/// Reads a template address text for a part index: "-1" is no address; every "xx" becomes the part
/// index as two upper-case hex digits, then every remaining "x" one hex digit, and the result is
/// read as a hexadecimal number ("31xx0D" for part 3 is 0x31030D). Text that does not read as a
/// number gives kNoAddress. Part indexes are 0-based.
int ParseAddress(const std::string &text, int zeroBasedPart = 0);

/// The address as six upper-case hex digits ("300052"), or "-1" for none.
std::string AddressText(int address);

/// The three header bytes of an address, high first (each below 0x80 for a valid address).
inline std::uint8_t AddressHigh(int address)
{
    return static_cast<std::uint8_t>(address >> 16);
}
inline std::uint8_t AddressMid(int address)
{
    return static_cast<std::uint8_t>(address >> 8);
}
inline std::uint8_t AddressLow(int address)
{
    return static_cast<std::uint8_t>(address);
}

/// Bits carried by each data byte: 4 with the nibble flag, else 7.
inline int BitsPerByte(bool nibble)
{
    return nibble ? 4 : 7;
}

/// Encodes a raw value into size data bytes, most significant group first, each masked to the
/// group width. With signedValue the value is first offset by half the range.
std::vector<std::uint8_t> EncodeGroups(long long value, int size, bool nibble, bool signedValue);

/// The encoded bytes as text, each byte "%02X " (two upper-case hex digits and one blank).
std::string HexGroups(long long value, int size, bool nibble, bool signedValue = false);

/// Decodes size data bytes (each masked with 0x7F), most significant group first; with
/// signedValue the result is offset back by half the range. Missing bytes read as 0.
long long ValueFromGroups(std::span<const std::uint8_t> bytes, int size, bool nibble,
                          bool signedValue = false);

/// What a bound control knows about its parameter: where it lives and how its value is carried.
struct ParameterRef
{
    std::string addressText;  ///< as written in the template
    int address = kNoAddress; ///< parsed, part placeholders substituted
    int addressOffset = 0;    ///< added to the parsed address (section base shifts)
    int size = 1;             ///< data bytes, at least 1
    bool nibble = false;      ///< 4 bits per data byte instead of 7
    bool signedValue = false; ///< stored offset by half the range

    /// Parses addressText for the part index into address.
    void SetAddressText(const std::string &text, int zeroBasedPart = 0);
    /// The parsed address plus the offset, or kNoAddress when there is no address.
    int EffectiveAddress() const;
    int ByteCount() const { return size < 1 ? 1 : size; }
    /// 2^(bits * size) - 1.
    long long MaxRaw() const;
    /// 2^(bits * size) / 2.
    long long HalfRange() const;
    /// Decodes the value whose first data byte is bytes[0].
    long long ReadValue(std::span<const std::uint8_t> bytes) const;
    /// The value as data text ("%02X " groups), offset when signed.
    std::string ValueToDataText(long long value) const;
};

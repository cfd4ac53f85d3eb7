#pragma once

#include "base/Containers.h"

#include <string>

/// Bank key of the instrument's Master bank (high 127, low 127).
constexpr int kMastersBankKey = 0x7F7F;
/// Bank key of an invalid pair.
constexpr int kInvalidBankKey = 0xFFFF;

/// A pair of 7-bit numbers (bank select MSB/LSB, or the two bytes of a list value).
/// Valid when both lie in 0..127; the invalid pair is (-1, -1).
class MidiWord
{
  public:
    MidiWord() = default;
    MidiWord(int highValue, int lowValue) : high(highValue), low(lowValue) {}
    virtual ~MidiWord() = default;
    MidiWord(const MidiWord &) = default;
    MidiWord &operator=(const MidiWord &) = default;

    virtual bool IsValid() const { return high >= 0 && high <= 127 && low >= 0 && low <= 127; }

    /// high * 256 + low of a valid pair; 0xFFFF for an invalid one.
    int GetBankKey() const { return IsValid() ? high * 256 + low : kInvalidBankKey; }
    /// high = key >> 8, low = key & 0xFF; the invalid pair when either exceeds 127.
    void SetBankKey(int key);
    /// high = (n >> 7) & 0x7F, low = n & 0x7F; the invalid pair when that is not valid.
    void SetFrom14Bit(int n);
    /// The 14-bit number high * 128 + low, or -1 for an invalid pair.
    int Get14Bit() const { return IsValid() ? high * 128 + low : -1; }
    void Invalidate()
    {
        high = -1;
        low = -1;
    }

    bool operator==(const MidiWord &other) const { return high == other.high && low == other.low; }

    int high = -1;
    int low = -1;
};

/// One entry of a value list: the two numbers and the label the list shows.
class MidiValue : public MidiWord
{
  public:
    MidiValue() = default;
    MidiValue(int highValue, int lowValue, std::string labelText)
        : MidiWord(highValue, lowValue), label(std::move(labelText))
    {}

    std::string label;
};

/// A value list in list order.
class MidiValueVector : public Vector<MidiValue>
{};

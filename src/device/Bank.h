#pragma once

#include "base/MidiWord.h"

#include <string>

/// A bank of the instrument: high = bank select MSB, low = bank select LSB, each 0..127.
/// The pair (-1, -1) is the invalid bank; its key is 0xFFFF.
class Bank : public MidiWord
{
  public:
    Bank() = default;
    Bank(int msb, int lsb) : MidiWord(msb, lsb) {}
    ~Bank() override = default;
    Bank(const Bank &) = default;
    Bank &operator=(const Bank &) = default;

    /// The bank of a key (high = key >> 8, low = key & 0xFF); invalid when either exceeds 127.
    static Bank FromKey(int bankKey);

    /// "%03d/%03d" of MSB and LSB: the bank (63, 0) gives "063/000".
    std::string FormatBankNumber() const;
};

#pragma once

#include <cstdint>
#include <vector>

/// A Motif ES parameter change of one data byte: F0 43 10 7F 00 ah am al dd F7.
inline std::vector<std::uint8_t> ParameterChange(int address, int value)
{
    return {0xF0,
            0x43,
            0x10,
            0x7F,
            0x00,
            static_cast<std::uint8_t>((address >> 16) & 0x7F),
            static_cast<std::uint8_t>((address >> 8) & 0x7F),
            static_cast<std::uint8_t>(address & 0x7F),
            static_cast<std::uint8_t>(value),
            0xF7};
}

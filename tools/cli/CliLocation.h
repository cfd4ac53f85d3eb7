#pragma once

#include <string>

/// Memory location of the performance edit buffer.
constexpr int kCliEditBufferLocation = 0x4F00;

/// The memory location hh ll (0x4000 + n - 1) of "USER:n" with n from 1 to 128 ("user:n" too);
/// -1 for any other text.
int ParseUserPerformance(const std::string &text);

/// A whole number of milliseconds from 0 to 600000; -1 for any other text.
int ParseMilliseconds(const std::string &text);

/*
 * Turns command-line words into a memory location or a waiting time; both parsers rest on one
 * strict digit reader and use -1 for refused text.
 */
#include "CliLocation.h"

#include <cctype>
#include <cstdlib>

namespace {
constexpr int kUserPerformanceBase = 0x4000;
constexpr int kUserPerformances = 128;
constexpr long kLongestWaitMs = 600000;

/// A whole decimal number from text, or -1.
long ParseNumber(const std::string &text)
{
    // Nine digits at most: 999999999 still fits a 32-bit long, so strtol cannot overflow.
    if (text.empty() || text.size() > 9) {
        return -1;
    }
    // Signs and blanks are refused too, so a negative result can only mean failure.
    for (const char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return -1;
        }
    }
    return std::strtol(text.c_str(), nullptr, 10);
}
} // namespace

int ParseUserPerformance(const std::string &text)
{
    const std::string prefix = "USER:";
    if (text.size() <= prefix.size()) {
        return -1;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return -1;
        }
    }
    const long number = ParseNumber(text.substr(prefix.size()));
    if (number < 1 || number > kUserPerformances) {
        return -1;
    }
    // "USER:1" gives 0x4000 and "USER:128" gives 0x407F.
    return kUserPerformanceBase + static_cast<int>(number) - 1;
}

int ParseMilliseconds(const std::string &text)
{
    const long number = ParseNumber(text);
    // The -1 of a failed parse is below the limit and passes through.
    return number > kLongestWaitMs ? -1 : static_cast<int>(number);
}

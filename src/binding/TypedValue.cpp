/*
 * Turns keyboard input into parameter values, either as digits or as letters that search a list.
 * Digits pass a syntax check and are then matched against the displayed number of each raw value
 * in the range. For letters, the prefix collected by Add is what FindListEntry expects; both sides
 * are lower-cased, so case does not matter.
 */
#include "binding/TypedValue.h"

#include "binding/ValueFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace {
constexpr std::size_t kMaxDigits = 6;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// prefix must already be lower case, since only the label is converted. A label shorter than the
// prefix yields a shorter substring and so cannot match.
bool StartsWith(const std::string &label, const std::string &prefix)
{
    const std::size_t start = label.find_first_not_of(' ');
    if (start == std::string::npos) {
        return false;
    }
    return Lower(label.substr(start, prefix.size())) == prefix;
}
} // namespace

bool IsTypedValueText(const std::string &text)
{
    const std::size_t digitsFrom = !text.empty() && text.front() == '-' ? 1 : 0;
    if (text.size() - digitsFrom > kMaxDigits) {
        return false;
    }
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digitsFrom), text.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::optional<int> RawFromTypedValue(const ValueFormat &format, int min, int max,
                                     const std::string &typed)
{
    // The syntax check also accepts "" and "-", which std::stod would throw on, so they are turned
    // away here.
    if (!IsTypedValueText(typed) || typed.empty() || typed == "-" || min > max) {
        return std::nullopt;
    }
    const double wanted = std::stod(typed);
    int best = min;
    double bestDistance = std::numeric_limits<double>::infinity();
    // Trying every raw value avoids inverting the formula, so zero or negative factors need no
    // special case. With offset -64 and no scaling, "10" selects raw 74.
    for (int raw = min; raw <= max; ++raw) {
        double shown = static_cast<double>(format.offset) + raw;
        if (format.divide != 0) {
            shown /= format.divide;
        }
        if (format.multi != 0) {
            shown *= format.multi;
        }
        const double distance = std::abs(shown - wanted);
        if (distance < bestDistance) {
            best = raw;
            bestDistance = distance;
        }
    }
    return best;
}

const std::string &CTypeAhead::Add(const std::string &text, std::int64_t nowMs)
{
    // A gap of exactly kTypeAheadPauseMs still extends the prefix.
    if (nowMs - m_lastMs > kTypeAheadPauseMs) {
        m_prefix.clear();
    }
    m_lastMs = nowMs;
    m_prefix += Lower(text);
    return m_prefix;
}

int FindListEntry(const MidiValueVector &values, int min, int max, int current,
                  const std::string &prefix)
{
    const int last = std::min(max, static_cast<int>(values.Size()) - 1);
    if (prefix.empty() || min > last) {
        return -1;
    }
    // One letter typed again and again steps through that letter's entries.
    const bool repeated = std::all_of(prefix.begin(), prefix.end(),
                                      [&prefix](char c) { return c == prefix.front(); });
    const std::string wanted = Lower(repeated ? prefix.substr(0, 1) : prefix);
    const int count = last - min + 1;
    const int from = current >= min && current <= last ? current - min : -1;
    // A longer prefix may still describe the current entry; it stays then.
    const int firstStep = repeated ? 1 : 0;
    for (int step = firstStep; step <= count; ++step) {
        // Wraps within min..last. For 0..4 with current 3, steps 1 to 5 visit 4, 0, 1, 2, 3; with
        // no valid current (from = -1), step 1 starts at min.
        const int index = min + ((from + step) % count + count) % count;
        if (step == 0 && from < 0) {
            continue;
        }
        if (StartsWith(values[static_cast<std::size_t>(index)].label, wanted)) {
            return index;
        }
    }
    return -1;
}

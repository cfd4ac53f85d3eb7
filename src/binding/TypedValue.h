#pragma once

#include "base/MidiWord.h"

#include <cstdint>
#include <optional>
#include <string>

struct ValueFormat;

/// Whether text is what a typed value may look like while it is being typed: an optional
/// leading minus sign followed by up to six digits ("" and "-" too).
bool IsTypedValueText(const std::string &text);

/// The raw value of min..max whose number in the display units of format,
/// (offset + raw) / divide * multi, lies nearest to the typed number; the lower raw value on a
/// tie. A number beyond the range gives its nearer end. nullopt for text that is no number
/// ("", "-", letters) or an empty range. A value list does not matter: the number is the one the
/// offset gives ("-12" for a pan shown as "L12").
std::optional<int> RawFromTypedValue(const ValueFormat &format, int min, int max,
                                     const std::string &typed);

/// Letters typed on a list: collects them into a prefix while they come within
/// kTypeAheadPauseMs of each other, and starts a new prefix after a longer pause.
class CTypeAhead
{
  public:
    static constexpr std::int64_t kTypeAheadPauseMs = 1000;

    /// Adds the typed text at nowMs (milliseconds of any steady clock) and returns the prefix.
    const std::string &Add(const std::string &text, std::int64_t nowMs);
    void Clear() { m_prefix.clear(); }

  private:
    std::string m_prefix;
    std::int64_t m_lastMs = 0;
};

/// The entry of values within min..max to jump to for prefix: the first one after current
/// (wrapping around, current itself last) whose label starts with prefix, ignoring case and
/// leading blanks; a prefix of one letter repeated ("bbb") steps through the entries of that
/// letter. -1 when none matches.
int FindListEntry(const MidiValueVector &values, int min, int max, int current,
                  const std::string &prefix);

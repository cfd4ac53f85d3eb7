#pragma once

#include "base/MidiWord.h"

#include <string>

class CIniFile;

/// How a raw parameter value is shown: an offset, a divisor, a factor and a unit, or the label of
/// a value-list entry, optionally behind a zero-padded index number. Part of the edit and range
/// item descriptions; the value list is loaded when the control is created.
struct ValueFormat
{
    std::string items;         ///< "items": a list name of the store, or labels separated by "|"
    int offset = 0;            ///< "offset": added to the raw value before showing it
    int divide = 0;            ///< "divide": divisor; above 0 also shows one decimal
    int multi = 0;             ///< "multi": factor applied after dividing (0 = none)
    std::string metric;        ///< "metric": unit written directly after the number or label
    int numbers = 0;           ///< "numbers": digits of a leading zero-padded raw value (0 = none)
    MidiValueVector valueList; ///< entries by raw value; empty when items is empty

    /// Fills valueList from items: nothing when items is empty; labels split at "|" when it holds
    /// one (runs of "|" count as one separator, separators at either end are ignored; entries have
    /// no numbers); otherwise the list of that name in store (left empty when store is null or
    /// has no such list).
    void LoadValueList(const CIniFile *store);

    /// The text a control shows for a raw value: "" for -1 (no value yet); with a value list the
    /// label of entry value followed by the metric ("" outside the list; an entry whose label is
    /// not known shows its number without the metric, see EntryText); otherwise
    /// (offset + value) / divide * multi in single precision, with one decimal when divide is
    /// above 0, followed by the metric and, when offset is negative and the result positive,
    /// preceded by "+". With numbers n > 0 the raw value, n digits with leading zeros, and a
    /// blank come first.
    std::string GetDisplayText(int value) const;
};

/// The text of entry index of values: its label, or, when the label is empty (not known), the
/// number the entry stands for: its 14-bit number high * 128 + low when it carries numbers, else
/// its index. "" outside the list.
std::string EntryText(const MidiValueVector &values, int index);

/// The text of a raw value that no entry of its list holds: "Unknown (hh ll)" with the two 7-bit
/// groups in upper-case hexadecimal when the parameter has two or more data bytes, else the
/// plain decimal number.
std::string UnknownValueText(long long raw, int byteCount);

#pragma once

#include "base/MidiWord.h"

#include <string>

class CIniFile;
class CIniSection;

/// Most entries a value list can hold: a list indexes at most the 14-bit value range, so a larger
/// "Total" is damaged data and is cut to this many entries.
constexpr int kMaxValueListEntries = 16384;

/// Reads entry index of a value list (the line whose key is the decimal text of index) into a
/// MidiValue. Format keys of the list: "Size" (numbers per entry, 1 or 2; missing or 0 is 2),
/// "Hex" (non-zero: numbers are hexadecimal) and "Name" (not empty forces size 2).
/// - no such entry: (-1, -1) and an empty label;
/// - no comma: the whole text is the label, numbers (-1, -1);
/// - otherwise the comma-separated, trimmed tokens (empty ones skipped) are read as
///   size 1: low, label (high 0); size 2 with a four-character first token: a hexadecimal
///   14-bit number, label; size 2 otherwise: high, low, label. Further tokens are ignored and a
///   number that does not read stays -1.
MidiValue ParseValueListEntry(const CIniSection &list, int index);

/// Replaces the contents of values with the entries 0 .. "Total"-1 of the list listName in store
/// (a missing entry as (-1, -1) with an empty label). An absent list leaves values empty.
void LoadValueList(MidiValueVector &values, const CIniFile &store, const std::string &listName);

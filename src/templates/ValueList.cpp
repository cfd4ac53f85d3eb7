/*
 * Turns one section of the INI store into a vector of MIDI values. LoadValueList finds the section
 * and calls ParseValueListEntry for each index below its "Total". That function reads the format
 * keys, splits the entry at commas and scans the number tokens, leaving a number at its default
 * when its token does not read.
 */
#include "templates/ValueList.h"

#include "templates/IniFile.h"
#include "templates/TextFile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

/// Reads a number the way "%d" / "%x" do: leading white space, an optional sign (and "0x" for
/// hexadecimal), then digits. Returns false and leaves number untouched when nothing reads.
bool ScanNumber(const std::string &text, int base, int &number)
{
    const char *begin = text.c_str();
    char *end = nullptr;
    const long long scanned = std::strtoll(begin, &end, base);
    if (end == begin) {
        return false;
    }
    // Clamping comes before the cast, so "99999999999" in base 10 gives INT_MAX instead of a
    // wrapped number.
    number = static_cast<int>(std::clamp<long long>(scanned, INT_MIN, INT_MAX));
    return true;
}

/// The tokens between commas, trimmed; runs of commas and commas at either end give no token.
std::vector<std::string> SplitAtCommas(std::string_view text)
{
    std::vector<std::string> tokens;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find(',', begin);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        // A piece holding only blanks passes this check and becomes an empty token, so it still
        // takes up a position: "1, ,X" gives "1", "" and "X".
        if (end > begin) {
            tokens.emplace_back(TrimWhiteSpace(text.substr(begin, end - begin)));
        }
        begin = end + 1;
    }
    return tokens;
}

} // namespace

MidiValue ParseValueListEntry(const CIniSection &list, int index)
{
    int size = list.GetInteger("Size");
    // GetInteger gives 0 for a missing key too, so both cases end up as 2.
    if (size == 0) {
        size = 2;
    }
    const int base = list.GetInteger("Hex") != 0 ? 16 : 10;
    if (!list.GetValue("Name").empty()) {
        size = 2;
    }

    MidiValue value;
    const IniLine *entry = list.GetLine(index);
    if (entry == nullptr) {
        return value;
    }
    if (entry->value.find(',') == std::string::npos) {
        value.label = entry->value;
        return value;
    }

    const std::vector<std::string> tokens = SplitAtCommas(entry->value);
    // A position past the last token reads as "", which ScanNumber rejects, so short entries need
    // no length checks below.
    auto token = [&tokens](std::size_t i) { return i < tokens.size() ? tokens[i] : std::string(); };
    if (size == 1) {
        value.high = 0;
        ScanNumber(token(0), base, value.low);
        value.label = token(1);
    } else if (token(0).size() == 4) {
        // Four characters are read as hexadecimal whatever "Hex" says: "0101,Foo" gives 0x0101,
        // which is 257, and the label "Foo".
        int number = 0;
        if (ScanNumber(token(0), 16, number)) {
            value.SetFrom14Bit(number);
        }
        value.label = token(1);
    } else {
        // With base 10, "1, 2, Foo" gives high 1, low 2 and label "Foo".
        ScanNumber(token(0), base, value.high);
        ScanNumber(token(1), base, value.low);
        value.label = token(2);
    }
    return value;
}

void LoadValueList(MidiValueVector &values, const CIniFile &store, const std::string &listName)
{
    values.RemoveAll();
    const CIniSection *list = store.FindSection(listName);
    if (list == nullptr) {
        return;
    }
    // A missing, zero or negative "Total" makes the loop run no times, leaving values empty.
    const int total = std::min(list->GetInteger("Total"), kMaxValueListEntries);
    for (int i = 0; i < total; ++i) {
        values.Add(ParseValueListEntry(*list, i));
    }
}

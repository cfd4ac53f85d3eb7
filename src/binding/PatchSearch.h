#pragma once

#include "base/MidiWord.h"

#include <string>
#include <vector>

class BankVector;
class IBankNames;
class ISettingsStore;

/// One result of a name search. In patch mode all three texts are filled and value is the patch
/// code (bank MSB << 16) | (bank LSB << 8) | program, -1 when the bank has no valid number; in
/// parameter mode only name is filled and value is the entry's index in its value list.
struct SearchRow
{
    std::string name;
    std::string bank;
    std::string program;
    int value = -1;

    bool operator==(const SearchRow &) const = default;
};

/// text with the letters A..Z made lower-case; other bytes stay as they are.
std::string LowerAscii(std::string text);
/// text without the blanks, tabs and line ends at either end.
std::string TrimBlanks(const std::string &text);
/// Whether a program name stands for an empty memory place: "", "---" or "(empty)".
bool IsEmptyProgramName(const std::string &name);

/// Every program of every bank, in bank order and then program order, whose name contains text
/// regardless of case (an empty text matches every name). Empty places are never listed. bank is
/// GetBankName(key, with the map) and program FormatPatchNumber(program, 2), as "001 (A01)".
std::vector<SearchRow> SearchPatches(const BankVector &banks, const IBankNames &bankNames,
                                     const std::string &text);
/// Every entry of values, in order, whose label contains text regardless of case.
std::vector<SearchRow> SearchValueList(const MidiValueVector &values, const std::string &text);

/// Settings section of the patch search's history.
inline constexpr const char *kPatchHistorySection = "Patches";

/// The recent search texts of one search (newest first), kept in a settings section as
/// "History0" .. "History10".
class CSearchHistory
{
  public:
    /// The size of the history plus the text just searched.
    static constexpr int kStoredEntries = 11;

    /// Loads the history of section from store: "History0", "History1", ... in order until the
    /// first empty or missing one. store must outlive this.
    CSearchHistory(ISettingsStore &store, std::string section);

    const std::vector<std::string> &Entries() const { return m_entries; }
    const std::string &Section() const { return m_section; }

    /// Puts the trimmed text at the top, drops an older identical entry and all beyond the
    /// stored number, and writes the entries to the store. An empty text changes nothing.
    /// Returns whether text was added.
    bool Remember(const std::string &text);

  private:
    ISettingsStore &m_store; // not owned
    std::string m_section;
    std::vector<std::string> m_entries;
};

/*
 * Searches patch names or value lists for a text regardless of case, and keeps the recent search
 * texts in the settings store. Both searches lower-case the text once and compare it with each
 * lower-cased name, producing rows in the order of their source. CSearchHistory loads its entries
 * when constructed and writes them back on each successful Remember; the searches themselves do
 * not touch it.
 */
#include "binding/PatchSearch.h"

#include "device/BankVector.h"
#include "device/IBankNames.h"
#include "device/ISettingsStore.h"
#include "device/Patch.h"

#include <algorithm>
#include <utility>

namespace {

// The second argument must already be lower-case; only the name is converted here, so a capital in
// it would never match.
bool Contains(const std::string &name, const std::string &lowerText)
{
    return lowerText.empty() || LowerAscii(name).find(lowerText) != std::string::npos;
}

std::string HistoryName(int index)
{
    return "History" + std::to_string(index);
}

} // namespace

std::string LowerAscii(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string TrimBlanks(const std::string &text)
{
    constexpr const char *kBlanks = " \t\r\n";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool IsEmptyProgramName(const std::string &name)
{
    return name.empty() || name == kUnnamedProgram || name == "(empty)";
}

std::vector<SearchRow> SearchPatches(const BankVector &banks, const IBankNames &bankNames,
                                     const std::string &text)
{
    const std::string lowerText = LowerAscii(text);
    std::vector<SearchRow> rows;
    for (std::size_t b = 0; b < banks.Size(); ++b) {
        const BankInfo &info = banks.GetAt(b);
        const bool valid = info.bank.IsValid();
        std::string bankName; // looked up once per bank, at its first match
        bool named = false;
        for (int program = 0; program < info.programCount; ++program) {
            const std::string name = info.GetName(program);
            // Empty places are dropped before the text is compared, so even a search for "---"
            // does not list them.
            if (IsEmptyProgramName(name) || !Contains(name, lowerText)) {
                continue;
            }
            if (!named) {
                bankName = bankNames.GetBankName(info.bank.GetBankKey(), true);
                named = true;
            }
            // Bank bytes 0x57 and 0x40 with program 5 give 0x574005. A bank without a valid number
            // still lists its programs, but with -1.
            const int value = valid ? (info.bank.high << 16) | (info.bank.low << 8) | program : -1;
            rows.push_back(
                {name, bankName, FormatPatchNumber(program, PatchNumberStyle::Both), value});
        }
    }
    return rows;
}

std::vector<SearchRow> SearchValueList(const MidiValueVector &values, const std::string &text)
{
    const std::string lowerText = LowerAscii(text);
    std::vector<SearchRow> rows;
    const auto &entries = values.Items();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (Contains(entries[i].label, lowerText)) {
            // The value is the position in the full list, not among the matches.
            rows.push_back({entries[i].label, {}, {}, static_cast<int>(i)});
        }
    }
    return rows;
}

CSearchHistory::CSearchHistory(ISettingsStore &store, std::string section)
    : m_store(store), m_section(std::move(section))
{
    // Reading stops at the first gap, so entries stored behind it are not loaded.
    for (int i = 0; i < kStoredEntries; ++i) {
        std::string entry = m_store.GetString(m_section, HistoryName(i), {});
        if (entry.empty()) {
            break;
        }
        m_entries.push_back(std::move(entry));
    }
}

bool CSearchHistory::Remember(const std::string &text)
{
    // This copy is made before the list changes, so text may refer to one of the Entries.
    std::string entry = TrimBlanks(text);
    if (entry.empty()) {
        return false;
    }
    // Removing the old copy first moves a repeated text to the top without using a second place.
    // The comparison is exact: "Piano" and "piano" are two entries.
    std::erase(m_entries, entry);
    m_entries.insert(m_entries.begin(), std::move(entry));
    if (m_entries.size() > static_cast<std::size_t>(kStoredEntries)) {
        m_entries.resize(kStoredEntries);
    }
    // Inserting at the top shifts the other entries, so every slot is written again and not just
    // the first.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        m_store.WriteString(m_section, HistoryName(static_cast<int>(i)), m_entries[i]);
    }
    return true;
}

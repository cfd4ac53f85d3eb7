// Name search of the patch selection dialog and its history of search texts.

#include "binding/PatchSearch.h"

#include "CaseName.h"
#include "device/BankNameMap.h"
#include "device/BankVector.h"
#include "device/MemorySettingsStore.h"
#include "templates/IniFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Readable rows in failure messages (found by gtest next to SearchRow).
void PrintTo(const SearchRow &row, std::ostream *out)
{
    *out << '{' << row.name << " | " << row.bank << " | " << row.program << " | " << row.value
         << '}';
}

namespace {

// The position in names becomes the zero-based program number, so a placeholder such as "---" has
// to stay in the list to keep the later names at their places. The index is not checked against
// count here.
std::unique_ptr<BankInfo> MakeBank(int key, int count, const std::vector<std::string> &names)
{
    auto bank = std::make_unique<BankInfo>(key, count);
    for (std::size_t i = 0; i < names.size(); ++i) {
        bank->names[i] = names[i]; // also beyond the count, which must never be listed
    }
    return bank;
}

/// PRE1 with mixed-case names and empty places, an unnamed bank 063/016, an invalid bank and a
/// bank of three programs whose fourth name lies beyond its count.
struct SearchBanks
{
    BankNameMap bankNames;
    BankVector banks;

    // The order of the Add calls is the order the tests expect back: bank 0x3F10 goes in before
    // 0x3F08, so its rows come first although its key is higher. Reordering the calls changes the
    // expected lists.
    SearchBanks()
    {
        bankNames.Set(0x3F00, "PRE1");
        bankNames.Set(0x3F08, "USER1");
        // "---", "(empty)" and the empty text are places without a program. They are not listed,
        // yet they still count as positions: "Ap:Full Grand" at index 2 is program 003 with code
        // 0x3F0002.
        banks.Add(MakeBank(
            0x3F00, 128,
            {"Pd:Warm pad", "---", "Ap:Full Grand", "(empty)", "PAD Sweep", "", "Pd:Padded"}));
        // Key 0x3F10 is left out of bankNames on purpose. Its rows then show the two halves of the
        // key instead: 0x3F is 63 and 0x10 is 16, which gives "063/016".
        banks.Add(MakeBank(0x3F10, 128, {"St:Strings", "Sp:Padlock"}));
        banks.Add(MakeBank(kInvalidBankKey, 128, {"Dark pad"}));
        // With a count of 3, indexes 0 to 2 are valid. "Pd:Hidden pad" sits at index 3 and
        // contains "pad", so a search that ignored the count would show up in the "pad" cases.
        banks.Add(MakeBank(0x3F08, 3, {"Ld:Lead", "---", "Syn", "Pd:Hidden pad"}));
    }
};

// Keeps the order and any repeated rows, so comparing the result with a list also catches a wrong
// order or a row listed twice.
std::vector<std::string> Names(const std::vector<SearchRow> &rows)
{
    std::vector<std::string> names;
    for (const SearchRow &row : rows) {
        names.push_back(row.name);
    }
    return names;
}

// One search text with the complete list of names it must find. The names of the cases end up in
// gtest test names, so they stay unique and use letters and digits.
struct SearchCase
{
    std::string name;
    std::string text;
    std::vector<std::string> expected;
};

class PatchSearchTest : public testing::TestWithParam<SearchCase>
{};

TEST_P(PatchSearchTest, ListsMatchingNamesInBankOrder)
{
    const SearchBanks data;
    EXPECT_EQ(Names(SearchPatches(data.banks, data.bankNames, GetParam().text)),
              GetParam().expected);
}

// An empty text matches every named program, and case is ignored in both directions. "-" and
// "empty" occur just in placeholders, so these cases fail if a placeholder is searched like a
// name. The blank in "l g" has to match the one between "Full" and "Grand".
INSTANTIATE_TEST_SUITE_P(Cases, PatchSearchTest,
                         testing::ValuesIn(std::vector<SearchCase>{
                             {"EmptyTextListsEveryNamedProgram",
                              "",
                              {"Pd:Warm pad", "Ap:Full Grand", "PAD Sweep", "Pd:Padded",
                               "St:Strings", "Sp:Padlock", "Dark pad", "Ld:Lead", "Syn"}},
                             {"LowerCaseFindsEveryCase",
                              "pad",
                              {"Pd:Warm pad", "PAD Sweep", "Pd:Padded", "Sp:Padlock", "Dark pad"}},
                             {"UpperCaseFindsEveryCase",
                              "PAD",
                              {"Pd:Warm pad", "PAD Sweep", "Pd:Padded", "Sp:Padlock", "Dark pad"}},
                             {"CategoryPrefix", "pd:", {"Pd:Warm pad", "Pd:Padded"}},
                             {"EmptyPlacesNeverMatch", "-", {}},
                             {"EmptyPlaceWordNeverMatches", "empty", {}},
                             {"NothingMatches", "xyz", {}},
                             {"InnerBlankCounts", "l g", {"Ap:Full Grand"}},
                         }),
                         CaseName());

// Checks the columns beside the name. The code is the bank key shifted left by eight bits plus the
// zero-based program: 0x3F10 and index 1 give 0x3F1001, while the program text counts from one and
// reads "002 (A02)".
TEST(PatchSearchRowTest, RowsCarryBankNameProgramTextAndCode)
{
    const SearchBanks data;
    const auto rows = SearchPatches(data.banks, data.bankNames, "a");
    const std::vector<SearchRow> expected{
        {"Pd:Warm pad", "PRE1", "001 (A01)", 0x3F0000},
        {"Ap:Full Grand", "PRE1", "003 (A03)", 0x3F0002},
        {"PAD Sweep", "PRE1", "005 (A05)", 0x3F0004},
        {"Pd:Padded", "PRE1", "007 (A07)", 0x3F0006},
        {"Sp:Padlock", "063/016", "002 (A02)", 0x3F1001}, // no bank name: its number
        {"Dark pad", "-01/-01", "001 (A01)", -1},         // no valid bank number: no code
        {"Ld:Lead", "USER1", "001 (A01)", 0x3F0800},
    };
    // The loop below indexes expected with positions of rows, so the test must stop here when the
    // sizes differ; otherwise extra rows would read past the end of expected.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i], expected[i]) << rows[i].name;
    }
}

// Guards the upper end of a full bank. Index 127 is shown as 128 and falls in the eighth group of
// sixteen (127 / 16 = 7, remainder 15), hence H16; in the code it is the low byte 0x7F.
TEST(PatchSearchRowTest, LastProgramOfFullBankIsListed)
{
    BankNameMap bankNames;
    BankVector banks;
    auto bank = std::make_unique<BankInfo>(0x3F00, 128);
    bank->names[127] = "Last";
    banks.Add(std::move(bank));
    const auto rows = SearchPatches(banks, bankNames, "LAST");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].program, "128 (H16)");
    EXPECT_EQ(rows[0].value, 0x3F007F);
}

// The voice banks as the program loads them from its own value lists, with no names read from
// the instrument: the GM bank is named, the other preset banks are not.
struct GmCase
{
    std::string name;
    std::string text;
    std::vector<std::string> expected;
    // Runs parallel to expected: codes[i] belongs to expected[i]. For the GM bank the code equals
    // the zero-based program number, for example 40 for "Violin".
    std::vector<int> codes;
};

class GmSearchTest : public testing::TestWithParam<GmCase>
{};

TEST_P(GmSearchTest, FindsGmVoicesByName)
{
    CIniFile store;
    // The real value list of the source tree is used, so editing the GM names there can break
    // these cases. The test stops if the file can't be loaded, since the searches would then say
    // nothing.
    ASSERT_TRUE(store.LoadFile(CALDERA_SOURCE_DIR "/resources/lists/values.ini"));
    BankNameMap bankNames;
    BankVector banks;
    banks.Load(store, kVoiceBanksList, bankNames, "no-such-folder");
    const std::vector<SearchRow> rows = SearchPatches(banks, bankNames, GetParam().text);
    EXPECT_EQ(Names(rows), GetParam().expected);
    std::vector<int> codes;
    for (const SearchRow &row : rows) {
        // A hit from one of the unnamed preset banks would carry another bank text and fail here,
        // even if its name happened to fit.
        EXPECT_EQ(row.bank, "GM") << row.name;
        codes.push_back(row.value);
    }
    EXPECT_EQ(codes, GetParam().codes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GmSearchTest,
    testing::Values(GmCase{"FirstProgram",
                           "grand piano",
                           {"Acoustic Grand Piano", "Electric Grand Piano"},
                           {0, 2}},
                    GmCase{"AnyCase", "VIOLIN", {"Violin"}, {40}},
                    GmCase{"LastProgram", "gunshot", {"Gunshot"}, {127}},
                    GmCase{"PadsInProgramOrder", "pad 8", {"Pad 8 (sweep)"}, {95}},
                    GmCase{"NothingInventedForUnnamedBanks", "---", {}, {}}),
    CaseName());

// A plain value list has no banks: bank and program stay empty and value is the index in the whole
// list, not among the hits. "PADS" is the third hit but carries 4. An empty text returns all five
// labels, and an empty list gives no rows.
TEST(ValueListSearchTest, ListsMatchingLabelsWithTheirIndex)
{
    MidiValueVector values;
    for (const char *label : {"Off", "Seq:Pad Arp", "Up:pad 2", "Dn:Bass", "PADS"}) {
        values.Add(MidiValue(0, 0, label));
    }
    const std::vector<SearchRow> expected{
        {"Seq:Pad Arp", {}, {}, 1}, {"Up:pad 2", {}, {}, 2}, {"PADS", {}, {}, 4}};
    EXPECT_EQ(SearchValueList(values, "pAd"), expected);
    EXPECT_EQ(SearchValueList(values, "").size(), 5u);
    EXPECT_TRUE(SearchValueList(values, "zz").empty());
    EXPECT_TRUE(SearchValueList(MidiValueVector(), "").empty());
}

// History ----------------------------------------------------------------------------------

std::vector<std::string> Stored(const CMemorySettingsStore &store, const std::string &section)
{
    // Reads the keys History0, History1 and so on straight from the store, without CSearchHistory,
    // to check the stored form itself. Reading stops at the first missing key; an entry stored as
    // empty text would still be returned.
    std::vector<std::string> stored;
    for (int i = 0; store.Contains(section, "History" + std::to_string(i)); ++i) {
        stored.push_back(store.GetString(section, "History" + std::to_string(i), {}));
    }
    return stored;
}

struct HistoryCase
{
    std::string name;
    std::vector<std::string> searches;
    std::vector<std::string> expected; // newest first, as stored
};

class SearchHistoryTest : public testing::TestWithParam<HistoryCase>
{};

// The same list is checked three ways: in memory, in the raw store and through a second history
// object. The section is written by its constant but read as the literal "Patches", so a changed
// constant, which would lose users' stored searches, fails here.
TEST_P(SearchHistoryTest, StoresNewestFirst)
{
    CMemorySettingsStore store;
    CSearchHistory history(store, kPatchHistorySection);
    for (const std::string &text : GetParam().searches) {
        history.Remember(text);
    }
    EXPECT_EQ(history.Entries(), GetParam().expected);
    EXPECT_EQ(Stored(store, "Patches"), GetParam().expected);
    // A new dialog reads back what this one stored.
    EXPECT_EQ(CSearchHistory(store, "Patches").Entries(), GetParam().expected);
}

// A repeated text moves to the top instead of being added again, and comparison respects case. The
// history holds eleven entries: a twelfth different text pushes out t1, whereas repeating t1 in a
// full history only moves it and loses nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchHistoryTest,
    testing::ValuesIn(std::vector<HistoryCase>{
        {"NewestFirst", {"pad", "bass", "lead"}, {"lead", "bass", "pad"}},
        {"RepeatKeepsOneEntryAtTheTop", {"pad", "bass", "pad", "pad"}, {"pad", "bass"}},
        {"TextIsTrimmed", {"  pad \t", "pad"}, {"pad"}},
        {"EmptyAndBlankTextsAreNotStored", {"", "   ", "bass", ""}, {"bass"}},
        {"CaseMakesADifferentEntry", {"pad", "Pad"}, {"Pad", "pad"}},
        {"TwelveSearchesKeepTheElevenNewest",
         {"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "t10", "t11", "t12"},
         {"t12", "t11", "t10", "t9", "t8", "t7", "t6", "t5", "t4", "t3", "t2"}},
        {"RepeatOfTheOldestWhenFull",
         {"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "t10", "t11", "t1"},
         {"t1", "t11", "t10", "t9", "t8", "t7", "t6", "t5", "t4", "t3", "t2"}},
    }),
    CaseName());

TEST(SearchHistoryLoadTest, ReadsUntilTheFirstEmptyOrMissingEntry)
{
    CMemorySettingsStore store;
    store.WriteString("Patches", "History0", "pad");
    store.WriteString("Patches", "History1", "bass");
    store.WriteString("Patches", "History2", "");
    // Lies behind the empty History2, so it must not come back: loading ends at the first gap and
    // does not skip over it.
    store.WriteString("Patches", "History3", "lost");
    EXPECT_EQ(CSearchHistory(store, "Patches").Entries(),
              (std::vector<std::string>{"pad", "bass"}));

    // Here the gap is at the very start. Loading begins with History0, so an entry that starts at
    // History1 is not found at all.
    store.WriteString("Other", "History1", "no first entry");
    EXPECT_TRUE(CSearchHistory(store, "Other").Entries().empty());
}

// Both histories write to one store under the same key names, so only the section keeps them
// apart. They are alive at the same time and their Remember calls must not mix.
TEST(SearchHistoryLoadTest, SectionsAreSeparate)
{
    CMemorySettingsStore store;
    CSearchHistory patches(store, "Patches");
    CSearchHistory arp(store, "Select Arp Type");
    patches.Remember("pad");
    arp.Remember("seq");
    arp.Remember("up");
    EXPECT_EQ(Stored(store, "Patches"), std::vector<std::string>{"pad"});
    EXPECT_EQ(Stored(store, "Select Arp Type"), (std::vector<std::string>{"up", "seq"}));
    EXPECT_EQ(Stored(store, ""), std::vector<std::string>{});
}

} // namespace

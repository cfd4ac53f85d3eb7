/*
 * Checks how one line of a value list becomes two numbers and a label, and how a whole list is
 * loaded. Each test parses INI text held in memory with CIniFile, so no file is needed. The entry
 * tests hand a section to ParseValueListEntry directly, while the load tests go through
 * LoadValueList, where the list's Total governs how many entries come out.
 */
#include "templates/ValueList.h"

#include "CaseName.h"
#include "templates/IniFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EntryCase
{
    const char *name;
    // Placed between the section header and the entry, so that the keys belong to the same section
    // as the entry they describe.
    std::string formatKeys; // lines before the entry, "\n"-separated
    std::string entry;      // the entry line, "i=..."
    // The entry number asked for, which may differ from the line given: MissingEntry asks for 3
    // when only 0 exists.
    int index;
    int high;
    int low;
    std::string label;
};

class ValueEntryTest : public testing::TestWithParam<EntryCase>
{};

TEST_P(ValueEntryTest, ParsesEntry)
{
    const EntryCase &c = GetParam();
    CIniFile store;
    store.LoadText("[LIST]\n" + c.formatKeys + "\n" + c.entry);
    const CIniSection *list = store.FindSection("LIST");
    ASSERT_NE(list, nullptr);
    const MidiValue value = ParseValueListEntry(*list, c.index);
    EXPECT_EQ(value.high, c.high);
    EXPECT_EQ(value.low, c.low);
    EXPECT_EQ(value.label, c.label);
}

// With Size=1 the number goes into low and high is 0, so 1F with Hex=1 gives 0 and 31. With Size=2
// a four-digit first token is one hexadecimal number, with or without the Hex key, split at 7
// bits: 00FF is 255, giving 1 and 127, and 0100 is 256, giving 2 and 0. Numbers that cannot be
// read leave both halves at -1, but the label is still taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueEntryTest,
    testing::Values(
        EntryCase{"LabelOnly", "Total=4", "0=Voice", 0, -1, -1, "Voice"},
        EntryCase{"LabelWithColon", "Total=128", "0=Ap:Full Grand", 0, -1, -1, "Ap:Full Grand"},
        EntryCase{"BankList", "Total=12\nSize=2", "0=63,00,PRE1", 0, 63, 0, "PRE1"},
        EntryCase{"BankList127", "Total=12\nSize=2", "9=127,00,DR:GM", 9, 127, 0, "DR:GM"},
        EntryCase{"Masters", "Total=1\nSize=2", "0=127,127,MASTER", 0, 127, 127, "MASTER"},
        EntryCase{"EffectTypeHex", "Hex=1\nSize=2", "1=01,08,Large Hall", 1, 1, 8, "Large Hall"},
        EntryCase{"EffectTypeHexLetter", "Hex=1\nSize=2", "3=0D,00,Lo-Fi", 3, 13, 0, "Lo-Fi"},
        EntryCase{"SizeOne", "Size=1", "1=1,LPF24A", 1, 0, 1, "LPF24A"},
        EntryCase{"SizeOneLeadingZeroIsDecimal", "Size=1", "1=08,asnL&R", 1, 0, 8, "asnL&R"},
        EntryCase{"SizeOneHex", "Size=1\nHex=1", "0=1F,x", 0, 0, 31, "x"},
        EntryCase{"SizeOneLabelOnly", "Size=1\nTotal=3", "0=Parallel", 0, -1, -1, "Parallel"},
        EntryCase{"FourDigitsAre14Bit", "Hex=1\nSize=2", "0=0000,Seq:UpOct1", 0, 0, 0,
                  "Seq:UpOct1"},
        EntryCase{"FourDigitsLabelWithDigits", "Hex=1\nSize=2", "0=0000,0000:-- SinTest", 0, 0, 0,
                  "0000:-- SinTest"},
        EntryCase{"FourDigitsSplitAt7Bits", "Hex=1\nSize=2", "1=00FF,x", 1, 1, 127, "x"},
        EntryCase{"FourDigitsHexWithoutHexKey", "Size=2", "0=0100,x", 0, 2, 0, "x"},
        EntryCase{"FourDigitsUnreadable", "Size=2", "0=Init,x", 0, -1, -1, "x"},
        EntryCase{"DisplayTextNegative", "Hex=1\nSize=2", "0=00,00,-12.8", 0, 0, 0, "-12.8"},
        EntryCase{"DisplayTextIndexFive", "Hex=1\nSize=2", "5=00,05,-12.3", 5, 0, 5, "-12.3"},
        EntryCase{"DisplayTextDecimals", "Hex=1\nSize=2", "0=00,00,0.014", 0, 0, 0, "0.014"},
        EntryCase{"NameForcesSizeTwo", "Name=Board\nSize=1", "0=63,70,P1-PRE1", 0, 63, 70,
                  "P1-PRE1"},
        EntryCase{"EmptyNameKeepsSizeOne", "Name=\nSize=1", "0=5,x", 0, 0, 5, "x"},
        EntryCase{"MissingSizeIsTwo", "Total=1", "0=1,2,x", 0, 1, 2, "x"},
        EntryCase{"SizeZeroIsTwo", "Size=0", "0=1,2,x", 0, 1, 2, "x"},
        EntryCase{"MissingEntry", "Total=4", "0=Voice", 3, -1, -1, ""},
        EntryCase{"EmptyEntry", "Total=32", "0=", 0, -1, -1, ""},
        EntryCase{"TokensTrimmed", "Size=2", "0= 63 ,\t08 , USER1 ", 0, 63, 8, "USER1"},
        EntryCase{"RunOfCommasIsOneSeparator", "Size=2", "0=63,,08,,x", 0, 63, 8, "x"},
        EntryCase{"LeadingCommaGivesNoToken", "Size=2", "0=,63,08,x", 0, 63, 8, "x"},
        EntryCase{"FurtherTokensIgnored", "Size=2", "0=1,2,a,b", 0, 1, 2, "a"},
        EntryCase{"MissingLabel", "Size=2", "0=63,08", 0, 63, 8, ""},
        EntryCase{"NumbersThatDoNotRead", "Size=2", "0=ab,cd,x", 0, -1, -1, "x"},
        EntryCase{"OnlyCommas", "Size=2", "0=,,,", 0, -1, -1, ""}),
    CaseName());

// Position 2 has no line, so it becomes an entry without numbers or label and keeps Or at position
// 3. The line for 7 lies beyond Total and is left out.
TEST(ValueListLoadTest, LoadsTotalEntriesInOrder)
{
    CIniFile store;
    store.LoadText("[CATEGORIES]\nTotal=4\n0=--\n1=Ap\n3=Or\n7=Ignored\n"
                   "[INSERT_CONNECT2]\nSize=1\nTotal=2\n0=1,InsA to InsB\n1=2,InsB to InsA\n");
    MidiValueVector values;
    // An entry put in beforehand shows that loading replaces the content instead of appending to
    // it.
    values.Add(MidiValue(1, 2, "stale"));
    LoadValueList(values, store, "CATEGORIES");
    ASSERT_EQ(values.Size(), 4U);
    EXPECT_EQ(values[0].label, "--");
    EXPECT_EQ(values[1].label, "Ap");
    EXPECT_EQ(values[2].label, "");
    EXPECT_EQ(values[2].high, -1);
    EXPECT_EQ(values[3].label, "Or");

    LoadValueList(values, store, "INSERT_CONNECT2");
    ASSERT_EQ(values.Size(), 2U);
    EXPECT_EQ(values[1], MidiWord(0, 2));
    EXPECT_EQ(values[1].label, "InsB to InsA");
}

struct TotalCase
{
    const char *name;
    std::string list;
    std::size_t size;
};

class ValueListTotalTest : public testing::TestWithParam<TotalCase>
{};

TEST_P(ValueListTotalTest, SizeFollowsTotal)
{
    CIniFile store;
    store.LoadText(GetParam().list);
    MidiValueVector values;
    // Starts with one entry, so the rows expecting 0 pass only if the vector is cleared even when
    // the list or its Total is absent.
    values.Add(MidiValue());
    LoadValueList(values, store, "L");
    EXPECT_EQ(values.Size(), GetParam().size);
}

// A list with Total=32 and no entry lines still gets 32 entries, while a negative Total gives
// none. The huge Total is cut to kMaxValueListEntries, so damaged data cannot request two billion
// entries.
INSTANTIATE_TEST_SUITE_P(Cases, ValueListTotalTest,
                         testing::Values(TotalCase{"AbsentList", "[Other]\nTotal=3", 0},
                                         TotalCase{"MissingTotal", "[L]\n0=a", 0},
                                         TotalCase{"NegativeTotal", "[L]\nTotal=-5", 0},
                                         TotalCase{"PlaceholderList", "[L]\nTotal=32", 32},
                                         TotalCase{"DamagedHugeTotalIsCut", "[L]\nTotal=2000000000",
                                                   static_cast<std::size_t>(kMaxValueListEntries)}),
                         CaseName());

} // namespace

/*
 * Checks how raw parameter values become display text and how the value lists behind them are
 * loaded. A ValueFormat either computes a number from offset, divide and multi or, if it has a
 * list, takes the label at the raw value's position. LoadValueList fills that list from the items
 * text, directly or through a named section of an ini store. Values that no list explains go
 * through UnknownValueText, which depends on the number of bytes received.
 */
#include "binding/ValueFormat.h"

#include "CaseName.h"
#include "templates/IniFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct DisplayCase
{
    const char *name;
    ValueFormat format;
    int value;
    std::string text;
};

// The zero defaults leave out the division, the factor and the number prefix, so Format(0) shows
// the raw value as it is.
ValueFormat Format(int offset, int divide = 0, int multi = 0, std::string metric = "",
                   int numbers = 0)
{
    ValueFormat format;
    format.offset = offset;
    format.divide = divide;
    format.multi = multi;
    format.metric = std::move(metric);
    format.numbers = numbers;
    return format;
}

// Labels are stored in order, so the raw value 0 shows the first one. The pair -1, -1 marks an
// entry that has a label but no numbers of its own.
ValueFormat ListFormat(std::vector<std::string> labels, int offset = 0, std::string metric = "",
                       int numbers = 0)
{
    ValueFormat format = Format(offset, 0, 0, std::move(metric), numbers);
    // The labels were passed by value, so moving them out leaves the caller's strings alone.
    for (std::string &label : labels) {
        format.valueList.Add(MidiValue(-1, -1, std::move(label)));
    }
    return format;
}

/// Entry 0 labelled "0.014", entry 1 the raw value 54 (0, 54) without a label.
ValueFormat NumberedFormat(std::string metric)
{
    ValueFormat format = Format(0, 0, 0, std::move(metric));
    format.valueList.Add(MidiValue(0, 0, "0.014"));
    format.valueList.Add(MidiValue(0, 54, ""));
    return format;
}

class DisplayTextTest : public testing::TestWithParam<DisplayCase>
{};

TEST_P(DisplayTextTest, ShowsTheValue)
{
    const DisplayCase &c = GetParam();
    EXPECT_EQ(c.format.GetDisplayText(c.value), c.text);
}

// The number is (value + offset) / divide * multi: 7 with divide 10 and multi 3 gives 2.1. A plus
// sign appears for positive results when the offset is negative, so 70 - 64 shows "+6", but 0 + 1
// shows "1". The numbers field is the width of a zero-padded prefix made from the raw value,
// before the offset: 5 with offset 1 gives "005 6". The raw value -1 means no value and gives an
// empty text, even with a prefix width. A list entry without a label shows a number instead and
// drops the unit, as the unit belongs to the label.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayTextTest,
    testing::Values(
        DisplayCase{"NoValueYet", Format(0), -1, ""},
        DisplayCase{"NoValueYetWithNumbers", Format(0, 0, 0, "", 3), -1, ""},
        DisplayCase{"Plain", Format(0), 100, "100"}, DisplayCase{"Zero", Format(0), 0, "0"},
        DisplayCase{"BipolarCentre", Format(-64), 64, "0"},
        DisplayCase{"BipolarAbove", Format(-64), 70, "+6"},
        DisplayCase{"BipolarOneAbove", Format(-64), 65, "+1"},
        DisplayCase{"BipolarBelow", Format(-64), 60, "-4"},
        DisplayCase{"PositiveOffsetNoPlus", Format(1), 0, "1"},
        DisplayCase{"DivideShowsOneDecimal", Format(0, 10), 7, "0.7"},
        DisplayCase{"DivideWhole", Format(0, 10), 20, "2.0"},
        DisplayCase{"DivideBipolar", Format(-64, 10), 70, "+0.6"},
        DisplayCase{"DivideBipolarNegative", Format(-64, 10), 63, "-0.1"},
        DisplayCase{"MultiAfterDivide", Format(0, 10, 3), 7, "2.1"},
        DisplayCase{"MultiAlone", Format(0, 0, 100), 5, "500"},
        DisplayCase{"MetricAfterNumber", Format(0, 0, 0, "ms"), 20, "20ms"},
        DisplayCase{"LowGainDecibel", Format(-64, 0, 0, "dB"), 70, "+6dB"},
        DisplayCase{"NegativeDecibel", Format(-64, 0, 0, "dB"), 52, "-12dB"},
        DisplayCase{"NumbersPadRaw", Format(0, 0, 0, "", 3), 5, "005 5"},
        DisplayCase{"NumbersUseRawNotShifted", Format(1, 0, 0, "", 3), 5, "005 6"},
        DisplayCase{"ListLabel", ListFormat({"L63", "C", "R63"}), 1, "C"},
        DisplayCase{"ListIgnoresOffset", ListFormat({"L63", "C", "R63"}, -64), 0, "L63"},
        DisplayCase{"ListWithMetric", ListFormat({"1", "2"}, 0, "oct"), 1, "2oct"},
        DisplayCase{"ListOutsideIsEmpty", ListFormat({"a", "b"}), 2, ""},
        DisplayCase{"ListNegativeIsEmpty", ListFormat({"a", "b"}), -2, ""},
        DisplayCase{"ListWithNumbers", ListFormat({"Seq:UpOct1", "Seq:Dn"}, 0, "", 4), 1,
                    "0001 Seq:Dn"},
        DisplayCase{"UnlabelledEntryShowsItsPositionWithoutUnit",
                    ListFormat({"0.014", ""}, 0, "Hz"), 1, "1"},
        DisplayCase{"UnlabelledNumberedEntryShowsItsNumberWithoutUnit", NumberedFormat("Hz"), 1,
                    "54"},
        DisplayCase{"LabelledNumberedEntryKeepsItsUnit", NumberedFormat("Hz"), 0, "0.014Hz"}),
    CaseName());

struct UnknownCase
{
    const char *name;
    long long raw;
    int byteCount;
    std::string text;
};

class UnknownValueTextTest : public testing::TestWithParam<UnknownCase>
{};

TEST_P(UnknownValueTextTest, ShowsWhatWasReceived)
{
    const UnknownCase &c = GetParam();
    EXPECT_EQ(UnknownValueText(c.raw, c.byteCount), c.text);
}

// Two bytes are split into 7-bit groups: 5 * 128 + 48 shows as 05 30, and 16383, which is 127 *
// 128 + 127, as 7F 7F. One byte is shown in decimal.
INSTANTIATE_TEST_SUITE_P(Cases, UnknownValueTextTest,
                         testing::Values(UnknownCase{"OneByteIsTheNumber", 45, 1, "45"},
                                         UnknownCase{"TwoBytesInSevenBitGroups", 0x05 * 128 + 0x30,
                                                     2, "Unknown (05 30)"},
                                         UnknownCase{"HighestTwoByteValue", 16383, 2,
                                                     "Unknown (7F 7F)"},
                                         UnknownCase{"ZeroTwoBytes", 0, 2, "Unknown (00 00)"}),
                         CaseName());

struct ListCase
{
    const char *name;
    std::string items;
    std::vector<std::string> labels;
};

class ValueListLoadingTest : public testing::TestWithParam<ListCase>
{};

TEST_P(ValueListLoadingTest, LoadsLabels)
{
    const ListCase &c = GetParam();
    CIniFile store;
    store.LoadText("[CURVES]\nTotal=3\n0=norm\n1=soft\n2=hard\n");
    ValueFormat format;
    format.items = c.items;
    // Loading has to replace the old entries; if it appended, "stale" would turn up among the
    // labels, even where the expected list is empty.
    format.valueList.Add(MidiValue(1, 1, "stale"));
    format.LoadValueList(&store);
    std::vector<std::string> labels;
    for (const MidiValue &entry : format.valueList) {
        labels.push_back(entry.label);
        // Neither inline labels nor the entries of CURVES carry numbers, so each entry must count
        // as not valid although it has a label.
        EXPECT_FALSE(entry.IsValid()) << entry.label;
    }
    EXPECT_EQ(labels, c.labels);
}

// A bar in items makes it an inline list, and without one it is the name of a section. Empty
// pieces between bars are dropped, which also means that an inline list cannot hold an empty
// label. Blanks around a label are kept.
INSTANTIATE_TEST_SUITE_P(Cases, ValueListLoadingTest,
                         testing::Values(ListCase{"NoItems", "", {}},
                                         ListCase{"Inline",
                                                  "norm|soft|hard|wide|fixed",
                                                  {"norm", "soft", "hard", "wide", "fixed"}},
                                         ListCase{"RunOfBarsIsOneSeparator", "a||b", {"a", "b"}},
                                         ListCase{"BarsAtEndsIgnored", "|a|b|", {"a", "b"}},
                                         ListCase{"LabelsKeepBlanks", "Off| On ", {"Off", " On "}},
                                         ListCase{"NamedList", "CURVES", {"norm", "soft", "hard"}},
                                         ListCase{"UnknownList", "NOPE", {}}),
                         CaseName());

// A null store is allowed: the name cannot be looked up, and the list stays empty.
TEST(ValueListLoadingTest, NamedListWithoutStoreIsEmpty)
{
    ValueFormat format;
    format.items = "CURVES";
    format.LoadValueList(nullptr);
    EXPECT_TRUE(format.valueList.Empty());
}

TEST(ValueListLoadingTest, NamedListKeepsNumbers)
{
    CIniFile store;
    store.LoadText("[REVERB_TYPES]\nHex=1\nSize=2\nTotal=2\n0=00,00,No Effect\n1=01,08,Large "
                   "Hall\n");
    ValueFormat format;
    format.items = "REVERB_TYPES";
    format.LoadValueList(&store);
    // Fatal, since the next check indexes entry 1.
    ASSERT_EQ(format.valueList.Size(), 2u);
    EXPECT_EQ(format.valueList[1], MidiWord(1, 8));
    // The lookup goes by position, not by the stored numbers: raw value 1 finds the second entry,
    // whose numbers are 1 and 8.
    EXPECT_EQ(format.GetDisplayText(1), "Large Hall");
}

} // namespace

/*
 * Covers three kinds of keyboard input for a value: a typed number, a jump to a list entry and the
 * collecting of letters. RawFromTypedValue reverses the display formatting, while FindListEntry
 * searches labels for a prefix like the one CTypeAhead puts together from single keys.
 */
#include "binding/TypedValue.h"

#include "CaseName.h"
#include "binding/ValueFormat.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct TypedCase
{
    const char *name;
    int offset;
    int divide;
    int multi;
    int min;
    int max;
    const char *typed;
    std::optional<int> raw;
};

class TypedValueTest : public ::testing::TestWithParam<TypedCase>
{};

TEST_P(TypedValueTest, DisplayNumberToRawValue)
{
    const TypedCase &c = GetParam();
    ValueFormat format;
    format.offset = c.offset;
    format.divide = c.divide;
    format.multi = c.multi;
    EXPECT_EQ(RawFromTypedValue(format, c.min, c.max, c.typed), c.raw);
}

// The raw value is the one whose display comes closest to the typed number, then limited to
// min..max. With offset -64 and factor 2, "-10" gives -10 / 2 + 64 = 59. With factor 2 alone, "7"
// lies between raw 3 (6) and raw 4 (8), and the lower wins. A divide or multi of 0 means that the
// step is left out.
const TypedCase kTypedCases[] = {
    {"Plain", 0, 0, 0, 0, 127, "64", 64},
    {"LeadingZeros", 0, 0, 0, 0, 127, "007", 7},
    {"AboveTheRangeGivesMax", 0, 0, 0, 0, 127, "300", 127},
    {"BelowTheRangeGivesMin", 0, 0, 0, 0, 127, "-5", 0},
    {"PanShownWithAnOffset", -64, 0, 0, 1, 127, "-12", 52},
    {"PanCentre", -64, 0, 0, 1, 127, "0", 64},
    {"PanLeftEndIsTheMinimum", -64, 0, 0, 1, 127, "-64", 1},
    {"NoteShiftPositive", -64, 0, 0, 0x28, 0x58, "5", 69},
    {"DividedByTen", 0, 10, 0, 0, 100, "5", 50},
    {"TimesTwoTieGoesLower", 0, 0, 2, 0, 10, "7", 3},
    {"OffsetThenMultiplied", -64, 0, 2, 0, 127, "-10", 59},
    {"Empty", 0, 0, 0, 0, 127, "", std::nullopt},
    {"LoneMinus", 0, 0, 0, 0, 127, "-", std::nullopt},
    {"Letters", 0, 0, 0, 0, 127, "6a", std::nullopt},
    {"TooManyDigits", 0, 0, 0, 0, 127, "1234567", std::nullopt},
    {"EmptyRange", 0, 0, 0, 10, 5, "7", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, TypedValueTest, ::testing::ValuesIn(kTypedCases), CaseName());

// Unfinished input such as "" or "-" has to pass here, or the user could not start typing,
// although RawFromTypedValue gives no value for it.
TEST(TypedValueTest, TextWhileTyping)
{
    for (const char *text : {"", "-", "-1", "123456", "-123456"}) {
        EXPECT_TRUE(IsTypedValueText(text)) << text;
    }
    for (const char *text : {"1-", "--1", "1234567", "+1", "1.5", " 1"}) {
        EXPECT_FALSE(IsTypedValueText(text)) << text;
    }
}

struct JumpCase
{
    const char *name;
    int min;
    int max;
    int current;
    const char *prefix;
    int expected;
};

class ListJumpTest : public ::testing::TestWithParam<JumpCase>
{};

TEST_P(ListJumpTest, NextEntryStartingWithThePrefix)
{
    const JumpCase &c = GetParam();
    MidiValueVector values;
    for (const char *label : {"Saw", "Sine", " Square", "Pad", "piano", ""}) {
        values.Add(MidiValue(0, 0, label));
    }
    EXPECT_EQ(FindListEntry(values, c.min, c.max, c.current, c.prefix), c.expected);
}

// A single letter, or one letter repeated, searches from the entry after the current one and wraps
// within min..max; from 2, "s" passes 3, 4 and 5 and lands on 0. A longer prefix tries the current
// entry first, so a match stays put while the user types on.
const JumpCase kJumpCases[] = {
    {"NextOfTheLetter", 0, 5, 0, "s", 1},
    {"LetterWrapsAround", 0, 5, 2, "s", 0},
    {"NoCurrentValueStartsAtTheTop", 0, 5, -1, "p", 3},
    {"IgnoresCase", 0, 5, 0, "P", 3},
    {"LongerPrefixKeepsAMatchingCurrent", 0, 5, 3, "pa", 3},
    {"LongerPrefixMovesOn", 0, 5, 3, "pi", 4},
    {"LeadingBlankIgnored", 0, 5, 0, "sq", 2},
    {"RepeatedLetterSteps", 0, 5, 1, "ss", 2},
    {"OnlyTheCurrentMatches", 0, 5, 4, "pia", 4},
    {"NoMatch", 0, 5, 0, "x", -1},
    {"RangeExcludesEntries", 0, 2, 0, "p", -1},
    {"MinimumAboveTheStart", 3, 5, 4, "s", -1},
    {"EmptyPrefix", 0, 5, 0, "", -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, ListJumpTest, ::testing::ValuesIn(kJumpCases), CaseName());

// A gap of exactly the pause still joins the letters; one millisecond more starts afresh. Letters
// come back in lower case.
TEST(TypeAheadTest, LettersCollectUntilAPause)
{
    CTypeAhead typeAhead;
    EXPECT_EQ(typeAhead.Add("S", 5000), "s");
    EXPECT_EQ(typeAhead.Add("q", 5000 + CTypeAhead::kTypeAheadPauseMs), "sq");
    EXPECT_EQ(typeAhead.Add("p", 5000 + 2 * CTypeAhead::kTypeAheadPauseMs + 1), "p");
    typeAhead.Clear();
    EXPECT_EQ(typeAhead.Add("a", 5000 + 2 * CTypeAhead::kTypeAheadPauseMs + 2), "a");
}

} // namespace

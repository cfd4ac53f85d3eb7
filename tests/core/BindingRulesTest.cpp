/*
 * Checks the rules that tie controls to parameter values: mapping raw values to list entries,
 * merging masked bits, enabling, request matching, conditions, page opening, captions and hot
 * keys. The rules are called as free functions with plain values, so the tests need no device or
 * panel. Most groups are tables of rows, each with its inputs and the one expected result.
 * ReverbTypes supplies the value list for both the combo mapping and the page opening, so changing
 * its entries or their order shifts expected values in both.
 */
#include "binding/BindingRules.h"

#include "CaseName.h"
#include "binding/ItemInfo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The position in this list is the index the tests expect: (0, 0) is 0, (1, 0) is 1, (1, 8) is 2
// and (2, 16) is 3.
MidiValueVector ReverbTypes()
{
    MidiValueVector values;
    values.Add(MidiValue(0, 0, "No Effect"));
    values.Add(MidiValue(1, 0, "Hall1"));
    values.Add(MidiValue(1, 8, "Large Hall"));
    values.Add(MidiValue(2, 16, "Room"));
    return values;
}

struct ComboCase
{
    const char *name;
    long long raw;
    int index;
};

class ComboMappingTest : public testing::TestWithParam<ComboCase>
{};

TEST_P(ComboMappingTest, RawToEntry)
{
    EXPECT_EQ(ComboIndexFromRaw(ReverbTypes(), GetParam().raw), GetParam().index);
}

// A raw value is split by 128 first and by 256 only if that pair is not listed. 2 * 256 + 16 is
// 528, which splits by 128 into (4, 16); no entry has that pair, so the split by 256 finds (2, 16)
// at index 3. If neither split matches, the result is -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComboMappingTest,
    testing::Values(ComboCase{"LargeHallSevenBitGroups", 1 * 128 + 8, 2},
                    ComboCase{"FirstEntry", 0, 0},
                    // 128 reads (1, 0) in 7-bit groups and (0, 0) in 8-bit groups.
                    ComboCase{"SevenBitGroupsFirst", 128, 1},
                    ComboCase{"EightBitGroupsAsFallback", 2 * 256 + 16, 3},
                    ComboCase{"PairNotInList", 5 * 128 + 5, -1}),
    CaseName());

struct MaskCase
{
    const char *name;
    long long value;
    int mask;
    long long full;
    long long sent;
};

class MaskTest : public testing::TestWithParam<MaskCase>
{};

// The result takes the masked bits from the value and the rest from the full byte: 0x35 without
// its low nibble is 0x30, and adding 2 gives 0x32. A mask of 0 means no masking, so the value
// passes unchanged and the full byte is ignored.
TEST_P(MaskTest, KeepsTheOtherBits)
{
    const MaskCase &c = GetParam();
    EXPECT_EQ(ApplyMask(c.value, c.mask, c.full), c.sent);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskTest,
                         testing::Values(MaskCase{"LowNibble", 2, 0x0F, 0x35, 0x32},
                                         MaskCase{"HighBits", 0x40, 0x70, 0x0F, 0x4F},
                                         MaskCase{"ValueBitsOutsideMaskDropped", 0x1F, 0x0F, 0x30,
                                                  0x3F},
                                         MaskCase{"NoMask", 99, 0, 0x35, 99}),
                         CaseName());

struct EnableCase
{
    const char *name;
    std::string enableValues;
    int controllerValue;
    bool enabled;
};

class EnablingTest : public testing::TestWithParam<EnableCase>
{};

// The values are alternatives separated by a bar, and an empty list stands for "1". A controller
// value of -1 means it has no value yet, which leaves the dependent control disabled.
TEST_P(EnablingTest, EnabledByValue)
{
    ItemInfo dependent;
    dependent.enable = "Switch";
    dependent.enableValues = GetParam().enableValues;
    EXPECT_EQ(IsEnabledBy(dependent, GetParam().controllerValue), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnablingTest,
                         testing::Values(EnableCase{"CheckedBox", "1", 1, true},
                                         EnableCase{"ClearedBox", "1", 0, false},
                                         EnableCase{"EmptyMeansOne", "", 1, true},
                                         EnableCase{"ListContainsZero", "0|2", 0, true},
                                         EnableCase{"ListSecond", "0|2", 2, true},
                                         EnableCase{"ListMisses", "0|2", 1, false},
                                         EnableCase{"NoValueYet", "1", -1, false}),
                         CaseName());

struct RequestCase
{
    const char *name;
    int group;
    int requestId;
    bool asked;
};

class RequestMatchTest : public testing::TestWithParam<RequestCase>
{};

// A zero in the request matches anything. Both parts have to match, so group 1 with id 3 is
// refused although the group fits.
TEST_P(RequestMatchTest, GroupAndId)
{
    ItemInfo info; // group 1, request id 4
    info.group = 1;
    info.requestId = 4;
    EXPECT_EQ(MatchesRequest(info, GetParam().group, GetParam().requestId), GetParam().asked);
}

INSTANTIATE_TEST_SUITE_P(Cases, RequestMatchTest,
                         testing::Values(RequestCase{"Everything", 0, 0, true},
                                         RequestCase{"OwnGroup", 1, 0, true},
                                         RequestCase{"OtherGroup", 2, 0, false},
                                         RequestCase{"OwnId", 0, 4, true},
                                         RequestCase{"OtherId", 0, 3, false},
                                         RequestCase{"GroupAndOtherId", 1, 3, false}),
                         CaseName());

// The first argument is the condition. An empty one passes every word, while any other must match
// exactly, including case.
TEST(ConditionTest, EmptyOrEqualWord)
{
    EXPECT_TRUE(PassesCondition("", ""));
    EXPECT_TRUE(PassesCondition("", "insfx"));
    EXPECT_TRUE(PassesCondition("insfx", "insfx"));
    EXPECT_FALSE(PassesCondition("insfx", ""));
    EXPECT_FALSE(PassesCondition("insfx", "INSFX"));
}

// The value is an index into the list, not a raw value, and an empty base means that no page
// opens.
struct PageCase
{
    const char *name;
    int selectorAddress;
    int value;
    int openerOffset;
    std::string subsection;
    std::optional<int> base;
    std::string selector;
};

class PageOpeningTest : public testing::TestWithParam<PageCase>
{};

TEST_P(PageOpeningTest, BaseAndSelector)
{
    const PageCase &c = GetParam();
    const std::optional<PageOpening> page =
        ComputePageOpening(c.selectorAddress, c.value, ReverbTypes(), c.openerOffset, c.subsection);
    // Once both are known to be present or absent together, the expected base can be dereferenced
    // inside the branch.
    ASSERT_EQ(page.has_value(), c.base.has_value());
    if (page) {
        EXPECT_EQ(page->baseAddress, *c.base);
        EXPECT_EQ(page->selectorText, c.selector);
    }
}

// The base is the selector address plus the opener's offset, but a selector without an address
// stays at kNoAddress and the offset is not added. Index 2 is the pair (1, 8), written as 0108 in
// hex or as 1 * 256 + 8 = 264 in decimal. An index past the list, such as 9, is used as the value
// itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageOpeningTest,
    testing::Values(PageCase{"LargeHallHex", 0x300100, 2, 2, "hex", 0x300102, "0108"},
                    PageCase{"LargeHallDecimal", 0x300100, 2, 0, "dec", 0x300100, "264"},
                    PageCase{"ThruIsZero", 0x300100, 0, 0, "hex", 0x300100, "0000"},
                    PageCase{"NoValueYetOpensNothing", 0x300100, -1, 0, "hex", std::nullopt, ""},
                    PageCase{"OutsideTheListUsesTheValue", 0x300100, 9, 0, "hex", 0x300100, "0009"},
                    PageCase{"SelectorWithoutAddress", kNoAddress, 1, 2, "hex", kNoAddress,
                             "0100"}),
    CaseName());

// Entries made with -1, -1 carry no numbers to build a selector from, so the index takes their
// place.
TEST(PageOpeningTest, LabelOnlyEntriesSelectByIndex)
{
    MidiValueVector labels;
    labels.Add(MidiValue(-1, -1, "Off"));
    labels.Add(MidiValue(-1, -1, "On"));
    const auto page = ComputePageOpening(0x300100, 1, labels, 0, "dec");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->selectorText, "1");
}

struct CaptionCase
{
    const char *name;
    std::string title;
    std::string type;
    int part;
    bool grid;
    std::string text;
};

class CaptionTitleTest : public testing::TestWithParam<CaptionCase>
{};

// Parts count from 0 and are shown from 1, so part 15 replaces each xx with 16. Without a
// placeholder, a grid title gets the type and part number in front, while outside a grid it stays
// as it is. Part -1 means no part and leaves even the placeholder alone.
TEST_P(CaptionTitleTest, NamesThePart)
{
    const CaptionCase &c = GetParam();
    EXPECT_EQ(CaptionTitle(c.title, c.type, c.part, c.grid), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptionTitleTest,
    testing::Values(CaptionCase{"PlaceholderIsPartNumber", "xx", "Part", 4, false, "5"},
                    CaptionCase{"PlaceholderInGrid", "Pxx", "Part", 0, true, "P1"},
                    CaptionCase{"EveryPlaceholder", "xx/xx", "Part", 15, true, "16/16"},
                    CaptionCase{"GridPrefix", "Part Amp Envelope", "Part", 2, true,
                                "Part 3: Part Amp Envelope"},
                    CaptionCase{"TypePrefix", "Filter", "PLG", 0, true, "PLG 1: Filter"},
                    CaptionCase{"StripKeepsTitle", "Amp", "Part", 2, false, "Amp"},
                    CaptionCase{"NoPart", "Common xx", "Part", -1, true, "Common xx"}),
    CaseName());

struct KeyCase
{
    const char *name;
    std::string key;
    int code;
};

class HotKeyTest : public testing::TestWithParam<KeyCase>
{};

// Function keys follow the Windows virtual-key codes, 111 plus the number, so F8 is 119. A single
// letter or digit gives its character code, and other words or an empty text give 0, meaning no
// key.
TEST_P(HotKeyTest, KeyCode)
{
    EXPECT_EQ(HotKeyCode(GetParam().key), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Cases, HotKeyTest,
                         testing::Values(KeyCase{"F8", "F8", 119}, KeyCase{"F12", "F12", 123},
                                         KeyCase{"Letter", "A", 65}, KeyCase{"Digit", "1", 49},
                                         KeyCase{"Word", "Space", 0}, KeyCase{"Empty", "", 0}),
                         CaseName());

} // namespace

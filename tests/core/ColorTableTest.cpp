/*
 * Checks colours held as 0xBBGGRR integers, from arithmetic on single channels up to a table of
 * ten roles with built-in schemes. Shifting, scaling and blending work per channel, and the
 * table's derived colours follow the same arithmetic. A scheme also sets a flag that says whether
 * its texts must reach a contrast of 4.5:1. Loading and saving pass the roles and this flag
 * through a settings store, with a default scheme filling in for missing or bad colours. Observers
 * are told once per changing call and not at all when nothing changes. Expected colours are mostly
 * literals, so a changed formula or palette shows up here.
 */
#include "CaseName.h"
#include "base/ColorMath.h"
#include "device/CColorTable.h"
#include "device/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// --- Channel arithmetic -------------------------------------------------------------------------

struct ShiftCase
{
    const char *name;
    int color;
    int delta;
    int expected;
};

class ColorShiftTest : public ::testing::TestWithParam<ShiftCase>
{};

TEST_P(ColorShiftTest, ShiftsEachChannelAndClamps)
{
    const ShiftCase &c = GetParam();
    EXPECT_EQ(ShiftColor(c.color, c.delta), c.expected);
}

// Channels are clamped to 0..FF separately. EachChannelClampsAlone adds 20, or 0x14, to F0 05 10:
// the first stops at FF and the others become 19 and 24. Arithmetic on the whole integer would
// carry or borrow between channels, which the two rows about red would reveal.
const ShiftCase kShiftCases[] = {
    {"ChannelOfFiveDownTenGivesZero", 0x050505, -10, 0x000000},
    {"ZeroDeltaKeepsColour", 0x7A5041, 0, 0x7A5041},
    {"EachChannelClampsAlone", 0xF00510, 20, 0xFF1924},
    {"DarkenClampsOnlyTheLowChannel", 0x0A80FF, -16, 0x0070EF},
    {"RedAtTopDoesNotCarryIntoGreen", 0x0000FF, 1, 0x0101FF},
    {"RedAtZeroDoesNotBorrowFromGreen", 0x000100, -1, 0x000000},
    {"BlueAtTopStaysWithinTwentyFourBits", 0xFF0000, 24, 0xFF1818},
    {"LargeDeltaSaturates", 0x123456, 1000, 0xFFFFFF},
};

INSTANTIATE_TEST_SUITE_P(Cases, ColorShiftTest, ::testing::ValuesIn(kShiftCases), CaseName());

struct ScaleCase
{
    const char *name;
    int color;
    double factor;
    int expected;
};

class ColorScaleTest : public ::testing::TestWithParam<ScaleCase>
{};

TEST_P(ColorScaleTest, ScalesEachChannelTruncatesAndCaps)
{
    const ScaleCase &c = GetParam();
    EXPECT_EQ(ScaleColor(c.color, c.factor), c.expected);
}

// Products are truncated, not rounded: E0 is 224, times 0.3 is 67.2, which gives 43, and FF gives
// 76.5, which becomes 4C. A result above 255 stops at FF instead of spilling into the next
// channel.
const ScaleCase kScaleCases[] = {
    // The header label's text: "Caption Text" of "Green" lightened by 16, then x 1.1.
    {"LightenedCaptionTextTimesOnePointOne", ShiftColor(0xE0FFFF, 16), 1.1, 0xFFFFFF},
    {"TimesOnePointOneTruncates", 0x0A6496, 1.1, 0x0B6EA5},
    {"ShadowTimesNoughtPointThree", 0xE0FFFF, 0.3, 0x434C4C},
    {"ZeroGivesBlack", 0xABCDEF, 0.0, 0x000000},
};

INSTANTIATE_TEST_SUITE_P(Cases, ColorScaleTest, ::testing::ValuesIn(kScaleCases), CaseName());

struct BlendCase
{
    const char *name;
    int a;
    double weightA;
    int b;
    double weightB;
    int expected;
};

class ColorBlendTest : public ::testing::TestWithParam<BlendCase>
{};

TEST_P(ColorBlendTest, BlendsEachChannelTruncatesAndCaps)
{
    const BlendCase &c = GetParam();
    EXPECT_EQ(BlendColors(c.a, c.weightA, c.b, c.weightB), c.expected);
}

// A channel is the weighted sum of both colours, truncated and capped: E0 and AE at one half each
// give (224 + 174) / 2 = 199, or C7. The weights need not add up to 1. In WhiteOnWhiteStaysWhite
// the sum has to reach 255, since anything just below it would be cut to FE.
const BlendCase kBlendCases[] = {
    {"EqualMixOfLabelTextAndPanel", 0xE0FFFF, 0.5, 0xAEB1A9, 0.5, 0xC7D8D4},
    {"ChannelsDoNotMix", 0x0000FF, 0.5, 0xFF0000, 0.5, 0x7F007F},
    {"WhiteOnWhiteStaysWhite", 0xFFFFFF, 0.67, 0xFFFFFF, 0.33, 0xFFFFFF},
    {"WeightsAboveOneCapAt255", 0x808080, 1.5, 0x808080, 1.5, 0xFFFFFF},
};

INSTANTIATE_TEST_SUITE_P(Cases, ColorBlendTest, ::testing::ValuesIn(kBlendCases), CaseName());

TEST(ColorMathTest, ChannelsAreRedLowBlueHigh)
{
    // "Blue" scheme's Workspace, written BBGGRR.
    EXPECT_EQ(RedOf(0xB49A90), 0x90);
    EXPECT_EQ(GreenOf(0xB49A90), 0x9A);
    EXPECT_EQ(BlueOf(0xB49A90), 0xB4);
    EXPECT_EQ(RgbColor(0x90, 0x9A, 0xB4), 0xB49A90);
    // Components are clamped before they are packed: 300 becomes FF in the low byte, -5 becomes 00
    // and 16 becomes 10 in the high byte.
    EXPECT_EQ(RgbColor(300, -5, 16), 0x1000FF);
    // Black is a valid colour, so 0 cannot double as the mark for a missing one.
    EXPECT_TRUE(IsColor(0));
    EXPECT_TRUE(IsColor(0xFFFFFF));
    EXPECT_FALSE(IsColor(0x1000000));
    EXPECT_FALSE(IsColor(-1));
}

// --- Derived colours ----------------------------------------------------------------------------

struct DerivedCase
{
    const char *name;
    int controls;
    int controlText;
    int highlight;
    int disabled;
    int dimmedText;
};

class ColorDerivedTest : public ::testing::TestWithParam<DerivedCase>
{};

TEST_P(ColorDerivedTest, HighlightDisabledAndDimmedText)
{
    const DerivedCase &c = GetParam();
    CColorTable table;
    table.SetColor(ColorRole::Controls, c.controls);
    table.SetColor(ColorRole::ControlText, c.controlText);
    EXPECT_EQ(table.HighlightControlColor(), c.highlight);
    EXPECT_EQ(table.DisabledColor(), c.disabled);
    EXPECT_EQ(table.DimmedTextColor(), c.dimmedText);
}

// The highlight adds 24 to the channels of Controls, so 50 55 4A becomes 68 6D 62. Pure white
// cannot get lighter and is darkened to E7 instead; one channel below FF is enough to keep
// lightening. The disabled colour adds 20 to the highlight, not to Controls, which is why white
// ends at FB. Dimmed text takes 0.67 of the text and 0.33 of Controls: in the last row 67 + 66 =
// 133, or 85.
const DerivedCase kDerivedCases[] = {
    {"GreenScheme", 0x50554A, 0xFFFFF8, 0x686D62, 0x7C8176, 0xC5C6BE},
    {"WhiteControlsDarkenBy24", 0xFFFFFF, 0x000000, 0xE7E7E7, 0xFBFBFB, 0x545454},
    {"OneChannelBelowTopStillLightens", 0xFFFFF0, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x54544F},
    {"BlackControls", 0x000000, 0xFFFFFF, 0x181818, 0x2C2C2C, 0xAAAAAA},
    {"DimmedTextIsTwoThirdsText", 0xC8C8C8, 0x646464, 0xE0E0E0, 0xF4F4F4, 0x858585},
};

INSTANTIATE_TEST_SUITE_P(Cases, ColorDerivedTest, ::testing::ValuesIn(kDerivedCases), CaseName());

// --- Roles and built-in schemes -----------------------------------------------------------------

TEST(ColorTableTest, RoleNamesInTableOrder)
{
    // The order is a contract: the index selects the colour in a scheme's list and forms the
    // stored key, color00 to color09. Reordering the roles would assign saved colours to the wrong
    // ones.
    const std::vector<std::string> expected{"Workspace",       "Caption",  "Caption Text", "Panel",
                                            "Label Text",      "Controls", "Control Text", "Border",
                                            "Selected Border", "3D Face"};
    for (int i = 0; i < CColorTable::kRoleCount; ++i)
        EXPECT_EQ(CColorTable::RoleName(i), expected[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(CColorTable::RoleName(-1), "");
    EXPECT_EQ(CColorTable::RoleName(10), "");
    EXPECT_EQ(CColorTable::RoleName(static_cast<int>(ColorRole::SelectedBorder)),
              "Selected Border");
}

struct SchemeCase
{
    const char *name; // also the case's name, so without blanks
    ColorScheme scheme;
    CColorTable::Colors colors;
    const char *shownName = nullptr; // the name the dialog lists when it differs
};

class ColorSchemeTest : public ::testing::TestWithParam<SchemeCase>
{};

TEST_P(ColorSchemeTest, NameAndColoursInRoleOrder)
{
    const SchemeCase &c = GetParam();
    // The enumerator doubles as the scheme's index, so lookups by enumerator and by index must
    // agree.
    const int index = static_cast<int>(c.scheme);
    EXPECT_EQ(CColorTable::SchemeName(index), c.shownName != nullptr ? c.shownName : c.name);
    EXPECT_EQ(CColorTable::SchemeColors(c.scheme), c.colors);
    for (int role = 0; role < CColorTable::kRoleCount; ++role)
        EXPECT_EQ(CColorTable::SchemeColor(index, role), c.colors[static_cast<std::size_t>(role)]);

    CColorTable table;
    table.LoadScheme(c.scheme);
    EXPECT_EQ(table.GetColors(), c.colors);
    EXPECT_EQ(table.Color(ColorRole::Face3D), c.colors[9]);
}

// The colours stand in role order, Workspace first and 3D Face last, and are written BBGGRR.
const SchemeCase kSchemeCases[] = {
    {"Blue",
     ColorScheme::Blue,
     {0xB49A90, 0x7A5041, 0xAAEFF4, 0xD6B5A7, 0xF0FFFF, 0xB49082, 0xFFFFF8, 0x7A5041, 0x2BFFCB,
      0xF8E8E4}},
    {"Green",
     ColorScheme::Green,
     {0x000000, 0x5F6354, 0xE0FFFF, 0xAEB1A9, 0xE0FFFF, 0x50554A, 0xFFFFF8, 0x033E00, 0x00FFFF,
      0xF0F2EC}},
    {"Red",
     ColorScheme::Red,
     {0x00003E, 0x1F2E61, 0xE2F5FC, 0xA4B3C1, 0xE0FFFF, 0x204264, 0xEFFBFC, 0x00003E, 0xE0FFFF,
      0xD8E4EB}},
    {"Grey",
     ColorScheme::Grey,
     {0xBAAFA7, 0x50403C, 0xAAEFF4, 0xA49993, 0xEBEBEB, 0x514742, 0xEBEBEB, 0x000000, 0x34FFC8,
      0xF0EEEE}},
    {"Dark",
     ColorScheme::Dark,
     {0x1E1A17, 0x4A3A2B, 0xF7F2EE, 0x2E2924, 0xF2EEEA, 0x1A1714, 0xFFFCFA, 0x6E6258, 0xFFB04A,
      0xDCD4CC}},
    {"HighContrast",
     ColorScheme::HighContrast,
     {0x000000, 0x5A2800, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x00FFFF,
      0xFFFFFF},
     "High Contrast"},
};

INSTANTIATE_TEST_SUITE_P(Schemes, ColorSchemeTest, ::testing::ValuesIn(kSchemeCases), CaseName());

TEST(ColorTableTest, OutOfRangeIndexesGiveNoColourAndNoName)
{
    CColorTable table;
    EXPECT_EQ(table.Color(-1), kNoColor);
    EXPECT_EQ(table.Color(10), kNoColor);
    // A new table holds Green, and index 5 is Controls.
    EXPECT_EQ(table.Color(5), 0x50554A);
    EXPECT_EQ(CColorTable::SchemeColor(CColorTable::kSchemeCount, 0), kNoColor);
    EXPECT_EQ(CColorTable::SchemeColor(-1, 0), kNoColor);
    EXPECT_EQ(CColorTable::SchemeColor(0, 10), kNoColor);
    EXPECT_EQ(CColorTable::SchemeColor(0, -1), kNoColor);
    EXPECT_EQ(CColorTable::SchemeName(CColorTable::kSchemeCount), "");
    EXPECT_EQ(CColorTable::SchemeName(-1), "");
}

TEST(ColorTableTest, NewTableHoldsGreen)
{
    CColorTable table;
    EXPECT_EQ(table.GetColors(), CColorTable::SchemeColors(ColorScheme::Green));
}

TEST(ColorTableTest, SetColorKeepsOnlyTheColourBits)
{
    CColorTable table;
    // Bits above the low 24 are dropped; the value is not refused because of them.
    table.SetColor(ColorRole::Panel, 0x7F123456);
    EXPECT_EQ(table.Color(ColorRole::Panel), 0x123456);
}

// --- Contrast ------------------------------------------------------------------------------------

struct ContrastCase
{
    const char *name;
    int a;
    int b;
    double ratio; // to two decimals
};

class ContrastRatioTest : public ::testing::TestWithParam<ContrastCase>
{};

TEST_P(ContrastRatioTest, RatioIsSymmetricAndAsPublished)
{
    const ContrastCase &c = GetParam();
    // The expected ratios are given to two decimals, so the tolerance is half of the last digit.
    EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.005);
    EXPECT_DOUBLE_EQ(ContrastRatio(c.a, c.b), ContrastRatio(c.b, c.a));
}

// This is the WCAG contrast ratio: the lighter luminance plus 0.05, divided by the darker one plus
// 0.05. It runs from 1 for equal colours to 1.05 / 0.05 = 21 for black and white. The two greys
// lie on either side of the 4.5 limit although their channels differ by just 1.
const ContrastCase kContrastCases[] = {
    {"BlackOnWhite", 0x000000, 0xFFFFFF, 21.0},
    {"SameColour", 0x336699, 0x336699, 1.0},
    {"Grey777OnWhite", 0x777777, 0xFFFFFF, 4.48},
    {"Grey767676OnWhiteJustPasses", 0x767676, 0xFFFFFF, 4.54},
    // Channels are weighted: pure green is far lighter than pure blue (written BBGGRR).
    {"GreenOnBlack", 0x00FF00, 0x000000, 15.3},
    {"BlueOnBlack", 0xFF0000, 0x000000, 2.44},
};

INSTANTIATE_TEST_SUITE_P(Cases, ContrastRatioTest, ::testing::ValuesIn(kContrastCases), CaseName());

struct ReadableCase
{
    const char *name;
    int text;
    int background;
    bool unchanged; // already readable
};

class ReadableTextTest : public ::testing::TestWithParam<ReadableCase>
{};

TEST_P(ReadableTextTest, ReachesTheRatioOrKeepsTheText)
{
    const ReadableCase &c = GetParam();
    const int readable = ReadableTextColor(c.text, c.background, 4.5);
    EXPECT_GE(ContrastRatio(readable, c.background), 4.5);
    // Checks both directions: a readable text must come back untouched, and an unreadable one must
    // really change.
    EXPECT_EQ(readable == c.text, c.unchanged);
}

// MidGreyBackground has only one way out. The text is slightly lighter than its background, but
// even white reaches just 4.48 on 777777, so the colour has to go darker, where black reaches
// about 4.69. Always moving away from the background would fail here.
const ReadableCase kReadableCases[] = {
    {"AlreadyReadable", 0xFFFFFF, 0x202020, true},
    {"DimOnDarkGoesLighter", 0x505050, 0x202020, false},
    {"PaleOnLightGoesDarker", 0xC0C0C0, 0xF0F0F0, false},
    {"MidGreyBackground", 0x808080, 0x777777, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadableTextTest, ::testing::ValuesIn(kReadableCases), CaseName());

// Every text the panels draw against each of its backgrounds, per scheme. The readable schemes
// must reach 4.5:1 everywhere; the ratios of all schemes are printed for the README.
class SchemeContrastTest : public ::testing::TestWithParam<int>
{};

TEST_P(SchemeContrastTest, TextsOfReadableSchemesReachFourAndAHalf)
{
    const int scheme = GetParam();
    CColorTable table;
    table.LoadScheme(static_cast<ColorScheme>(scheme));
    // The flag of the loaded table must match what the static lookup says about the scheme.
    EXPECT_EQ(table.KeepsTextReadable(), CColorTable::SchemeKeepsTextReadable(scheme));
    const std::vector<TextPair> pairs = table.TextPairs();
    // Without any pairs the loop below would check nothing and still pass.
    ASSERT_FALSE(pairs.empty());
    // 21 is the highest ratio there is, so it serves as the starting value for the minimum.
    double lowest = 21.0;
    for (const TextPair &pair : pairs) {
        const double ratio = ContrastRatio(pair.text, pair.background);
        lowest = std::min(lowest, ratio);
        std::printf("contrast %-14s %-32s %5.2f\n", CColorTable::SchemeName(scheme).c_str(),
                    pair.name.c_str(), ratio);
        if (table.KeepsTextReadable()) {
            EXPECT_GE(ratio, CColorTable::kReadableContrast) << pair.name;
        }
    }
    std::printf("contrast %-14s %-32s %5.2f\n", CColorTable::SchemeName(scheme).c_str(), "lowest",
                lowest);
}

// The parameter is a plain int without a name field, so CaseName does not fit here and gtest
// numbers the cases.
INSTANTIATE_TEST_SUITE_P(Schemes, SchemeContrastTest,
                         ::testing::Range(0, CColorTable::kSchemeCount));

TEST(ColorTableTest, DescribedSchemesKeepTheirDerivedColours)
{
    // The default scheme draws exactly as before: halves, shifts and scales, nothing made readable.
    CColorTable table;
    EXPECT_FALSE(table.KeepsTextReadable());
    // Half of Label Text E0FFFF and half of Panel AEB1A9, the same mix as in the first blend case.
    EXPECT_EQ(table.DimmedLabelTextColor(), 0xC7D8D4);
    EXPECT_EQ(table.BoldLabelTextColor(), 0xFFFFFF);
    // Equals Caption 5F6354 lightened by 24 and then scaled by 1.1: (95 + 24) * 1.1 is 130.9,
    // truncated to 82.
    EXPECT_EQ(table.BoldLabelBackgroundColor(), 0x828776);
    // Equals Caption darkened by 24, for example 5F - 18 = 47 in hex.
    EXPECT_EQ(table.TabTextColor(), 0x474B3C);
    EXPECT_EQ(table.DisabledTextColor(), table.DisabledColor());
}

TEST(ColorTableTest, ReadableFlagFollowsTheSchemeAndTellsObservers)
{
    CColorTable table;
    int told = 0;
    table.AddObserver([&told] { ++told; });
    table.LoadScheme(ColorScheme::HighContrast);
    EXPECT_TRUE(table.KeepsTextReadable());
    EXPECT_EQ(told, 1);
    // Colours picked one by one keep the flag.
    table.SetColor(ColorRole::Panel, 0x101010);
    EXPECT_TRUE(table.KeepsTextReadable());
    table.LoadScheme(ColorScheme::Green);
    EXPECT_FALSE(table.KeepsTextReadable());
    // Only the flag changes: observers still hear of it.
    table.SetColors(CColorTable::SchemeColors(ColorScheme::Dark));
    // Counting restarts here, so that the call to SetColors does not blur the result of the next
    // step.
    const int before = told;
    table.LoadScheme(ColorScheme::Dark);
    EXPECT_TRUE(table.KeepsTextReadable());
    EXPECT_EQ(told, before + 1);
}

// --- Loading and saving -------------------------------------------------------------------------

TEST(ColorTableStoreTest, EmptyStoreGivesGreenAndSaveWritesAllTen)
{
    CMemorySettingsStore store;
    CColorTable table;
    // Starts from a different scheme, so finding Green afterwards proves that Load replaced the
    // colours and did not merely leave them alone.
    table.LoadScheme(ColorScheme::Grey);
    table.Load(store);
    EXPECT_EQ(table.GetColors(), CColorTable::SchemeColors(ColorScheme::Green));

    ASSERT_TRUE(table.Save(store));
    // Ten roles and nothing more: the ReadableText key stays out of the store as long as the flag
    // has not been used.
    EXPECT_EQ(store.Size(), 10u);
    for (int i = 0; i < CColorTable::kRoleCount; ++i) {
        const std::string name = "color0" + std::to_string(i);
        EXPECT_TRUE(store.Contains("Colors", name)) << name;
        // Index 1 is Green. The fallback -1 lies outside the range of colours, so a missing key
        // cannot pass for a stored one.
        EXPECT_EQ(store.GetInt("Colors", name, -1), CColorTable::SchemeColor(1, i)) << name;
    }
}

TEST(ColorTableStoreTest, ReadableFlagRoundTripsAndIsOnlyWrittenOnceUsed)
{
    CMemorySettingsStore store;
    CColorTable table;
    table.LoadScheme(ColorScheme::Dark);
    ASSERT_TRUE(table.Save(store));
    EXPECT_EQ(store.GetInt("Colors", "ReadableText", -1), 1);

    CColorTable loaded;
    loaded.Load(store);
    EXPECT_TRUE(loaded.KeepsTextReadable());
    EXPECT_EQ(loaded.GetColors(), CColorTable::SchemeColors(ColorScheme::Dark));

    // Back to a described scheme: the stored 1 is overwritten, not left behind.
    loaded.LoadScheme(ColorScheme::Blue);
    ASSERT_TRUE(loaded.Save(store));
    EXPECT_EQ(store.GetInt("Colors", "ReadableText", -1), 0);
    CColorTable again;
    // Turns the flag on first, so that the false below can only come from loading the stored 0.
    again.LoadScheme(ColorScheme::Dark);
    again.Load(store);
    EXPECT_FALSE(again.KeepsTextReadable());
}

TEST(ColorTableStoreTest, RoundTripKeepsEveryRole)
{
    CMemorySettingsStore store;
    CColorTable saved;
    saved.LoadScheme(ColorScheme::Blue);
    // The first and the last role get the highest and the lowest colour. A stored 0 has to come
    // back as black and must not be mistaken for a missing value.
    saved.SetColor(ColorRole::Workspace, 0xFFFFFF);
    saved.SetColor(ColorRole::Face3D, 0x000000);
    saved.SetColor(ColorRole::Border, 0x010203);
    ASSERT_TRUE(saved.Save(store));

    CColorTable loaded;
    loaded.Load(store);
    EXPECT_EQ(loaded.GetColors(), saved.GetColors());
}

TEST(ColorTableStoreTest, MissingValuesComeFromTheDefaultScheme)
{
    CMemorySettingsStore store;
    store.WriteInt("Colors", "color05", 0x112233);
    store.WriteInt("Other", "color06", 0x445566); // another section: not ours

    CColorTable table;
    // Red is passed as the default and fills the nine roles the store lacks. Only color05, which
    // is Controls, comes from the store.
    table.Load(store, ColorScheme::Red);
    CColorTable::Colors expected = CColorTable::SchemeColors(ColorScheme::Red);
    expected[5] = 0x112233;
    EXPECT_EQ(table.GetColors(), expected);
}

struct BadValueCase
{
    const char *name;
    std::string stored; // written as text, the way a settings file holds it
};

class ColorTableBadValueTest : public ::testing::TestWithParam<BadValueCase>
{};

TEST_P(ColorTableBadValueTest, GivesTheDefaultColourOfThatRoleOnly)
{
    CMemorySettingsStore store;
    store.WriteString("Colors", "color03", GetParam().stored);
    // A good value right next to the bad one shows that the fallback is decided per role and does
    // not discard the rest of the stored colours.
    store.WriteInt("Colors", "color04", 0x0000FF);

    CColorTable table;
    table.Load(store);
    EXPECT_EQ(table.Color(ColorRole::Panel), 0xAEB1A9);
    EXPECT_EQ(table.Color(ColorRole::LabelText), 0x0000FF);
}

// 16777216 is 0x1000000, the first number beyond 24 bits. Text that is not a number must end in
// the default as well and must not be read as 0, which would be black.
const BadValueCase kBadValueCases[] = {
    {"Negative", "-1"},
    {"AboveTwentyFourBits", "16777216"},
    {"NotANumber", "red"},
    {"Empty", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, ColorTableBadValueTest, ::testing::ValuesIn(kBadValueCases),
                         CaseName());

// --- Change notification ------------------------------------------------------------------------

TEST(ColorTableObserverTest, ToldOnceForEachRealChange)
{
    CColorTable table;
    int calls = 0;
    const auto id = table.AddObserver([&] { ++calls; });

    table.LoadScheme(ColorScheme::Green); // already green
    EXPECT_EQ(calls, 0);
    table.LoadScheme(ColorScheme::Grey);
    EXPECT_EQ(calls, 1);
    // Writing back the colour a role already has is not a change, so observers stay silent.
    table.SetColor(ColorRole::Border, table.Color(ColorRole::Border));
    EXPECT_EQ(calls, 1);

    CMemorySettingsStore store;
    // The empty store replaces the whole Grey palette, yet the count grows by one: observers are
    // told per call, not per role.
    table.Load(store); // back to green: one change
    EXPECT_EQ(calls, 2);

    table.RemoveObserver(id);
    table.LoadScheme(ColorScheme::Blue);
    EXPECT_EQ(calls, 2);
}

TEST(ColorTableObserverTest, ObserverRemovedDuringNotificationIsNotCalled)
{
    CColorTable table;
    int secondCalls = 0;
    CColorTable::ObserverId second = 0;
    // The id is captured by reference because it exists only after the next registration. The
    // first observer removes the second while the notification is still running, so the second
    // must be skipped although it was registered when the change happened. This relies on
    // observers being called in the order they were added.
    table.AddObserver([&] { table.RemoveObserver(second); });
    second = table.AddObserver([&] { ++secondCalls; });

    table.LoadScheme(ColorScheme::Red);
    EXPECT_EQ(secondCalls, 0);
}

} // namespace

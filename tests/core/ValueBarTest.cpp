/*
 * Checks how a value is turned into the coloured spans of a bar and which RGB values some of the
 * colours have. The spans are in painting order: a full highlight first, then a coloured stretch,
 * then in most cases a highlight that covers the part not wanted. Without a value in range the
 * first span remains alone.
 */
#include "binding/ValueBar.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr BarColour H = BarColour::Highlight;

struct BarCase
{
    const char *name;
    int min;
    int max;
    int value;
    int offset;
    // Draws a two-pixel marker at the value instead of a filled stretch.
    bool note;
    bool enabled;
    std::vector<BarSpan> spans; // after the first, which always fills the bar in Highlight
};

class ValueBarTest : public testing::TestWithParam<BarCase>
{};

// Bar columns 3..103 (100 wide), as for an edit 106 pixels wide.
TEST_P(ValueBarTest, Spans)
{
    const BarCase &c = GetParam();
    // The right edge is exclusive, so 3 to 103 is 100 columns. The two colours are the ends of a
    // gradient, and equal ones give a flat fill.
    std::vector<BarSpan> expected = {{3, 103, H, H}};
    expected.insert(expected.end(), c.spans.begin(), c.spans.end());
    EXPECT_EQ(ValueBarSpans(3, 103, c.min, c.max, c.value, c.offset, c.note, c.enabled), expected);
}

// The column is 3 + (value - min) * 100 / (max - min) in whole numbers. A negative offset moves
// zero into the bar: at -64 it lies at 53, and the colour runs between there and the value. For 50
// the span 3..53 is coloured and 3..42 covered again, which leaves 42..53 visible. At zero itself,
// 3..54 less 3..52 leaves two pixels. At the minimum the cover starts at 4 instead of 3, so that
// one pixel still shows, and a full bar keeps an empty cover of 103..103 in the list. A marker at
// the left edge moves from 2..4 to 3..5 to stay inside.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueBarTest,
    testing::Values(BarCase{"NoValue", 0, 127, -1, 0, false, true, {}},
                    BarCase{"OutsideRange", 1, 127, 0, 0, false, true, {}},
                    // x(100) = 3 + 100 * 100 / 127 = 81.
                    BarCase{"Unipolar",
                            0,
                            127,
                            100,
                            0,
                            false,
                            true,
                            {{3, 103, BarColour::Orange, BarColour::Yellow}, {81, 103, H, H}}},
                    BarCase{"UnipolarAtMinimumShowsNothing",
                            0,
                            127,
                            0,
                            0,
                            false,
                            true,
                            {{3, 103, BarColour::Orange, BarColour::Yellow}, {4, 103, H, H}}},
                    BarCase{"UnipolarFull",
                            0,
                            127,
                            127,
                            0,
                            false,
                            true,
                            {{3, 103, BarColour::Orange, BarColour::Yellow}, {103, 103, H, H}}},
                    // Cutoff: zero at x(64) = 53; x(70) = 58.
                    BarCase{"CutoffAboveZero",
                            0,
                            127,
                            70,
                            -64,
                            false,
                            true,
                            {{53, 103, BarColour::Red, BarColour::Pink}, {58, 103, H, H}}},
                    // x(50) = 42.
                    BarCase{"CutoffBelowZero",
                            0,
                            127,
                            50,
                            -64,
                            false,
                            true,
                            {{3, 53, BarColour::LightGreen, BarColour::Green}, {3, 42, H, H}}},
                    BarCase{"CutoffAtZeroMarksTwoPixels",
                            0,
                            127,
                            64,
                            -64,
                            false,
                            true,
                            {{3, 54, BarColour::Yellow, BarColour::Orange}, {3, 52, H, H}}},
                    // x(60) = 50, marker over [49, 51).
                    BarCase{"NoteMarker",
                            0,
                            127,
                            60,
                            0,
                            true,
                            true,
                            {{49, 51, BarColour::Orange, BarColour::Yellow}}},
                    BarCase{"NoteMarkerAtLeftEdge",
                            0,
                            127,
                            0,
                            0,
                            true,
                            true,
                            {{3, 5, BarColour::Orange, BarColour::Yellow}}},
                    BarCase{"NoteMarkerBelowZero",
                            0,
                            127,
                            50,
                            -64,
                            true,
                            true,
                            {{41, 43, BarColour::Green, BarColour::LightGreen}}},
                    BarCase{"Disabled",
                            0,
                            127,
                            100,
                            0,
                            false,
                            false,
                            {{3, 103, BarColour::Disabled, BarColour::Disabled}, {81, 103, H, H}}},
                    BarCase{"SingleValueRange",
                            5,
                            5,
                            5,
                            0,
                            false,
                            true,
                            {{3, 103, BarColour::Orange, BarColour::Yellow}, {4, 103, H, H}}}),
    CaseName());

// Comparing Rgb values as a whole also fixes the order of the channels.
TEST(ValueBarColourTest, FixedColours)
{
    EXPECT_EQ(BarColourRgb(BarColour::Orange), (Rgb{255, 192, 0}));
    EXPECT_EQ(BarColourRgb(BarColour::Pink), (Rgb{255, 128, 192}));
    EXPECT_EQ(BarColourRgb(BarColour::LightGreen), (Rgb{64, 255, 64}));
}

} // namespace

/*
 * Checks the arithmetic behind paging, bars, pointer drags and edit keys on plain integers. The
 * page and click functions may return values outside the range, whereas the drag functions stay
 * within it. CRelativeDrag is the one piece with state: Start comes first, and each Move depends
 * on the start value, start position and wrap offset left by earlier calls.
 */
#include "binding/ValueStepping.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

struct PageCase
{
    const char *name;
    int min;
    int max;
    int current;
    int up;
    int down;
};

class PageStepTest : public testing::TestWithParam<PageCase>
{};

TEST_P(PageStepTest, QuarterGridAnchoredAtTheMiddle)
{
    const PageCase &c = GetParam();
    EXPECT_EQ(PageUpTarget(c.current, c.min, c.max), c.up);
    EXPECT_EQ(PageDownTarget(c.current, c.min, c.max), c.down);
}

// For 0 to 127 a step is 32, a quarter of the 128 values, on a grid through 64: from 70, up leads
// to 96 and down to 64. From 96, up gives 128, beyond the maximum. Very small ranges still move by
// 1.
INSTANTIATE_TEST_SUITE_P(Cases, PageStepTest,
                         testing::Values(PageCase{"Middle", 0, 127, 64, 96, 32},
                                         PageCase{"OnGrid", 0, 127, 96, 128, 64},
                                         PageCase{"BetweenAboveMiddle", 0, 127, 70, 96, 64},
                                         PageCase{"BetweenBelowMiddle", 0, 127, 50, 64, 32},
                                         PageCase{"NoValueYet", 0, 127, -1, 0, -32},
                                         PageCase{"Bipolar", -64, 63, 0, 32, -32},
                                         PageCase{"TinyRange", 0, 1, 0, 1, -1},
                                         PageCase{"SingleValue", 5, 5, 5, 6, 4}),
                         CaseName());

struct BarCase
{
    const char *name;
    int x;
    int left;
    int right;
    int min;
    int max;
    int click;
    int drag;
};

class BarValueTest : public testing::TestWithParam<BarCase>
{};

TEST_P(BarValueTest, PositionToValue)
{
    const BarCase &c = GetParam();
    EXPECT_EQ(BarClickValue(c.x, c.left, c.right, c.min, c.max), c.click);
    EXPECT_EQ(BarDragValue(c.x, c.left, c.right, c.min, c.max), c.drag);
}

// Halfway along the bar lies 63.5; click cuts it to 63 and drag rounds it to 64. At x 150 the
// click result is 127 * 147 / 100, cut to 186, while drag stops at 127. A bar of zero width gives
// the minimum.
INSTANTIATE_TEST_SUITE_P(Cases, BarValueTest,
                         testing::Values(BarCase{"VolumeMiddle", 53, 3, 103, 0, 127, 63, 64},
                                         BarCase{"LeftEnd", 3, 3, 103, 0, 127, 0, 0},
                                         BarCase{"RightEnd", 103, 3, 103, 0, 127, 127, 127},
                                         BarCase{"BeyondRightClamped", 150, 3, 103, 0, 127, 186,
                                                 127},
                                         BarCase{"BeyondLeftClamped", -20, 3, 103, 0, 127, -29, 0},
                                         BarCase{"WithMin", 53, 3, 103, 1, 127, 64, 64},
                                         BarCase{"EmptyBar", 10, 5, 5, 1, 9, 1, 1}),
                         CaseName());

TEST(RelativeDragTest, TwoPixelsPerStep)
{
    CRelativeDrag drag;
    // Each Move is measured from this start, not from the previous Move: 520 gives 40 + 10, and
    // 480 later gives 40 - 10.
    drag.Start(40, 500);
    EXPECT_EQ(drag.Move(520, 1920, 0, 127).value, 50);
    EXPECT_EQ(drag.Move(519, 1920, 0, 127).value, 49);
    EXPECT_EQ(drag.Move(480, 1920, 0, 127).value, 30);
}

TEST(RelativeDragTest, StopsAtTheEndAndTurnsBackAtOnce)
{
    CRelativeDrag drag;
    drag.Start(120, 500);
    // The 40 pixels would lead to 140. Reaching the end moves the start to 127 at 540, so turning
    // back takes effect without first undoing the 13 surplus values.
    EXPECT_EQ(drag.Move(540, 1920, 0, 127).value, 127);
    EXPECT_EQ(drag.StartValue(), 127);
    EXPECT_EQ(drag.StartX(), 540);
    EXPECT_EQ(drag.Move(539, 1920, 0, 127).value, 126);
}

TEST(RelativeDragTest, LeavesTheMinimumAtOnce)
{
    CRelativeDrag drag;
    drag.Start(0, 500);
    EXPECT_EQ(drag.Move(490, 1920, 0, 127).value, 0);
    EXPECT_EQ(drag.Move(491, 1920, 0, 127).value, 1);
}

TEST(RelativeDragTest, PointerWrapsAtTheScreenEdges)
{
    CRelativeDrag drag;
    drag.Start(0, 1900);
    // At the last column the pointer is sent to 0, and the offset of 1919 is added to later
    // positions: 20 + 1919 - 1900 is 39 pixels, hence 19 below.
    CRelativeDrag::Step step = drag.Move(1919, 1920, 0, 16383);
    EXPECT_EQ(step.value, 9);
    ASSERT_TRUE(step.warpTo.has_value());
    EXPECT_EQ(*step.warpTo, 0);
    EXPECT_EQ(drag.WrapOffset(), 1919);
    step = drag.Move(20, 1920, 0, 16383);
    EXPECT_EQ(step.value, 19);
    EXPECT_FALSE(step.warpTo.has_value());
    step = drag.Move(0, 1920, 0, 16383);
    EXPECT_EQ(step.value, 9);
    ASSERT_TRUE(step.warpTo.has_value());
    EXPECT_EQ(*step.warpTo, 1919);
    EXPECT_EQ(drag.WrapOffset(), 0);
}

TEST(KeyTargetTest, PairsAndMirrors)
{
    const std::vector<EditKey> keys = {
        EditKey::Home,  EditKey::End,    EditKey::Up,       EditKey::Down, EditKey::Left,
        EditKey::Right, EditKey::PageUp, EditKey::PageDown, EditKey::Plus, EditKey::Minus};
    for (EditKey key : keys) {
        EXPECT_EQ(PartnerKey(PartnerKey(key)), key);
        EXPECT_NE(PartnerKey(key), key);
        // Mirroring may leave a key unchanged, as Left and Plus show below, so only PartnerKey is
        // also checked for inequality.
        EXPECT_EQ(MirrorComboKey(MirrorComboKey(key)), key);
    }
    EXPECT_EQ(MirrorComboKey(EditKey::Left), EditKey::Left);
    EXPECT_EQ(MirrorComboKey(EditKey::Plus), EditKey::Plus);
}

TEST(ClampTest, EmptyRangeGivesMin)
{
    // With the maximum below the minimum, the minimum wins; std::clamp has undefined behaviour for
    // such bounds.
    EXPECT_EQ(ClampValue(5, 10, 3), 10);
    EXPECT_EQ(ClampValue(-1, 0, 127), 0);
    EXPECT_EQ(ClampValue(200, 0, 127), 127);
}

} // namespace

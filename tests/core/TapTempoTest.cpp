/*
 * Feeds tap times in milliseconds to CTapTempo and checks the tempo that each tap returns, where
 * -1 means that there is none to set.
 */
#include "CaseName.h"
#include "binding/CTapTempo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct TapCase
{
    const char *name;
    std::vector<std::int64_t> tapsMs;
    std::vector<int> tempos; // what each tap sets, -1 for nothing
};

class TapTempoTest : public testing::TestWithParam<TapCase>
{};

TEST_P(TapTempoTest, TempoOfTheSeries)
{
    CTapTempo taps;
    std::vector<int> tempos;
    for (std::int64_t ms : GetParam().tapsMs) {
        tempos.push_back(taps.Tap(ms));
    }
    EXPECT_EQ(tempos, GetParam().tempos);
}

// The tempo is 60000 * intervals / (last tap - first tap), rounded down: taps at 0, 400 and 1000
// give 120000 / 1000 = 120. A gap of 4000 starts a new series, one of 3999 does not. Results below
// 30 and a zero time span give -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, TapTempoTest,
    testing::Values(TapCase{"HalfSecondIs120", {0, 500, 1000, 1500}, {-1, 120, 120, 120}},
                    TapCase{"MeanOverTheSeries", {0, 400, 1000}, {-1, 150, 120}},
                    TapCase{"FractionDropped", {0, 700}, {-1, 85}},
                    TapCase{"FourSecondsRestarts", {0, 500, 4500, 5000}, {-1, 120, -1, 120}},
                    TapCase{"ThreePointNineSecondsContinues", {0, 3900}, {-1, -1}},
                    TapCase{"SlowSeriesBelowThirty", {0, 2100, 4200}, {-1, -1, -1}},
                    TapCase{"SlowerTapKeepsSeries", {0, 500, 3999}, {-1, 120, 30}},
                    TapCase{"SameMillisecond", {100, 100}, {-1, -1}}),
    CaseName());

// Had the taps at 0 and 500 survived, the last one would give 180000 / 1200 = 150.
TEST(TapTempoClearTest, ClearStartsANewSeries)
{
    CTapTempo taps;
    taps.Tap(0);
    taps.Tap(500);
    taps.Clear();
    EXPECT_EQ(taps.IntervalCount(), -1);
    EXPECT_EQ(taps.Tap(600), -1);
    EXPECT_EQ(taps.Tap(1200), 100);
}

} // namespace

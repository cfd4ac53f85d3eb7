/*
 * Checks how the text that defines an envelope becomes points with a time and a level axis. Two
 * tables test the steps alone, first the key and value pairs of one axis, then the splitting of a
 * point into fields; the last test sends a whole definition through ParseEnvelopePoints. Order
 * matters throughout: pairs apply from left to right on an axis that already holds values, and a
 * point can take over settings from the points before it.
 */
#include "binding/EnvelopeDefinition.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The rows fill this by position, so a new field has to be added to each of them in the same
// place.
struct AxisCase
{
    const char *name;
    std::string definition;
    int address;
    int size;
    int min;
    int max;
    int offset;
    int defaultValue;
    int current;
    bool adjust;
    int watch;
};

class AxisDefinitionTest : public testing::TestWithParam<AxisCase>
{};

TEST_P(AxisDefinitionTest, AppliesPairs)
{
    const AxisCase &c = GetParam();
    AxisDefinition axis;
    axis.adjust = true; // cleared before the pairs
    axis.watch = 1;
    // Starts from a stale address and watch, so that even the row with an empty definition proves
    // they are reset, to -1 and 0.
    axis.parameter.address = 0x123456;
    ApplyAxisDefinition(c.definition, 2, axis);
    EXPECT_EQ(axis.parameter.address, c.address);
    EXPECT_EQ(axis.parameter.size, c.size);
    EXPECT_EQ(axis.min, c.min);
    EXPECT_EQ(axis.max, c.max);
    EXPECT_EQ(axis.offset, c.offset);
    EXPECT_EQ(axis.defaultValue, c.defaultValue);
    EXPECT_EQ(axis.current, c.current);
    EXPECT_EQ(axis.adjust, c.adjust);
    EXPECT_EQ(axis.watch, c.watch);
}

// The part index 2 replaces the xx of an address, so 31xx23 becomes 0x310223, and an address also
// turns adjust on. A negative offset sets default and current to min - offset with the min known
// at that moment: 0 + 64 = 64, or 1 + 64 = 65 after min=1. A default clears an earlier watch.
INSTANTIATE_TEST_SUITE_P(
    Cases, AxisDefinitionTest,
    testing::Values(
        AxisCase{"Empty", "", -1, 1, 0, 127, 0, 0, 0, false, 0},
        AxisCase{"AddressAdjusts", "address=31xx23", 0x310223, 1, 0, 127, 0, 0, 0, true, 0},
        AxisCase{"AnySeparatorRun", " address: 31xx22 ,, size=2 ", 0x310222, 2, 0, 127, 0, 0, 0,
                 true, 0},
        AxisCase{"SizeAtLeastOne", "size=0", -1, 1, 0, 127, 0, 0, 0, false, 0},
        AxisCase{"NegativeOffsetSetsDefault", "min=0 offset=-64", -1, 1, 0, 127, -64, 64, 64, false,
                 0},
        AxisCase{"NegativeOffsetUsesMinSoFar", "min=1 offset=-64", -1, 1, 1, 127, -64, 65, 65,
                 false, 0},
        AxisCase{"PositiveOffsetKeepsDefault", "offset=5", -1, 1, 0, 127, 5, 0, 0, false, 0},
        AxisCase{"DefaultSetsCurrent", "default=127", -1, 1, 0, 127, 0, 127, 127, false, 0},
        AxisCase{"WatchPrevious", "watch=-1", -1, 1, 0, 127, 0, 0, 0, false, -1},
        AxisCase{"DefaultAfterWatchClearsIt", "watch=-1 default=3", -1, 1, 0, 127, 0, 3, 3, false,
                 0},
        AxisCase{"AdjustWithoutAddress", "adjust=1 max=99", -1, 1, 0, 99, 0, 0, 0, true, 0},
        AxisCase{"UnknownKeyIgnored", "colour=red max=10", -1, 1, 0, 10, 0, 0, 0, false, 0},
        AxisCase{"LastKeyWithoutValueIgnored", "max=10 min", -1, 1, 0, 10, 0, 0, 0, false, 0}),
    CaseName());

struct FieldsCase
{
    const char *name;
    std::string text;
    std::vector<std::string> fields;
};

class PointFieldsTest : public testing::TestWithParam<FieldsCase>
{};

TEST_P(PointFieldsTest, SplitsAndTrims)
{
    EXPECT_EQ(SplitPointFields(GetParam().text), GetParam().fields);
}

// Adjacent semicolons count as one separator, so an empty field needs a blank between them; it is
// then trimmed to an empty string. Fields after the fourth are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointFieldsTest,
    testing::Values(FieldsCase{"Four",
                               "Attack;ATK;address=31xx23;default=127",
                               {"Attack", "ATK", "address=31xx23", "default=127"}},
                    FieldsCase{"BlankFieldIsEmpty", " ; ;x;y", {"", "", "x", "y"}},
                    FieldsCase{"RunOfSeparatorsIsOne", "a;;b", {"a", "b"}},
                    FieldsCase{"FifthIgnored", "a;b;c;d;e", {"a", "b", "c", "d"}}),
    CaseName());

// Points are separated by a bar, and the fields of each are name, short name, time and level. The
// part index is 1 here, so 31xx23 becomes 0x310123.
TEST(EnvelopePointsTest, AmplitudeEnvelope)
{
    const std::vector<EnvelopePointDefinition> points =
        ParseEnvelopePoints(" ; ;offset=-64 default=0;offset=-64 default=0|"
                            "Attack;ATK;address=31xx23;default=127|"
                            "Decay;DEC;address=31xx25;address=31xx22|"
                            " ; ;default=100;watch=-1|"
                            "Release;REL;address=31xx26; ",
                            1);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0].name, "");
    EXPECT_EQ(points[0].time.offset, -64);
    EXPECT_EQ(points[0].time.defaultValue, 0);
    // offset=-64 alone would leave 64 here; the default=0 after it wins because it comes later.
    EXPECT_EQ(points[0].level.current, 0);

    EXPECT_EQ(points[1].name, "Attack");
    EXPECT_EQ(points[1].shortName, "ATK");
    EXPECT_EQ(points[1].time.parameter.EffectiveAddress(), 0x310123);
    EXPECT_TRUE(points[1].time.adjust);
    EXPECT_EQ(points[1].time.offset, -64); // from the first point
    EXPECT_EQ(points[1].level.parameter.EffectiveAddress(), kNoAddress);
    EXPECT_FALSE(points[1].level.adjust);
    EXPECT_EQ(points[1].level.current, 127);

    EXPECT_EQ(points[2].level.parameter.EffectiveAddress(), 0x310122);

    EXPECT_EQ(points[3].time.current, 100);
    EXPECT_FALSE(points[3].time.adjust);
    EXPECT_EQ(points[3].level.watch, -1);

    EXPECT_EQ(points[4].shortName, "REL");
    // The blank last field is an empty level definition. It keeps the offset of the first point
    // but not the address that the Decay point gave its level.
    EXPECT_EQ(points[4].level.parameter.EffectiveAddress(), kNoAddress);
    EXPECT_EQ(points[4].level.offset, -64);
}

} // namespace

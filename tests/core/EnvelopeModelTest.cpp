/*
 * Drives the envelope editor's model without a window: the tests feed it mouse, key and parameter
 * messages and read back values, pixel positions and outgoing calls. A text with one entry per
 * point, split by |, defines the envelope, and part 0 turns the xx in its addresses into 00. The
 * fake sink and panel write into one shared log, so the order of modified marks, changes and
 * requests is compared as strings. Taking the log also empties it, so a Take whose result is
 * dropped separates preparation from the step under test.
 */
#include "BindingFakes.h"
#include "CaseName.h"
#include "binding/CEnvelopeModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The part amplitude envelope of the editor's template: a fixed start point shown around 0, the
// attack time with a fixed level 127, decay time and level, a sustain point at a fixed time whose
// level watches the decay level, and the release time.
const char *const kAmplitude = " ; ;offset=-64,default=0;offset=-64,default=0|"
                               "Attack;ATK;address=31xx23;default=127|"
                               "Decay;DEC;address=31xx25;address=31xx22|"
                               " ; ;default=100;watch=-1|"
                               "Release;REL;address=31xx26";

// Indexes into Points() in the order of kAmplitude's entries, with the fixed start point at 0.
// They must change together with that text.
constexpr int kAttack = 1;
constexpr int kDecay = 2;
constexpr int kSustain = 3;
constexpr int kRelease = 4;

class EnvelopeModelTest : public testing::Test
{
  protected:
    // Builds the model from a point text. A second call replaces the model, so a reference from an
    // earlier call is dead afterwards. The client size is set here because positions and hits
    // depend on it.
    CEnvelopeModel &Make(const std::string &points, int noRequest = 0)
    {
        ItemInfo info;
        info.title = "Amplitude Envelope";
        info.parameter.addressText = points;
        info.part = 0;
        info.noRequest = noRequest;
        model = std::make_unique<CEnvelopeModel>(info, &sink, &panel);
        model->SetClientSize(300, 200);
        return *model;
    }
    /// The amplitude envelope with the values an instrument reports: attack 64, decay time 64
    /// and level 90, release 64.
    CEnvelopeModel &MakeReported()
    {
        Make(kAmplitude);
        for (const auto &[address, value] : std::vector<std::pair<int, std::uint8_t>>{
                 {0x310023, 64}, {0x310025, 64}, {0x310022, 90}, {0x310026, 64}}) {
            model->Receive(ParameterChangeMessage(address, {value}));
        }
        log.Take();
        return *model;
    }
    /// Hovers over point k and presses the left button on it.
    void Press(int k)
    {
        // LeftButtonDown takes no coordinates and acts on the hovered point, so the move must come
        // first. Where points overlap, the last adjustable one is hit, which need not be k.
        const EnvelopePixel p = model->Position(k);
        model->MouseMove(p.x, p.y);
        model->LeftButtonDown();
    }

    // Declaration order matters: the log is built before the fakes that take it, and the model,
    // declared last, is destroyed before the sink and panel whose addresses it was given.
    CBindingLog log;
    CFakeSink sink{log};
    CFakePanel panel{log};
    std::unique_ptr<CEnvelopeModel> model;
};

// An axis the user cannot adjust shows dashes. The offset of -64 given at the start point carries
// on to later points: attack time 64 reads 0, decay level 90 reads +26 and level 10 reads -54.
TEST_F(EnvelopeModelTest, StartPointShowsDashesAndOffsetLevelsAroundZero)
{
    CEnvelopeModel &m = MakeReported();
    const auto &points = m.Points();
    EXPECT_EQ(CEnvelopeModel::ValueText(points[0].time), "--");
    EXPECT_EQ(CEnvelopeModel::ValueText(points[0].level), "--");
    EXPECT_EQ(CEnvelopeModel::ValueText(points[kAttack].time), "0");
    EXPECT_EQ(CEnvelopeModel::ValueText(points[kAttack].level), "--");
    EXPECT_EQ(CEnvelopeModel::ValueText(points[kDecay].level), "+26");
    m.SetLevel(kDecay, 100);
    EXPECT_EQ(CEnvelopeModel::ValueText(m.Points()[kDecay].level), "+36");
    m.SetLevel(kDecay, 10);
    EXPECT_EQ(CEnvelopeModel::ValueText(m.Points()[kDecay].level), "-54");
}

// The plus sign goes with negative offsets, where a value can fall on either side of 0. With
// offset 1, a current value of 5 reads as plain 6.
TEST_F(EnvelopeModelTest, PositiveOffsetGetsNoPlusSign)
{
    AxisDefinition axis;
    axis.adjust = true;
    axis.offset = 1;
    axis.current = 5;
    EXPECT_EQ(CEnvelopeModel::ValueText(axis), "6");
}

// watch=-1 points to the entry before, so the sustain level copies the decay level after a
// received message and during a drag alike. A drag counts one unit per pixel, whatever the drawing
// scale: 7 up turns 30 into 37.
TEST_F(EnvelopeModelTest, SustainLevelFollowsTheDecayLevel)
{
    CEnvelopeModel &m = MakeReported();
    EXPECT_EQ(m.Points()[kSustain].level.current, 90);
    m.Receive(ParameterChangeMessage(0x310022, {30}));
    EXPECT_EQ(m.Points()[kSustain].level.current, 30);

    Press(kDecay);
    const EnvelopePixel p = m.Position(kDecay);
    m.MouseMove(p.x, p.y - 7);
    EXPECT_EQ(m.Points()[kDecay].level.current, 37);
    EXPECT_EQ(m.Points()[kSustain].level.current, 37);
}

// Limits belong to each axis: 120 is cut to the time's max of 100, and 3 is raised to the level's
// min of 20. Receive returns false for 0x310024 because neither axis has that address.
TEST_F(EnvelopeModelTest, ReceivedValueOutsideTheRangeIsShownAtTheNearestEnd)
{
    Make("Hold;H;address=31xx23 max=100;address=31xx22 min=20");
    model->Receive(ParameterChangeMessage(0x310023, {120}));
    model->Receive(ParameterChangeMessage(0x310022, {3}));
    EXPECT_EQ(model->Points()[0].time.current, 100);
    EXPECT_EQ(model->Points()[0].level.current, 20);
    EXPECT_FALSE(model->Receive(ParameterChangeMessage(0x310024, {1})));
}

TEST_F(EnvelopeModelTest, DragSendsEachChangeAndRequestsEverythingWhenReleased)
{
    CEnvelopeModel &m = MakeReported();
    Press(kDecay);
    EXPECT_TRUE(m.IsDragging());
    EXPECT_EQ(m.Selected(), kDecay);
    const EnvelopePixel start = m.Position(kDecay);
    // One move changes both axes, the time first: 10 right turns 64 into 74, and 10 up turns 90
    // into 100.
    m.MouseMove(start.x + 10, start.y - 10);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"modified", "change 310025 74 show", "modified",
                                                    "change 310022 100 show"}));
    // Letting go asks for all four addresses in point order, time before level, including those
    // the drag did not touch.
    EXPECT_TRUE(m.LeftButtonUp());
    EXPECT_FALSE(m.IsDragging());
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"request 310023", "request 310025",
                                                    "request 310022", "request 310026"}));
}

// Steps are counted from the previous mouse position, not from where the drag began. 20 up from
// 120 stops at 127; coming back to 5 above the start is 15 down, so the level is 112 at once, with
// no dead stretch for the overshoot. The unmoved time is still sent with each move.
TEST_F(EnvelopeModelTest, DragIsClampedAndFollowsAtOnceWhenTheMouseTurnsBack)
{
    CEnvelopeModel &m = MakeReported();
    m.SetLevel(kDecay, 120);
    Press(kDecay);
    const EnvelopePixel start = m.Position(kDecay);
    m.MouseMove(start.x, start.y - 20);
    m.MouseMove(start.x, start.y - 5);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"modified", "change 310025 64 show", "modified",
                                                    "change 310022 127 show", "modified",
                                                    "change 310025 64 show", "modified",
                                                    "change 310022 112 show"}));
    m.MouseMove(start.x - 100, start.y);
    EXPECT_EQ(m.Points()[kDecay].time.current, 0);
}

// The cycle runs from Both to LevelOnly, TimeOnly and back, and the cursor follows it.
TEST_F(EnvelopeModelTest, RightClicksCycleTheConstraint)
{
    CEnvelopeModel &m = MakeReported();
    const EnvelopePixel p = m.Position(kDecay);
    m.MouseMove(p.x, p.y);
    EXPECT_EQ(m.Cursor(), EnvelopeCursor::MoveAll);
    m.RightButtonDown();
    EXPECT_EQ(m.Constraint(), EnvelopeConstraint::LevelOnly);
    EXPECT_EQ(m.Cursor(), EnvelopeCursor::UpDown);

    // Level only: moving sideways leaves the time alone.
    m.LeftButtonDown();
    m.MouseMove(p.x + 30, p.y - 2);
    EXPECT_EQ(m.Points()[kDecay].time.current, 64);
    EXPECT_EQ(m.Points()[kDecay].level.current, 92);
    EXPECT_FALSE(m.IsTimeBold(kDecay));
    EXPECT_TRUE(m.IsLevelBold(kDecay));
    m.LeftButtonUp();

    // The drag raised the level by 2, so the position is read anew. Going straight back onto the
    // point keeps the constraint: the next click gives TimeOnly, whereas from Both it would give
    // LevelOnly.
    m.MouseMove(m.Position(kDecay).x, m.Position(kDecay).y);
    m.RightButtonDown();
    EXPECT_EQ(m.Constraint(), EnvelopeConstraint::TimeOnly);
    EXPECT_EQ(m.Cursor(), EnvelopeCursor::LeftRight);
    m.RightButtonDown();
    EXPECT_EQ(m.Constraint(), EnvelopeConstraint::Both);
}

TEST_F(EnvelopeModelTest, LeavingThePointsEndsTheConstraint)
{
    CEnvelopeModel &m = MakeReported();
    const EnvelopePixel p = m.Position(kDecay);
    m.MouseMove(p.x, p.y);
    m.RightButtonDown();
    // This corner is away from all points. Moving there clears the hover and resets the
    // constraint, so a right click is then not consumed and a left click neither selects nor
    // drags.
    m.MouseMove(299, 199);
    EXPECT_EQ(m.Hover(), -1);
    EXPECT_EQ(m.Constraint(), EnvelopeConstraint::Both);
    EXPECT_EQ(m.Cursor(), EnvelopeCursor::Arrow);
    EXPECT_FALSE(m.RightButtonDown());
    m.LeftButtonDown();
    EXPECT_EQ(m.Selected(), -1);
    EXPECT_FALSE(m.IsDragging());
}

// Without reports the decay level is 0, which puts that point on the start point, and the release
// time is 0, which puts that one on the sustain point. A hit may be 4 pixels off on both axes,
// while 5 misses.
TEST_F(EnvelopeModelTest, OnlyAdjustablePointsAreHitAndTheLastOneWins)
{
    CEnvelopeModel &m = Make(kAmplitude); // every time 0: start, attack and decay share x
    const EnvelopePixel start = m.Position(0);
    EXPECT_EQ(m.HitTest(start.x, start.y), kDecay); // the start point cannot be hit
    const EnvelopePixel sustain = m.Position(kSustain);
    EXPECT_EQ(m.HitTest(sustain.x + 4, sustain.y - 4), kRelease); // same place as the sustain
    EXPECT_EQ(m.HitTest(sustain.x + 5, sustain.y), -1);
    EXPECT_EQ(m.Cursor(), EnvelopeCursor::Arrow);
    m.MouseMove(m.Position(kAttack).x, m.Position(kAttack).y);
    EXPECT_EQ(m.Cursor(), EnvelopeCursor::LeftRight); // a time only
}

struct KeyCase
{
    const char *name;
    EnvelopeKey key;
    int point;
    int time;  ///< expected
    int level; ///< expected
    bool consumed;
    std::vector<std::string> log;
};

class EnvelopeKeyTest : public EnvelopeModelTest, public testing::WithParamInterface<KeyCase>
{};

// Press and release leave the point selected and unmoved, and the key then works on that
// selection. The release also requests every address, so the log is emptied before the key.
TEST_P(EnvelopeKeyTest, ChangesTheSelectedPoint)
{
    const KeyCase &c = GetParam();
    // Decay at time 64, level 120 and Attack at time 64 with its fixed level 127.
    CEnvelopeModel &m = MakeReported();
    m.SetLevel(kDecay, 120);
    Press(c.point);
    m.LeftButtonUp();
    log.Take();
    EXPECT_EQ(m.KeyDown(c.key), c.consumed);
    EXPECT_EQ(m.Points()[c.point].time.current, c.time);
    EXPECT_EQ(m.Points()[c.point].level.current, c.level);
    EXPECT_EQ(log.Take(), c.log);
}

// Arrows step by 1 and page keys by 10, cut at the range: PageUp from 120 gives 127, not 130. A
// key requests just the address it changed, unlike the end of a drag.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvelopeKeyTest,
    testing::Values(
        KeyCase{"Up",
                EnvelopeKey::Up,
                kDecay,
                64,
                121,
                true,
                {"modified", "change 310022 121 show", "request 310022"}},
        KeyCase{"Down",
                EnvelopeKey::Down,
                kDecay,
                64,
                119,
                true,
                {"modified", "change 310022 119 show", "request 310022"}},
        KeyCase{"PageUpStopsAtMax",
                EnvelopeKey::PageUp,
                kDecay,
                64,
                127,
                true,
                {"modified", "change 310022 127 show", "request 310022"}},
        KeyCase{"PageDown",
                EnvelopeKey::PageDown,
                kDecay,
                64,
                110,
                true,
                {"modified", "change 310022 110 show", "request 310022"}},
        KeyCase{"Right",
                EnvelopeKey::Right,
                kDecay,
                65,
                120,
                true,
                {"modified", "change 310025 65 show", "request 310025"}},
        KeyCase{"Left",
                EnvelopeKey::Left,
                kDecay,
                63,
                120,
                true,
                {"modified", "change 310025 63 show", "request 310025"}},
        KeyCase{"ArrowOnFixedLevelIsStillConsumed", EnvelopeKey::Up, kAttack, 64, 127, true, {}},
        KeyCase{
            "PageUpOnFixedLevelIsNotConsumed", EnvelopeKey::PageUp, kAttack, 64, 127, false, {}}),
    CaseName());

// The start point and the sustain point cannot be adjusted and are skipped, so the fourth press
// wraps from 4 to 1. KeyDown returns false although the selection moves.
TEST_F(EnvelopeModelTest, SpaceSelectsTheNextAdjustablePointAndWraps)
{
    CEnvelopeModel &m = MakeReported();
    std::vector<int> selected;
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(m.KeyDown(EnvelopeKey::Space));
        selected.push_back(m.Selected());
    }
    EXPECT_EQ(selected, (std::vector<int>{kAttack, kDecay, kRelease, kAttack}));
}

// Defaults and a watched level are not adjustable, so the search has to end with -1 instead of
// circling for ever.
TEST_F(EnvelopeModelTest, SpaceWithoutAdjustablePointsSelectsNothing)
{
    CEnvelopeModel &m = Make(" ; ;default=3;default=4| ; ;default=5;watch=-1");
    m.KeyDown(EnvelopeKey::Space);
    EXPECT_EQ(m.Selected(), -1);
}

// A double click counts only on the point already selected. The one on the release point is
// refused and leaves the decay selected; otherwise the second could not succeed.
TEST_F(EnvelopeModelTest, DoubleClickOnTheSelectedPointRestoresTheDefaults)
{
    CEnvelopeModel &m = MakeReported();
    Press(kDecay);
    m.LeftButtonUp();
    log.Take();
    const EnvelopePixel elsewhere = m.Position(kRelease);
    EXPECT_FALSE(m.DoubleClick(elsewhere.x, elsewhere.y));
    const EnvelopePixel p = m.Position(kDecay);
    EXPECT_TRUE(m.DoubleClick(p.x, p.y));
    // The decay's defaults come from the start point: 0 for the time and the level.
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"modified", "change 310025 0 show", "request 310025",
                                        "modified", "change 310022 0 show", "request 310022"}));
    EXPECT_EQ(m.Points()[kSustain].level.current, 0);
}

// adjust=1 makes an axis movable without an address. The point moves to time 3 and level 54, but
// there is no parameter to change or request, and no modified mark either.
TEST_F(EnvelopeModelTest, PointWithoutParametersMovesButSendsNothing)
{
    CEnvelopeModel &m = Make("Free;F;adjust=1;adjust=1 default=50");
    Press(0);
    const EnvelopePixel p = m.Position(0);
    m.MouseMove(p.x + 3, p.y - 4);
    m.LeftButtonUp();
    EXPECT_EQ(m.Points()[0].time.current, 3);
    EXPECT_EQ(m.Points()[0].level.current, 54);
    EXPECT_EQ(log.Take(), std::vector<std::string>{});
}

TEST_F(EnvelopeModelTest, NoRequestKeepsTheEnvelopeFromAsking)
{
    Make(kAmplitude, 1);
    model->Request();
    EXPECT_EQ(log.Take(), std::vector<std::string>{});
}

// The panel decides whether an edit sets the modified mark. With its flag off, the new release
// time is still sent and requested.
TEST_F(EnvelopeModelTest, ChangesOnAPanelThatDoesNotCountLeaveTheModifiedFlag)
{
    CEnvelopeModel &m = MakeReported();
    panel.countsForModified = false;
    Press(kRelease);
    m.LeftButtonUp();
    log.Take();
    m.KeyDown(EnvelopeKey::Right);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"change 310026 65 show", "request 310026"}));
}

struct GeometryCase
{
    const char *name;
    bool detailed;
    int width;
    int height;
    std::vector<EnvelopePixel> positions;
    EnvelopeBox graph;
    int zeroLineY;
};

class EnvelopeGeometryTest : public EnvelopeModelTest,
                             public testing::WithParamInterface<GeometryCase>
{};

// x adds up from point to point with fractions dropped: the attack is at 5 + 64 * 72 / 127 = 41,
// and the decay adds another 36 to reach 77. y is measured up from the bottom: level 90 gives 150
// - 103 = 47. The zero line is raw level 64, at 150 - 73 = 77.
TEST_P(EnvelopeGeometryTest, PlacesThePoints)
{
    const GeometryCase &c = GetParam();
    CEnvelopeModel &m = MakeReported(); // times 0, 64, 64, 100, 64; levels 0, 127, 90, 90, 0
    m.SetDetailed(c.detailed);
    m.SetClientSize(c.width, c.height);
    std::vector<EnvelopePixel> positions;
    for (int k = 0; k < m.PointCount(); ++k) {
        positions.push_back(m.Position(k));
    }
    EXPECT_EQ(positions, c.positions);
    EXPECT_EQ(m.GraphArea(), c.graph);
    EXPECT_EQ(m.ZeroLineY(), c.zeroLineY);
}

// Detailed 300 x 200: margin 5, table 44, segment (300 - 11) / 4 = 72, plot height 145 over 126
// steps from y 150. Strip 100 x 22: margin 3, segment 23, plot height 15 from y 18.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvelopeGeometryTest,
    testing::Values(GeometryCase{"Detailed",
                                 true,
                                 300,
                                 200,
                                 {{5, 150}, {41, 4}, {77, 47}, {133, 47}, {169, 150}},
                                 {5, 5, 294, 151},
                                 77},
                    GeometryCase{"Strip",
                                 false,
                                 100,
                                 22,
                                 {{3, 18}, {14, 3}, {25, 8}, {43, 8}, {54, 18}},
                                 {3, 3, 96, 19},
                                 11}),
    CaseName());

// A single point has no neighbour to share the width with, so its segment is 100 - 11 = 89. A time
// max of 0 and a level max of 1 both leave zero steps to divide by, as the level scale has one
// step less than its range (126 for 127).
TEST_F(EnvelopeModelTest, OnePointTakesTheWholeWidthAndRangesOfOneValueDoNotDivideByZero)
{
    CEnvelopeModel &m = Make("Only;O;address=31xx23 max=0;address=31xx22 max=1");
    m.SetClientSize(100, 60);
    EXPECT_EQ(m.SegmentWidth(), 89);
    EXPECT_EQ(m.Position(0), (EnvelopePixel{5, 10}));
    EXPECT_EQ(m.TableColumnWidth(), 45);
}

} // namespace

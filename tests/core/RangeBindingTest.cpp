/*
 * Checks a CRangeBinding, a control with a low and a high end, together with the free functions
 * that compute its track, selection, fills and mouse drag mode. Tests of the binding build a
 * RangeFixture, usually feed both ends through Receive, perform an action and compare the
 * resulting values and the log, which the fake sink and panel share. Taking the log also empties
 * it, so each comparison covers just the calls since the previous one. The geometry and picture
 * tests call free functions with plain numbers and use a fixture only where they need a range's
 * Info(). Table rows hold inputs and expected results for the parameterised tests.
 */
#include "BindingFakes.h"
#include "CaseName.h"
#include "binding/CRangeBinding.h"
#include "binding/ItemReader.h"
#include "templates/IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// With no min or max given, the tests expect 0..127. The width of 318 leaves room for 128 notes at
// two pixels each: 256 pixels of track and 31 on either side.
const char *const kKeyRange =
    R"(<range title="Key Range" low="31xx07" high="31xx08" note="1" keys="1" width="318"/>)";
// The min of 1 makes this the element for tests of clamping at the bottom, since a received or
// computed 0 has to become 1. The maximum is still 127.
const char *const kVelocityRange =
    R"(<range title="Velocity Range" low="31xx05" high="31xx06" velocity="1" min="1"/>)";
// Three entries of the form value,label. Only an element with items="NOTES" shows these labels;
// the other ranges show plain numbers although their fixture loads the same store.
const char *const kStore = "[NOTES]\nSize=1\nTotal=3\n0=0,C-2\n1=1,C#-2\n2=2,D-2\n";

/// A range built from one template element on the panel of part index 0, with a recording
/// device and panel.
class RangeFixture
{
  public:
    explicit RangeFixture(const std::string &element)
    {
        store.LoadText(kStore);
        const auto document = ElementDocument(element);
        // Part index 0 turns the xx of an address into 00, so 31xx07 appears as 310007 in the log
        // and in the messages the tests build by hand.
        range = std::make_unique<CRangeBinding>(
            ReadRangeInfo(*document->GetRoot(), {0, kNoAddress, -1, &sink}), &sink, &panel);
        range->LoadValueList(&store);
    }

    /// Both ends as received from the instrument; forgets the calls it caused.
    void Receive(int low, int high)
    {
        // The addresses come from the parsed Info(), so the helper works for key and velocity
        // ranges alike. Values must fit a byte: the cast would turn -1 into 255, so an unknown end
        // is tested by leaving its message out.
        range->Receive(
            ParameterChangeMessage(range->Info().low.address, {static_cast<std::uint8_t>(low)}));
        range->Receive(
            ParameterChangeMessage(range->Info().high.address, {static_cast<std::uint8_t>(high)}));
        // Without this, a test's first comparison would also see whatever the setup had logged.
        log.Take();
    }

    // Declaration order matters. The sink and panel bind to the log and so must follow it, and the
    // range holds pointers handed over in the constructor, so it comes last and is destroyed
    // first.
    CBindingLog log;
    CFakeSink sink{log};
    CFakePanel panel{log};
    CIniFile store;
    std::unique_ptr<CRangeBinding> range;
};

// Keys

struct KeyCase
{
    const char *name;
    const char *element;
    int low;
    int high;
    EditKey key;
    // When set, the key no longer moves one end: low goes to the minimum and high to the maximum,
    // and both are sent.
    bool partnerHeld;
    // Selects the low end; without it the key moves the high end.
    bool ctrl;
    int expectLow;
    int expectHigh;
    // The exact log, in order. A key that leaves the value where it was still sends, so no row
    // expects an empty list.
    Lines sent;
};

class RangeKeyTest : public testing::TestWithParam<KeyCase>
{};

TEST_P(RangeKeyTest, MovesTheSelectedEndAndSendsAtOnce)
{
    const KeyCase &c = GetParam();
    RangeFixture f(c.element);
    f.Receive(c.low, c.high);
    EXPECT_TRUE(f.range->OnKey(c.key, c.partnerHeld, c.ctrl));
    EXPECT_EQ(f.range->Low(), c.expectLow);
    EXPECT_EQ(f.range->High(), c.expectHigh);
    // The fixture's Receive has emptied the log, so these lines stem from OnKey alone.
    EXPECT_EQ(f.log.Take(), c.sent);
}

// The log of one sent value: the panel is marked modified, the value goes out, then the same
// address is requested back. A test with countsForModified off has to spell its lines out, because
// "modified" is then missing.
Lines Sent(const std::string &address, int value)
{
    return {"modified", "change " + address + " " + std::to_string(value) + " show",
            "request " + address};
}

// Low is sent completely before high starts. The addresses are those of kVelocityRange, so this
// helper does not fit a key range.
Lines SentBoth(int low, int high)
{
    Lines lines = Sent("310005", low);
    const Lines second = Sent("310006", high);
    lines.insert(lines.end(), second.begin(), second.end());
    return lines;
}

// Page keys move to multiples of the step e, and the two ends round differently on the way down.
// From 40, high drops to 32, the next multiple below, while low drops to 0, one full step below
// the multiple it has already passed. From 64, which is itself a multiple, both go to 32. Clamping
// follows the step: high at 120 would reach 128 and becomes 127, and a velocity of 20 would reach
// 0 and becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeKeyTest,
    testing::Values(
        // e = (127 - 0 - 2) / 4 + 1 = 32: the grid starts at 0, not at the middle as on an edit.
        KeyCase{"PageUpHighFrom60", kKeyRange, 20, 60, EditKey::PageUp, false, false, 20, 64,
                Sent("310008", 64)},
        KeyCase{"PageUpLowFrom40", kKeyRange, 40, 90, EditKey::PageUp, false, true, 64, 90,
                Sent("310007", 64)},
        KeyCase{"PageDownLowFrom40", kKeyRange, 40, 90, EditKey::PageDown, false, true, 0, 90,
                Sent("310007", 0)},
        KeyCase{"PageDownLowOnMultiple", kKeyRange, 64, 90, EditKey::PageDown, false, true, 32, 90,
                Sent("310007", 32)},
        KeyCase{"PageDownHighFrom40", kKeyRange, 10, 40, EditKey::PageDown, false, false, 10, 32,
                Sent("310008", 32)},
        KeyCase{"PageDownHighOnMultiple", kKeyRange, 10, 64, EditKey::PageDown, false, false, 10,
                32, Sent("310008", 32)},
        KeyCase{"PageUpHighClampedToMax", kKeyRange, 10, 120, EditKey::PageUp, false, false, 10,
                127, Sent("310008", 127)},
        KeyCase{"PageDownLowClampedToMin", kKeyRange, 20, 90, EditKey::PageDown, false, true, 0, 90,
                Sent("310007", 0)},
        KeyCase{"PageDownHighVelocityClampedToOne", kVelocityRange, 1, 20, EditKey::PageDown, false,
                false, 1, 1, Sent("310006", 1)},
        KeyCase{"EndGoesToMin", kVelocityRange, 30, 90, EditKey::End, false, false, 30, 1,
                Sent("310006", 1)},
        KeyCase{"HomeGoesToMax", kVelocityRange, 30, 90, EditKey::Home, false, true, 127, 90,
                Sent("310005", 127)},
        KeyCase{"RightAddsOneToHigh", kVelocityRange, 30, 90, EditKey::Right, false, false, 30, 91,
                Sent("310006", 91)},
        KeyCase{"CtrlDownTakesOneFromLow", kVelocityRange, 30, 90, EditKey::Down, false, true, 29,
                90, Sent("310005", 29)},
        KeyCase{"MinusAtMinStaysAndSends", kVelocityRange, 1, 90, EditKey::Minus, false, true, 1,
                90, Sent("310005", 1)},
        KeyCase{"PairHeldSetsMinAndMax", kVelocityRange, 30, 90, EditKey::Up, true, false, 1, 127,
                SentBoth(1, 127)}),
    CaseName());

// Pictures

struct TrackCase
{
    const char *name;
    const char *element;
    int width;
    int height;
    // Left, top, right, bottom in pixels; right and bottom are exclusive, so {31, 4, 287, 15} is
    // 256 wide and 11 high.
    RangeRect track;
};

class RangeTrackTest : public testing::TestWithParam<TrackCase>
{};

TEST_P(RangeTrackTest, FollowsTheMode)
{
    const TrackCase &c = GetParam();
    RangeFixture f(c.element);
    EXPECT_EQ(RangeTrack(f.range->Info(), c.width, c.height), c.track);
}

// The keys track is centred: (318 - 256) / 2 = 31. Classic keeps 3 pixels at each side whatever
// the element says about space. Otherwise each side takes the space plus one pixel: 23 gives 24
// and 108 - 24 = 84, and the default of 28 gives 29 and 91 - 29 = 62.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeTrackTest,
    testing::Values(TrackCase{"KeysTwoPixelsPerNote", kKeyRange, 318, 19, {31, 4, 287, 15}},
                    TrackCase{"ClassicIsTheEditBar",
                              R"(<range low="31xx07" high="31xx08" classic="1"/>)",
                              100,
                              19,
                              {3, 14, 97, 16}},
                    TrackCase{"SpaceSetsTheSides",
                              R"(<range low="31xx05" high="31xx06" space="23"/>)",
                              108,
                              19,
                              {24, 5, 84, 14}},
                    TrackCase{"NoSpaceKeeps28",
                              R"(<range low="31xx07" high="31xx08" classic="0"/>)",
                              91,
                              19,
                              {29, 5, 62, 14}}),
    CaseName());

struct PressCase
{
    const char *name;
    int x;
    int y;
    RangeDrag mode;
};

class RangePressTest : public testing::TestWithParam<PressCase>
{};

TEST_P(RangePressTest, ChoosesTheDrag)
{
    const PressCase &c = GetParam();
    // A velocity range 108 x 19 with space 23: track 24..84, 5..14.
    EXPECT_EQ(RangePressMode({24, 5, 84, 14}, c.x, c.y, 108, 19), c.mode);
}

// The track catches presses one pixel beyond its top and bottom edges, so with 5..14 the rows 4 to
// 14 count as on it. Other presses inside the frame start a relative drag of the end on that half:
// the middle is 108 / 2 = 54, so x = 50 takes low and x = 100 takes high. The outermost pixels,
// such as x = 0 or y = 18 of 19, start nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangePressTest,
    testing::Values(PressCase{"OnTheTrack", 50, 8, RangeDrag::Track},
                    PressCase{"OnePixelAboveTheTrack", 50, 4, RangeDrag::Track},
                    PressCase{"OnePixelBelowTheTrack", 50, 14, RangeDrag::Track},
                    PressCase{"AboveTheGrownTrackLeftHalf", 50, 3, RangeDrag::RelativeLow},
                    PressCase{"LeftOfTheTrack", 10, 8, RangeDrag::RelativeLow},
                    PressCase{"RightOfTheTrack", 100, 8, RangeDrag::RelativeHigh},
                    PressCase{"OnTheFrame", 0, 8, RangeDrag::None},
                    PressCase{"OnTheBottomFrame", 50, 18, RangeDrag::None}),
    CaseName());

// Offsets are pixels from the track's left edge, two per note, and only the first column of a
// black key answers true. Notes 1, 3, 6, 8 and 10 therefore give 2, 6, 12, 16 and 20, while offset
// 3, the second column of note 1, is false. The loop stops at 26 so that it also crosses into the
// next octave, where note 12 at offset 24 is white.
TEST(RangeKeyPictureTest, BlackKeysAreTheSharpsOfEachOctave)
{
    std::vector<int> black;
    for (int offset = 0; offset < 26; ++offset) {
        if (IsBlackKeyOffset(offset)) {
            black.push_back(offset);
        }
    }
    EXPECT_EQ(black, (std::vector<int>{2, 6, 12, 16, 20}));
    EXPECT_TRUE(IsBlackKeyOffset(74));  // note 37
    EXPECT_FALSE(IsBlackKeyOffset(72)); // note 36
    EXPECT_FALSE(IsBlackKeyOffset(3));
}

/// The fill of picture that covers columns from..to at the track's top, in the given colour.
bool HasFill(const std::vector<RangeFill> &picture, const RangeRect &rect, RangeColour colour)
{
    // Position in the list and the fill's third member, the striped flag, are not compared; tests
    // that care about either compare whole fills.
    return std::any_of(picture.begin(), picture.end(), [&](const RangeFill &fill) {
        return fill.rect == rect && fill.colour == colour;
    });
}

struct KeyPictureCase
{
    const char *name;
    int low;
    int high;
    bool enabled;
    // Empty when nothing is selected, two spans when low lies above high.
    std::vector<RangeSpan> selection; ///< pixels from the track's left edge
    RangeColour selected;
    RangeColour key74; ///< note 37
    RangeColour key50; ///< note 25
};

class RangeKeyPictureCases : public testing::TestWithParam<KeyPictureCase>
{};

TEST_P(RangeKeyPictureCases, ColoursTheSelectedKeys)
{
    const KeyPictureCase &c = GetParam();
    RangeFixture f(kKeyRange);
    const RangeRect track = RangeTrack(f.range->Info(), 318, 19);
    // Width() of the track is 256 here, which becomes the end of the right-hand span when the ends
    // cross.
    EXPECT_EQ(KeySelection(c.low, c.high, track.Width()), c.selection);
    const std::vector<RangeFill> picture =
        RangePicture(f.range->Info(), track, c.low, c.high, c.enabled);
    // ASSERT rather than EXPECT, because front() on an empty vector is undefined and the test has
    // to stop here.
    ASSERT_FALSE(picture.empty());
    // The unstriped background over the whole track comes first, so later fills are painted on top
    // of it.
    EXPECT_EQ(picture.front(), (RangeFill{track, RangeColour::Highlight, false}));
    // Spans are relative to the track, whereas fills use control coordinates, hence the added
    // track.left. A selection fills the full height of the track.
    for (const RangeSpan &span : c.selection) {
        EXPECT_TRUE(HasFill(picture,
                            {track.left + span.from, track.top, track.left + span.to, track.bottom},
                            c.selected))
            << span.from << ".." << span.to;
    }
    // The rectangle of a black key: two columns wide and 7 of the track's 11 rows high, hanging
    // from the top.
    const auto key = [&track](int offset) {
        return RangeRect{track.left + offset, track.top, track.left + offset + 2, track.top + 7};
    };
    EXPECT_TRUE(HasFill(picture, key(74), c.key74));
    EXPECT_TRUE(HasFill(picture, key(50), c.key50));
    // 128 notes have 53 black keys, each drawn after the selection.
    const auto keys = std::count_if(picture.begin(), picture.end(), [](const RangeFill &fill) {
        // The height is what tells a key from a selection. In SingleBlackKey the selection is also
        // 2 pixels wide, but it is 11 high and so is not counted.
        return fill.rect.Width() == 2 && fill.rect.bottom - fill.rect.top == 7;
    });
    // Ten full octaves give 50, and notes 121, 123 and 126 of the last, partial octave give the
    // other 3.
    EXPECT_EQ(keys, 53);
}

// A span runs from low * 2 to (high + 1) * 2, so the high note is included: 36 and 60 give 72 and
// 122. Crossed ends 37 and 25 give 0..52 and 74..256, with both end notes still selected. A black
// key is drawn Black only when it is selected and the control is enabled, otherwise in Border. An
// end of -1 means not yet known and selects nothing.
INSTANTIATE_TEST_SUITE_P(Cases, RangeKeyPictureCases,
                         testing::Values(KeyPictureCase{"C1ToC3",
                                                        36,
                                                        60,
                                                        true,
                                                        {{72, 122}},
                                                        RangeColour::PaleYellow,
                                                        RangeColour::Black,
                                                        RangeColour::Border},
                                         KeyPictureCase{"DisabledKeysStayBorder",
                                                        36,
                                                        60,
                                                        false,
                                                        {{72, 122}},
                                                        RangeColour::Disabled,
                                                        RangeColour::Border,
                                                        RangeColour::Border},
                                         KeyPictureCase{"LowAboveHighSelectsTheOuterParts",
                                                        37,
                                                        25,
                                                        true,
                                                        {{0, 52}, {74, 256}},
                                                        RangeColour::PaleYellow,
                                                        RangeColour::Black,
                                                        RangeColour::Black},
                                         KeyPictureCase{"SingleBlackKey",
                                                        37,
                                                        37,
                                                        true,
                                                        {{74, 76}},
                                                        RangeColour::PaleYellow,
                                                        RangeColour::Black,
                                                        RangeColour::Border},
                                         KeyPictureCase{"UnknownEndSelectsNothing",
                                                        -1,
                                                        60,
                                                        true,
                                                        {},
                                                        RangeColour::PaleYellow,
                                                        RangeColour::Border,
                                                        RangeColour::Border}),
                         CaseName());

struct BarCase
{
    const char *name;
    int low;
    int high;
    int min;
    int max;
    int width;
    std::vector<RangeSpan> selection;
};

class RangeBarSelectionTest : public testing::TestWithParam<BarCase>
{};

TEST_P(RangeBarSelectionTest, FollowsTheColumnFormula)
{
    const BarCase &c = GetParam();
    EXPECT_EQ(BarSelection(c.low, c.high, c.min, c.max, c.width), c.selection);
}

// Both ends are scaled by width / (max - min). Low counts from min and then moves one pixel left;
// high counts one value further, so that its own value is covered, and then moves one pixel right.
// A single value of 64 on 127 pixels thus gives 64 - 1 = 63 and 65 + 1 = 66. The result is clamped
// to the track. If min equals max there is no scale, and the whole track is selected.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeBarSelectionTest,
    testing::Values(
        // floor(33 * 36 / 127 + 0.5) - 1 = 8; floor(33 * 61 / 127 + 0.5) + 1 = 17.
        BarCase{"Middle", 36, 60, 0, 127, 33, {{8, 17}}},
        BarCase{"WholeRangeClampedToTheTrack", 0, 127, 0, 127, 60, {{0, 60}}},
        // floor(60 * 0 / 126 + 0.5) - 1 = -1 -> 0; floor(60 * 127 / 126 + 0.5) + 1 = 61 -> 60.
        BarCase{"VelocityFromOne", 1, 127, 1, 127, 60, {{0, 60}}},
        BarCase{"SingleValue", 64, 64, 0, 127, 127, {{63, 66}}},
        // High below low: [0, floor(33 * 37 / 127 + 0.5) + 1) and [floor(33 * 60 / 127 + 0.5) - 1,
        // 33).
        BarCase{"HighBelowLowSelectsTheOuterParts", 60, 36, 0, 127, 33, {{0, 11}, {15, 33}}},
        BarCase{"UnknownHighSelectsNothing", 36, -1, 0, 127, 33, {}},
        BarCase{"EmptyRangeDoesNotDivideByZero", 5, 5, 5, 5, 20, {{0, 20}}}),
    CaseName());

// Whole lists are compared, so the order and the number of fills matter: background first, then
// the selection. The track is 33 pixels wide, so 36..60 gives the columns 8..17 from the bar
// formula, and adding the left edge of 29 yields 37..46. The classic range is drawn disabled,
// which changes the selection's colour but not the background's.
TEST(RangeBarPictureTest, StripedUnlessClassic)
{
    RangeFixture striped(R"(<range low="31xx07" high="31xx08"/>)");
    const RangeRect track{29, 5, 62, 13};
    const std::vector<RangeFill> picture = RangePicture(striped.range->Info(), track, 36, 60, true);
    EXPECT_EQ(picture, (std::vector<RangeFill>{{track, RangeColour::Highlight, true},
                                               {{37, 5, 46, 13}, RangeColour::LightViolet, true}}));
    RangeFixture classic(R"(<range low="31xx07" high="31xx08" classic="1"/>)");
    EXPECT_EQ(RangePicture(classic.range->Info(), track, 36, 60, false),
              (std::vector<RangeFill>{{track, RangeColour::Highlight, false},
                                      {{37, 5, 46, 13}, RangeColour::Disabled, false}}));
}

// Receiving, sending, requesting

TEST(RangeBindingTest, ReceivesEachEndWithoutSending)
{
    RangeFixture f(kKeyRange);
    EXPECT_EQ(f.range->WindowText(), "|");
    EXPECT_TRUE(f.range->Receive(ParameterChangeMessage(0x310007, {36})));
    EXPECT_EQ(f.range->Low(), 36);
    EXPECT_EQ(f.range->High(), -1);
    EXPECT_FALSE(f.range->HasValues());
    EXPECT_EQ(f.range->WindowText(), "36|");
    EXPECT_TRUE(f.range->Receive(ParameterChangeMessage(0x310008, {72})));
    EXPECT_EQ(f.range->WindowText(), "36|72");
    EXPECT_FALSE(f.range->Receive(ParameterChangeMessage(0x310009, {1})));
    EXPECT_FALSE(f.range->Receive(ParameterChangeMessage(0x320007, {1}))); // another part
    EXPECT_EQ(f.log.Take(), Lines{});
}

// Each end is limited to min..max by itself. Neither is pushed to keep low below high, so code
// that reads the range must cope with 90..20.
TEST(RangeBindingTest, ReceivedValuesAreClampedAndEndsMayCross)
{
    RangeFixture f(kVelocityRange);
    f.Receive(0, 100);
    EXPECT_EQ(f.range->Low(), 1);
    f.Receive(90, 20);
    EXPECT_EQ(f.range->Low(), 90);
    EXPECT_EQ(f.range->High(), 20);
}

TEST(RangeBindingTest, ShowsTheListLabels)
{
    RangeFixture f(R"(<range low="31xx07" high="31xx08" items="NOTES"/>)");
    EXPECT_EQ(f.range->Max(), 2); // the list's size gives the maximum
    f.Receive(0, 2);
    EXPECT_EQ(f.range->WindowText(), "C-2|D-2");
}

TEST(RangeBindingTest, SetSendsOnlyWhenAskedAndOnlyWithAnAddress)
{
    RangeFixture f(kKeyRange);
    f.Receive(36, 60);
    // The return value tells whether there is something to do, so an unchanged value counts only
    // if it is sent.
    EXPECT_FALSE(f.range->SetLow(36, false)); // unchanged, not sent: nothing to do
    EXPECT_TRUE(f.range->SetLow(37, false));
    EXPECT_EQ(f.log.Take(), Lines{});
    EXPECT_TRUE(f.range->SetHigh(60, true)); // unchanged but sent
    EXPECT_EQ(f.log.Take(), Sent("310008", 60));
    f.panel.countsForModified = false;
    f.range->SetLow(130, true);
    EXPECT_EQ(f.range->Low(), 127);
    // The pending value keeps the 130 as it was passed in, although Low() and the sent change are
    // clamped to 127.
    EXPECT_EQ(f.range->PendingValue(RangeEnd::Low), 130);
    // No "modified" line here, because the panel was just told not to count this change.
    EXPECT_EQ(f.log.Take(), (Lines{"change 310007 127 show", "request 310007"}));

    RangeFixture noHigh(R"(<range low="31xx07" high="-1" note="1"/>)");
    noHigh.range->SetHigh(5, true);
    noHigh.range->Request();
    // "modified" comes from SetHigh. Without an address the high end is neither changed on the
    // device nor requested, and Request asks for low alone.
    EXPECT_EQ(noHigh.log.Take(), (Lines{"modified", "request 310007"}));
}

TEST(RangeBindingTest, RequestsLowThenHighUnlessNoRequest)
{
    RangeFixture f(kKeyRange);
    f.range->Request();
    EXPECT_EQ(f.log.Take(), (Lines{"request 310007", "request 310008"}));
    RangeFixture quiet(R"(<range low="31xx07" high="31xx08" no_request="1"/>)");
    quiet.range->Request();
    EXPECT_EQ(quiet.log.Take(), Lines{});
}

// Deferred values take effect in the range at once but wait for SendPending. Several in a row
// merge into one send of the newest, here 72 and never 70. While an end waits, a received value is
// accepted as handled but not stored; otherwise the late 65 would overwrite the user's 72. Each
// end has its own pending state, and sending clears it, so a second SendPending does nothing.
TEST(RangeBindingTest, DeferredValueIsSentOnceAndSurvivesAReply)
{
    RangeFixture f(kKeyRange);
    f.Receive(36, 60);
    f.range->SetValueDeferred(RangeEnd::High, 70);
    f.range->SetValueDeferred(RangeEnd::High, 72);
    EXPECT_EQ(f.range->High(), 72);
    EXPECT_TRUE(f.range->HasPendingSend(RangeEnd::High));
    EXPECT_FALSE(f.range->HasPendingSend(RangeEnd::Low));
    // The reply to an earlier send arrives before the timer fires.
    EXPECT_TRUE(f.range->Receive(ParameterChangeMessage(0x310008, {65})));
    EXPECT_EQ(f.range->High(), 72);
    EXPECT_EQ(f.log.Take(), Lines{});
    f.range->SendPending(RangeEnd::Low); // nothing waits on the low end
    f.range->SendPending(RangeEnd::High);
    EXPECT_FALSE(f.range->HasPendingSend(RangeEnd::High));
    EXPECT_EQ(f.log.Take(), Sent("310008", 72));
    f.range->SendPending(RangeEnd::High);
    EXPECT_EQ(f.log.Take(), Lines{});
}

TEST(RangeBindingTest, WheelMovesHighOrWithCtrlLow)
{
    RangeFixture f(kVelocityRange);
    f.Receive(1, 127);
    // The first argument is the direction, true for up, and the second is Ctrl. High is already at
    // 127, so it stays there but is sent all the same.
    f.range->OnWheel(true, false);
    EXPECT_EQ(f.range->High(), 127);
    EXPECT_EQ(f.log.Take(), Sent("310006", 127));
    f.range->OnWheel(false, false);
    f.range->OnWheel(false, true); // stays at min
    f.range->OnWheel(true, true);
    f.range->OnWheel(true, true);
    // Low stayed at 1 on the step down and then rose twice. Steps lost at a limit are not
    // remembered, otherwise this would be 2.
    EXPECT_EQ(f.range->Low(), 3);
    EXPECT_EQ(f.range->High(), 126);
}

// Low is sent first, then high, just as when a key is pressed with its partner held.
TEST(RangeBindingTest, DoubleClickSendsMinAndMax)
{
    RangeFixture f(kVelocityRange);
    f.Receive(20, 90);
    f.range->OnDoubleClick();
    EXPECT_EQ(f.range->Low(), 1);
    EXPECT_EQ(f.range->High(), 127);
    EXPECT_EQ(f.log.Take(), SentBoth(1, 127));
}

// Learning

struct LearnCase
{
    const char *name;
    const char *element;
    std::vector<bool> rightClicksLeftHalf; ///< right clicks in order, true = left half
    // Whether the range is learning once all the clicks are done, and so also whether the note-on
    // is used.
    bool learning;
    // Read only when learning is true; in the other rows its value has no effect.
    RangeEnd end;
    int low;  ///< after the note-on 60 with velocity 100
    int high; ///< after the note-on
    Lines sent;
};

class RangeLearnTest : public testing::TestWithParam<LearnCase>
{};

// Right clicks choose the end, and the next note-on supplies its value and ends the learning. The
// log is read once, at the end, so the test also shows that clicking and blinking send nothing.
TEST_P(RangeLearnTest, NextNoteSetsTheLearningEnd)
{
    const LearnCase &c = GetParam();
    RangeFixture f(c.element);
    f.Receive(20, 90);
    for (const bool left : c.rightClicksLeftHalf) {
        f.range->OnContextClick(left);
    }
    EXPECT_EQ(f.range->IsLearning(), c.learning);
    if (c.learning) {
        EXPECT_EQ(f.range->LearningEnd(), c.end);
        const RangeEnd other = c.end == RangeEnd::Low ? RangeEnd::High : RangeEnd::Low;
        // The learning end's text blinks: hidden while the phase is on.
        EXPECT_TRUE(f.range->BlinkPhase());
        EXPECT_FALSE(f.range->TextVisible(c.end));
        EXPECT_TRUE(f.range->TextVisible(other));
        // While learning, the text leaves out both values, although 20 and 90 are still held.
        EXPECT_EQ(f.range->WindowText(), "|");
        f.range->ToggleBlink();
        EXPECT_TRUE(f.range->TextVisible(c.end));
    }
    // Note and velocity differ on purpose: a key range has to take the 60 and a velocity range the
    // 100.
    EXPECT_EQ(f.range->OnNoteOn(60, 100), c.learning);
    EXPECT_FALSE(f.range->IsLearning());
    EXPECT_EQ(f.range->Low(), c.low);
    EXPECT_EQ(f.range->High(), c.high);
    EXPECT_EQ(f.log.Take(), c.sent);
}

// A click on the half that is already learning cancels, a click on the other half switches over,
// and a click after a cancel starts afresh. A range with neither note nor velocity set ignores the
// clicks, so the note-on leaves 20..90 as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeLearnTest,
    testing::Values(
        LearnCase{"LeftHalfLearnsTheLowNote",
                  kKeyRange,
                  {true},
                  true,
                  RangeEnd::Low,
                  60,
                  90,
                  Sent("310007", 60)},
        LearnCase{"RightHalfLearnsTheHighNote",
                  kKeyRange,
                  {false},
                  true,
                  RangeEnd::High,
                  20,
                  60,
                  Sent("310008", 60)},
        LearnCase{"VelocityRangeLearnsTheVelocity",
                  kVelocityRange,
                  {false},
                  true,
                  RangeEnd::High,
                  20,
                  100,
                  Sent("310006", 100)},
        LearnCase{
            "SameHalfAgainCancels", kKeyRange, {true, true}, false, RangeEnd::Low, 20, 90, {}},
        LearnCase{"OtherHalfSwitchesTheEnd",
                  kKeyRange,
                  {true, false},
                  true,
                  RangeEnd::High,
                  20,
                  60,
                  Sent("310008", 60)},
        LearnCase{"ThirdClickLearnsAgain",
                  kKeyRange,
                  {true, true, true},
                  true,
                  RangeEnd::Low,
                  60,
                  90,
                  Sent("310007", 60)},
        LearnCase{"WithoutNoteOrVelocityNothingLearns",
                  R"(<range low="31xx07" high="31xx08"/>)",
                  {true},
                  false,
                  RangeEnd::Low,
                  20,
                  90,
                  {}}),
    CaseName());

// Learning was started on the low end, yet setting the high end stops it too. StopLearning returns
// true only if there was something to stop. A note-on afterwards is refused, changes nothing and
// sends nothing.
TEST(RangeBindingTest, AnySetEndsLearning)
{
    RangeFixture f(kKeyRange);
    f.Receive(20, 90);
    f.range->OnContextClick(true);
    EXPECT_TRUE(f.range->SetHigh(90, false)); // unchanged, but the blinking stops: redraw
    EXPECT_FALSE(f.range->IsLearning());
    EXPECT_FALSE(f.range->BlinkPhase());
    f.range->OnContextClick(false);
    EXPECT_TRUE(f.range->StopLearning());
    EXPECT_FALSE(f.range->StopLearning());
    EXPECT_FALSE(f.range->OnNoteOn(61, 1));
    EXPECT_EQ(f.log.Take(), Lines{});
}

} // namespace

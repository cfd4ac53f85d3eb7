/*
 * Checks how CEditBinding ties one template element to an instrument parameter: taking received
 * values, showing them as text, and sending what the user sets by key, wheel, menu, tap or learned
 * note. EditFixture builds the binding from an XML snippet and hands it a fake device and panel
 * that write into one shared log, so tests compare both the value and the exact order of calls.
 * Taking the log empties it, so each check covers only what happened since the previous one. The
 * parameterised suites hold one behaviour per table row, and the single tests cover sequences such
 * as deferred sends, learning and menus.
 */
#include "BindingFakes.h"
#include "CaseName.h"
#include "binding/CEditBinding.h"
#include "binding/ItemReader.h"
#include "templates/IniFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Two named lists in the form the binding reads. A REVERB_TYPES line gives two hex bytes and a
// name, so received bytes 01 08 select entry 2, "Large Hall", by content and not by number. PAN is
// a one-byte list whose entries carry their own number.
const char *const kStore = "[REVERB_TYPES]\nHex=1\nSize=2\nTotal=4\n"
                           "0=00,00,No Effect\n1=01,00,Hall1\n2=01,08,Large Hall\n3=02,10,Room\n"
                           "[PAN]\nSize=1\nTotal=3\n0=0,L\n1=1,C\n2=2,R\n";

/// An edit built from one template element on the panel of part index 2, with a recording
/// device and panel.
class EditFixture
{
  public:
    // The part index fills the xx of an address, so with the default part 2 the element address
    // 31xx0E becomes 31020E, the form seen in the expected log lines.
    explicit EditFixture(const std::string &element, int part = 2)
    {
        store.LoadText(kStore);
        const auto document = ElementDocument(element);
        edit = std::make_unique<CEditBinding>(
            ReadEditInfo(*document->GetRoot(), {part, kNoAddress, -1, &sink}), &sink, &panel,
            &timers);
        // Lists are resolved here and not in the constructor of the binding. A test that puts
        // another list into the store afterwards has to call this again before the binding knows
        // it.
        edit->LoadValueList(&store);
    }

    /// Offers the instrument's parameter change and forgets the calls it caused.
    void Receive(int address, std::vector<std::uint8_t> data)
    {
        // The result is dropped, so a message the binding refuses goes unnoticed here. Tests that
        // care whether it was taken call the binding's own Receive.
        edit->Receive(ParameterChangeMessage(address, std::move(data)));
        log.Take();
    }

    // Has to come before the sink and the panel, which are built from a reference to it; members
    // are initialised in the order they are declared.
    CBindingLog log;
    CFakeSink sink{log};
    CFakePanel panel{log};
    CManualTimers timers;
    CIniFile store;
    // Declared last so that it is destroyed first, while the sink, panel and timers it was given
    // pointers to still exist.
    std::unique_ptr<CEditBinding> edit;
};

// One received message and the state it must leave. A row that is not carried expects the
// untouched state: value -1, full value 0 and empty text.
struct ReceiveCase
{
    const char *name;
    std::string element;
    int address;
    std::vector<std::uint8_t> data;
    // What Receive must return: whether the message held this binding's parameter. It can be true
    // although the value is in no list, as with the pair 05 05.
    bool carried;
    int value;
    // The value before clamping and masking. With max 100 and a received 120 the value is 100 but
    // this stays 120; with mask 0F and 35 hex it keeps the whole byte while the value is 5.
    long long full;
    std::string text;
};

class EditReceiveTest : public testing::TestWithParam<ReceiveCase>
{};

// Calls the binding's Receive directly and not the fixture's helper, because both the return value
// and the log are part of what is checked.
TEST_P(EditReceiveTest, TakesItsOwnParameter)
{
    const ReceiveCase &c = GetParam();
    EditFixture f(c.element);
    EXPECT_EQ(f.edit->Receive(ParameterChangeMessage(c.address, c.data)), c.carried);
    EXPECT_EQ(f.edit->Value(), c.value);
    EXPECT_EQ(f.edit->FullValue(), c.full);
    EXPECT_EQ(f.edit->Text(), c.text);
    // Receiving never sends; a shown value, known or not, updates the enabling of dependants.
    EXPECT_EQ(f.log.Take(), c.text.empty() ? Lines{} : Lines{"enables T"});
}

// The rows show how bytes become text. An offset of -64 turns 70 into "+6" while the value stays
// 70. A two-byte value missing from its list reads "Unknown (05 05)", a one-byte one shows its
// plain number. For a number beyond inline labels the full value keeps it (7), but for one missing
// from the numbered PAN list the full value is -1 as well. A label above the maximum counts as not
// in the list: with max 1, entry 2 shows "2" and not "c".
INSTANTIATE_TEST_SUITE_P(
    Cases, EditReceiveTest,
    testing::Values(
        ReceiveCase{"OwnPart",
                    R"(<edit title="T" address="31xx0E"/>)",
                    0x31020E,
                    {100},
                    true,
                    100,
                    100,
                    "100"},
        ReceiveCase{"OtherPart",
                    R"(<edit title="T" address="31xx0E"/>)",
                    0x31030E,
                    {100},
                    false,
                    -1,
                    0,
                    ""},
        ReceiveCase{"ClampedToMin",
                    R"(<edit title="T" address="31xx0F" min="1"/>)",
                    0x31020F,
                    {0},
                    true,
                    1,
                    0,
                    "1"},
        ReceiveCase{"ClampedToMax",
                    R"(<edit title="T" address="31xx0F" max="100"/>)",
                    0x31020F,
                    {120},
                    true,
                    100,
                    120,
                    "100"},
        ReceiveCase{"ComboPairSelectsEntry",
                    R"(<combo title="T" address="300100" size="2" items="REVERB_TYPES"/>)",
                    0x300100,
                    {0x01, 0x08},
                    true,
                    2,
                    2,
                    "Large Hall"},
        ReceiveCase{"ComboPairNotInListShownAsItIs",
                    R"(<combo title="T" address="300100" size="2" items="REVERB_TYPES"/>)",
                    0x300100,
                    {0x05, 0x05},
                    true,
                    -1,
                    -1,
                    "Unknown (05 05)"},
        ReceiveCase{"ComboPairWithHighBitsShownInSevenBitGroups",
                    R"(<combo title="T" address="300100" size="2" items="REVERB_TYPES"/>)",
                    0x300100,
                    {0x7F, 0x7F},
                    true,
                    -1,
                    -1,
                    "Unknown (7F 7F)"},
        ReceiveCase{"OneByteNumberedListShowsTheNumber",
                    R"(<combo title="T" address="300101" items="PAN"/>)",
                    0x300101,
                    {9},
                    true,
                    -1,
                    -1,
                    "9"},
        ReceiveCase{"OneByteLabelsBeyondTheListShowTheNumber",
                    R"(<combo title="T" address="300100" items="a|b|c"/>)",
                    0x300100,
                    {7},
                    true,
                    -1,
                    7,
                    "7"},
        ReceiveCase{"EntryBeyondTheMaximumShowsTheNumber",
                    R"(<combo title="T" address="300100" items="a|b|c" max="1"/>)",
                    0x300100,
                    {2},
                    true,
                    -1,
                    2,
                    "2"},
        ReceiveCase{"ComboOnLabelsTakesIndex",
                    R"(<combo title="T" address="300100" items="a|b|c"/>)",
                    0x300100,
                    {2},
                    true,
                    2,
                    2,
                    "c"},
        ReceiveCase{"EditOnNumberedListIsNotMapped",
                    R"(<edit title="T" address="300100" items="PAN"/>)",
                    0x300100,
                    {1},
                    true,
                    1,
                    1,
                    "C"},
        ReceiveCase{"MaskTakesItsBits",
                    R"(<edit title="T" address="300060" mask="0F"/>)",
                    0x300060,
                    {0x35},
                    true,
                    5,
                    0x35,
                    "5"},
        ReceiveCase{"Bipolar",
                    R"(<edit title="T" address="300061" offset="-64"/>)",
                    0x300061,
                    {70},
                    true,
                    70,
                    70,
                    "+6"},
        ReceiveCase{"DataTooShort",
                    R"(<edit title="T" address="300062" size="2"/>)",
                    0x300062,
                    {1},
                    false,
                    -1,
                    0,
                    ""},
        ReceiveCase{
            "NoAddressNeverMatches", R"(<edit title="T"/>)", 0x000000, {1}, false, -1, 0, ""}),
    CaseName());

// One value set by the user and the calls it must cause, in order. The number in a "change" line
// is the whole parameter value in decimal, after clamping, list lookup and masking.
struct SendCase
{
    const char *name;
    std::string element;
    std::optional<std::uint8_t> reported; // a value received before the edit
    int value;
    Lines lines;
};

class EditSendTest : public testing::TestWithParam<SendCase>
{};

// The optional reported value is received first, since a masked edit needs to know the other bits
// of the byte before it can send its own.
TEST_P(EditSendTest, SendsAndRefreshes)
{
    const SendCase &c = GetParam();
    EditFixture f(c.element);
    if (c.reported) {
        // The address is parsed with part 2 to match the fixture; with another part the message
        // would not be for this binding and the reported value would be lost.
        f.Receive(ParseAddress(f.edit->Info().parameter.addressText, 2), {*c.reported});
    }
    f.edit->SetValue(c.value, true);
    EXPECT_EQ(f.log.Take(), c.lines);
}

// List pairs are sent as 7-bit groups: entry 2 is 01 08, so 1 * 128 + 8 = 136. With mask 0F and a
// reported 35 hex, setting 2 keeps the upper bits and gives 32 hex, which is 50. A value equal to
// the reported one still goes out. The group and refresh calls come after the request for the
// parameter and before "sent"; without an address the change, request and sent lines drop out but
// the group is still asked for.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditSendTest,
    testing::Values(SendCase{"Plain",
                             R"(<edit title="T" address="31xx0E"/>)",
                             std::nullopt,
                             100,
                             {"enables T", "modified", "change 31020E 100 show", "request 31020E",
                              "sent 31020E"}},
                    SendCase{"ClampedBeforeSending",
                             R"(<edit title="T" address="31xx0F" min="1"/>)",
                             std::nullopt,
                             0,
                             {"enables T", "modified", "change 31020F 1 show", "request 31020F",
                              "sent 31020F"}},
                    SendCase{"ComboSendsSevenBitPair",
                             R"(<combo title="T" address="300100" size="2" items="REVERB_TYPES"/>)",
                             std::nullopt,
                             2,
                             {"enables T", "modified", "change 300100 136 show", "request 300100",
                              "sent 300100"}},
                    SendCase{"MaskKeepsReportedBits",
                             R"(<edit title="T" address="300060" mask="0F"/>)",
                             0x35,
                             2,
                             {"enables T", "modified", "change 300060 50 show", "request 300060",
                              "sent 300060"}},
                    SendCase{"SameValueIsSentAgain",
                             R"(<edit title="T" address="31xx0E"/>)",
                             100,
                             100,
                             {"enables T", "modified", "change 31020E 100 show", "request 31020E",
                              "sent 31020E"}},
                    SendCase{"RequestGroupThenRequestId",
                             R"(<edit title="T" address="31xx00" request="1" request_id="3"/>)",
                             std::nullopt,
                             5,
                             {"enables T", "modified", "change 310200 5 show", "request 310200",
                              "group 1 0", "refresh 3", "sent 310200"}},
                    SendCase{"NoAddressSendsNothing",
                             R"(<edit title="T" request="1"/>)",
                             std::nullopt,
                             5,
                             {"enables T", "modified", "group 1 0"}}),
    CaseName());

// With false as second argument the value is only shown. The result tells whether it changed, and
// the single log line proves that repeating 10 does not update the dependants again.
TEST(EditBindingTest, ShowingWithoutSendingIsQuiet)
{
    EditFixture f(R"(<edit title="T" address="31xx0E"/>)");
    EXPECT_TRUE(f.edit->SetValue(10, false));
    EXPECT_FALSE(f.edit->SetValue(10, false));
    EXPECT_EQ(f.log.Take(), (Lines{"enables T"}));
}

// A panel that does not count loses only the "modified" line; the value is sent and requested back
// as usual.
TEST(EditBindingTest, PanelThatDoesNotCountLeavesModifiedAlone)
{
    EditFixture f(R"(<edit title="T" address="31xx0E"/>)");
    f.panel.countsForModified = false;
    f.edit->SetValue(10, true);
    EXPECT_EQ(f.log.Take(),
              (Lines{"enables T", "change 31020E 10 show", "request 31020E", "sent 31020E"}));
}

// A binding must work with neither device nor panel, and with no list store. SetValue with sending
// on still reports the change and keeps the value.
TEST(EditBindingTest, WithoutDeviceOnlyShows)
{
    const auto document = ElementDocument(R"(<edit title="T" address="300000"/>)");
    CEditBinding edit(ReadEditInfo(*document->GetRoot(), {}), nullptr, nullptr);
    edit.LoadValueList(nullptr);
    EXPECT_TRUE(edit.SetValue(3, true));
    EXPECT_EQ(edit.Value(), 3);
    // Nothing follows to compare: the test is that a request without a device returns quietly.
    edit.Request();
}

// A deferred value is shown at once, but only the last one is sent. Setting 10 and then 12 logs
// two "enables" lines and no change; SendPending then sends 12 alone.
TEST(EditBindingTest, BurstOfDeferredValuesSendsTheLastOnce)
{
    EditFixture f(R"(<edit title="T" address="31xx0E"/>)");
    f.edit->SetValueDeferred(10);
    EXPECT_EQ(f.edit->Text(), "10");
    f.edit->SetValueDeferred(12);
    EXPECT_EQ(f.edit->Text(), "12");
    EXPECT_TRUE(f.edit->HasPendingSend());
    EXPECT_EQ(f.log.Take(), (Lines{"enables T", "enables T"}));
    f.edit->SendPending();
    EXPECT_FALSE(f.edit->HasPendingSend());
    EXPECT_EQ(f.log.Take(), (Lines{"enables T", "modified", "change 31020E 12 show",
                                   "request 31020E", "sent 31020E"}));
    // With nothing waiting this must do nothing, otherwise the same value would go out twice.
    f.edit->SendPending();
    EXPECT_TRUE(f.log.Take().empty());
}

// The same burst as above, sent by the timer instead of by hand. Manual timers run only when
// FireAll is called, so the test does not depend on real time.
TEST(EditBindingTest, DeferredValueGoesOutWhenItsTimerRunsOut)
{
    EditFixture f(R"(<edit title="T" address="31xx0E"/>)");
    int sentCalls = 0;
    f.edit->SetSentListener([&sentCalls](bool) { ++sentCalls; });
    f.edit->SetValueDeferred(10);
    f.edit->SetValueDeferred(12); // restarts the one timer
    // One delay in the list, not two, shows that the second value restarted the timer and did not
    // add another.
    EXPECT_EQ(f.timers.RunningDelays(), (std::vector<int>{10}));
    f.log.Take();
    f.timers.FireAll();
    EXPECT_FALSE(f.edit->HasPendingSend());
    EXPECT_EQ(sentCalls, 1);
    EXPECT_EQ(f.log.Take(), (Lines{"enables T", "modified", "change 31020E 12 show",
                                   "request 31020E", "sent 31020E"}));
    // Sent by hand first, the timer is stopped and sends nothing more.
    f.edit->SetValueDeferred(20);
    // Sending by hand has to stop the timer as well, so the list of running delays must be empty
    // afterwards.
    f.edit->SendPending();
    EXPECT_TRUE(f.timers.RunningDelays().empty());
    // A binding that goes while its send waits takes its timer with it.
    f.edit->SetValueDeferred(30);
    f.edit.reset();
    EXPECT_TRUE(f.timers.RunningDelays().empty());
}

// While a newer value waits to be sent, a late answer must not pull the control back under the
// user's hand. The reply of 40 is accepted as the instrument's value, yet the text stays at 45.
TEST(EditBindingTest, ReplyDuringADeferredSendDoesNotReplaceTheUsersValue)
{
    EditFixture f(R"(<edit title="T" address="31xx0E"/>)");
    f.edit->SetValueDeferred(40);
    f.edit->SendPending();
    f.edit->SetValueDeferred(45); // the drag goes on
    f.log.Take();
    // The instrument answers the request for 40 before the 10 ms pause has passed.
    EXPECT_TRUE(f.edit->Receive(ParameterChangeMessage(0x31020E, {40})));
    // The two differ on purpose at this point: the full value follows the instrument, the text
    // follows the user until the waiting value has been sent.
    EXPECT_EQ(f.edit->FullValue(), 40);
    EXPECT_EQ(f.edit->Text(), "45");
    f.edit->SendPending();
    EXPECT_EQ(f.log.Take(), (Lines{"enables T", "modified", "change 31020E 45 show",
                                   "request 31020E", "sent 31020E"}));
    f.Receive(0x31020E, {45});
    EXPECT_EQ(f.edit->Value(), 45);
}

// One control change and the calls it must cause. An empty list of lines also means the binding
// must report the controller as not its own.
struct ControllerCase
{
    const char *name;
    std::string element;
    int controller;
    int value;
    Lines lines;
};

class EditControllerTest : public testing::TestWithParam<ControllerCase>
{};

TEST_P(EditControllerTest, FollowsTheKnob)
{
    const ControllerCase &c = GetParam();
    EditFixture f(c.element);
    // The expected result is derived from the lines, so a row cannot describe a controller that is
    // taken without causing any call.
    EXPECT_EQ(f.edit->OnControlChange(c.controller, c.value), !c.lines.empty());
    EXPECT_EQ(f.log.Take(), c.lines);
}

// A controller value passes through the same clamping as a typed one: 0 with min 1 is sent as 1.
// An element without a cc attribute must not answer to controller 0, which a missing number read
// as zero would do.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditControllerTest,
    testing::Values(
        ControllerCase{
            "Volume",
            R"(<edit title="T" address="31xx0E" cc="7"/>)",
            7,
            100,
            {"enables T", "modified", "change 31020E 100 show", "request 31020E", "sent 31020E"}},
        ControllerCase{
            "PanClampedToMin",
            R"(<edit title="T" address="31xx0F" cc="10" min="1"/>)",
            10,
            0,
            {"enables T", "modified", "change 31020F 1 show", "request 31020F", "sent 31020F"}},
        ControllerCase{
            "OtherController", R"(<edit title="T" address="31xx0E" cc="7"/>)", 10, 100, {}},
        ControllerCase{
            "NoControllerIgnoresZero", R"(<edit title="T" address="31xx0E"/>)", 0, 100, {}}),
    CaseName());

// Notes are ignored until learning starts. One note is then taken as the value and sent at once,
// and learning ends with it, so note 61 is refused.
TEST(EditLearningTest, NoteSetsTheNoteNumber)
{
    EditFixture f(R"(<edit title="T" address="31xx08" note="1"/>)");
    EXPECT_EQ(f.edit->ContextAction(), EditContextAction::StartLearning);
    EXPECT_FALSE(f.edit->OnNoteOn(60, 100));
    EXPECT_TRUE(f.edit->StartLearning());
    EXPECT_EQ(f.edit->Text(), "[key]");
    EXPECT_TRUE(f.edit->OnNoteOn(60, 100));
    EXPECT_FALSE(f.edit->IsLearning());
    EXPECT_EQ(f.edit->Text(), "60");
    // Only one "enables" line appears, so showing "[key]" while waiting did not count as showing a
    // value.
    EXPECT_EQ(f.log.Take(), (Lines{"enables T", "modified", "change 310208 60 show",
                                   "request 310208", "sent 310208"}));
    EXPECT_FALSE(f.edit->OnNoteOn(61, 100));
}

// The same note message serves both kinds of learning; the velocity attribute makes the binding
// take 90, the second argument, and not the note number 60.
TEST(EditLearningTest, VelocitySetsTheVelocity)
{
    EditFixture f(R"(<edit title="T" address="31xx09" velocity="1"/>)");
    ASSERT_TRUE(f.edit->StartLearning());
    EXPECT_TRUE(f.edit->OnNoteOn(60, 90));
    EXPECT_EQ(f.edit->Value(), 90);
}

// Learning ends in two further ways: a value arriving from the instrument, or StopLearning. In
// either case a later note must not overwrite the value.
TEST(EditLearningTest, AnyValueOrEscapeEndsLearning)
{
    EditFixture f(R"(<edit title="T" address="31xx09" velocity="1"/>)");
    ASSERT_TRUE(f.edit->StartLearning());
    f.Receive(0x310209, {5});
    EXPECT_FALSE(f.edit->IsLearning());
    ASSERT_TRUE(f.edit->StartLearning());
    EXPECT_TRUE(f.edit->StopLearning());
    EXPECT_FALSE(f.edit->OnNoteOn(60, 90));
}

TEST(EditLearningTest, PlainEditCannotLearn)
{
    EditFixture f(R"(<edit title="T" address="31xx09"/>)");
    EXPECT_FALSE(f.edit->StartLearning());
    EXPECT_EQ(f.edit->ContextAction(), EditContextAction::None);
}

// One element and the highest value its binding accepts once the list has been loaded.
struct MaximumCase
{
    const char *name;
    std::string element;
    int max;
};

class EditMaximumTest : public testing::TestWithParam<MaximumCase>
{};

TEST_P(EditMaximumTest, ListSetsTheMaximum)
{
    EditFixture f(GetParam().element);
    EXPECT_EQ(f.edit->Max(), GetParam().max);
}

// A list sets the maximum to its last index, so five labels give 4 and the four reverb types give
// 3. An explicit 127 is treated like the default and still gives way to the list, while 5 is kept
// even with two labels. An unknown list name leaves 127, and two 7-bit bytes without a list reach
// 128 * 128 - 1 = 16383.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditMaximumTest,
    testing::Values(
        MaximumCase{"InlineList", R"(<combo address="0" items="norm|soft|hard|wide|fixed"/>)", 4},
        MaximumCase{"NamedListTwoBytes", R"(<combo address="0" size="2" items="REVERB_TYPES"/>)",
                    3},
        MaximumCase{"ExplicitDefaultMaximum", R"(<combo address="0" max="127" items="a|b"/>)", 1},
        MaximumCase{"ExplicitSmallerMaximumKept", R"(<combo address="0" max="5" items="a|b"/>)", 5},
        MaximumCase{"UnknownListKeepsDefault", R"(<combo address="0" items="NOPE"/>)", 127},
        MaximumCase{"NoList", R"(<edit address="0" size="2"/>)", 16383}),
    CaseName());

// One key press from a known start value. A key may be consumed without changing the value, so
// both are checked.
struct KeyCase
{
    const char *name;
    std::string element;
    int start;
    EditKey key;
    // Whether the other key of the pair is down as well, which turns a step into a reset.
    bool partnerHeld;
    bool consumed;
    int value;
};

class EditKeyTest : public testing::TestWithParam<KeyCase>
{};

// The start value is set without sending, so the row starts from a shown value with nothing
// waiting to go out.
TEST_P(EditKeyTest, StepsAndClamps)
{
    const KeyCase &c = GetParam();
    EditFixture f(c.element);
    f.edit->SetValue(c.start, false);
    EXPECT_EQ(f.edit->OnKey(c.key, c.partnerHeld), c.consumed);
    EXPECT_EQ(f.edit->Value(), c.value);
}

// Shared by the tests below. Without min or max its range is 0 to 127, which is where the limits
// and the middle value 64 in the rows come from.
const char *const kVolume = R"(<edit title="T" address="31xx0E"/>)";
const char *const kSend = R"(<edit title="T" address="31xx0E" default="127"/>)";
// Five labels, so the entries run from 0 to 4; tests use 2 as a middle entry and 4 as the last.
const char *const kCurve = R"(<combo title="T" address="31xx0E" items="a|b|c|d|e"/>)";

// Page keys move by 32 but stop at the middle on the way: 50 goes to 64 and not 82, 70 goes to 64
// and not 38. 96 plus 32 is clamped to 127. At a limit the page keys are not consumed, while Up
// and Down are, although the value stays. On a combo, Up and Home go towards entry 0, the reverse
// of an edit, where they raise the value. Resetting a combo by the pair is consumed but leaves the
// entry alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditKeyTest,
    testing::Values(KeyCase{"PageUpFromMiddle", kVolume, 64, EditKey::PageUp, false, true, 96},
                    KeyCase{"PageUpAgainClamps", kVolume, 96, EditKey::PageUp, false, true, 127},
                    KeyCase{"PageUpAtMaxIgnored", kVolume, 127, EditKey::PageUp, false, false, 127},
                    KeyCase{"PageUpBelowMiddle", kVolume, 50, EditKey::PageUp, false, true, 64},
                    KeyCase{"PageDownFromMiddle", kVolume, 64, EditKey::PageDown, false, true, 32},
                    KeyCase{"PageDownAboveMiddle", kVolume, 70, EditKey::PageDown, false, true, 64},
                    KeyCase{"PageDownAtMinIgnored", kVolume, 0, EditKey::PageDown, false, false, 0},
                    KeyCase{"EndIsMin", kVolume, 64, EditKey::End, false, true, 0},
                    KeyCase{"HomeIsMax", kVolume, 64, EditKey::Home, false, true, 127},
                    KeyCase{"LeftDown", kVolume, 5, EditKey::Left, false, true, 4},
                    KeyCase{"MinusDown", kVolume, 5, EditKey::Minus, false, true, 4},
                    KeyCase{"UpAtMaxStays", kVolume, 127, EditKey::Up, false, true, 127},
                    KeyCase{"DownAtMinStays", kVolume, 0, EditKey::Down, false, true, 0},
                    KeyCase{"PairResetsToMiddle", kVolume, 5, EditKey::Up, true, true, 64},
                    KeyCase{"PairResetsToDefault", kSend, 5, EditKey::Plus, true, true, 127},
                    KeyCase{"ComboUpIsPrevious", kCurve, 2, EditKey::Up, false, true, 1},
                    KeyCase{"ComboDownIsNext", kCurve, 2, EditKey::Down, false, true, 3},
                    KeyCase{"ComboHomeIsFirst", kCurve, 2, EditKey::Home, false, true, 0},
                    KeyCase{"ComboEndIsLast", kCurve, 2, EditKey::End, false, true, 4},
                    KeyCase{"ComboRightIsNext", kCurve, 2, EditKey::Right, false, true, 3},
                    KeyCase{"ComboPairHasNoDefault", kCurve, 2, EditKey::Up, true, true, 2}),
    CaseName());

// Entries are listed top to bottom, so turning the wheel up lowers the index, here from 2 to 1.
TEST(EditGestureTest, WheelOnComboSelectsThePreviousEntry)
{
    EditFixture f(kCurve);
    f.edit->SetValue(2, false);
    f.edit->OnWheel(true);
    EXPECT_EQ(f.edit->Value(), 1);
    f.edit->OnWheel(false);
    EXPECT_EQ(f.edit->Value(), 2);
}

// On a plain edit the same turn raises the value, and it is sent at once and not deferred.
TEST(EditGestureTest, WheelOnEditAddsOne)
{
    EditFixture f(kVolume);
    f.edit->SetValue(10, false);
    // Drops the line logged by setting the start value, so the comparison below sees the wheel
    // alone.
    f.log.Take();
    f.edit->OnWheel(true);
    EXPECT_EQ(f.log.Take(), (Lines{"enables T", "modified", "change 31020E 11 show",
                                   "request 31020E", "sent 31020E"}));
}

// True is the lower arrow and false the upper one. The index must stay within the list, and
// CanStepUp and CanStepDown tell which arrow has somewhere to go.
TEST(EditGestureTest, ComboArrows)
{
    EditFixture f(kCurve);
    EXPECT_FALSE(f.edit->CanStepUp());
    f.edit->OnComboArrow(false); // the upper arrow does nothing without a value
    EXPECT_EQ(f.edit->Value(), -1);
    EXPECT_TRUE(f.log.Take().empty());
    // From no value (-1) the lower arrow leads to the first entry.
    f.edit->OnComboArrow(true);
    EXPECT_EQ(f.edit->Value(), 0);
    f.edit->SetValue(4, false);
    EXPECT_FALSE(f.edit->CanStepDown());
    EXPECT_TRUE(f.edit->CanStepUp());
    f.edit->OnComboArrow(false);
    EXPECT_EQ(f.edit->Value(), 3);
}

// One element and the result of a reset from the state with no value yet; -1 therefore means
// nothing was set.
struct ResetCase
{
    const char *name;
    std::string element;
    bool acts;
    int value;
};

class EditResetTest : public testing::TestWithParam<ResetCase>
{};

TEST_P(EditResetTest, DoubleClickDefault)
{
    EditFixture f(GetParam().element);
    EXPECT_EQ(f.edit->ResetToDefault(), GetParam().acts);
    EXPECT_EQ(f.edit->Value(), GetParam().value);
}

// Without a default the middle of the range is used, rounded up: 0 to 3 gives 2, and 1 to 127
// gives 64. A default of 0 counts as given; taken as missing it would yield 64. A tempo edit does
// not reset even with a default, and neither does a combo.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditResetTest,
    testing::Values(
        ResetCase{"ReverbSendDefault", kSend, true, 127},
        ResetCase{"DefaultZero", R"(<edit address="0" default="0" min="0"/>)", true, 0},
        ResetCase{"MiddleOfRange", R"(<edit address="0" min="1"/>)", true, 64},
        ResetCase{"MiddleOfSmallRange", R"(<edit address="0" min="0" max="3"/>)", true, 2},
        ResetCase{"TempoDoesNothing", R"(<edit address="0" tempo="1" default="5"/>)", false, -1},
        ResetCase{"ComboDoesNothing", kCurve, false, -1}),
    CaseName());

// Two taps 500 ms apart give 60000 / 500 = 120 beats per minute. The first tap has no interval to
// measure and returns false.
TEST(EditTempoTest, TapsSetTheTempoDeferred)
{
    EditFixture f(R"(<edit title="Tempo" address="300000" size="2" min="5" max="300" tempo="1"/>)");
    EXPECT_FALSE(f.edit->OnTempoTap(1000));
    EXPECT_TRUE(f.edit->OnTempoTap(1500));
    EXPECT_EQ(f.edit->Value(), 120);
    // The tempo waits like any deferred value, so tapping on does not send at every tap.
    EXPECT_TRUE(f.edit->HasPendingSend());
    f.edit->ClearTaps();
    // After clearing, this tap is a first one again; measured against 1500 it would have returned
    // true.
    EXPECT_FALSE(f.edit->OnTempoTap(2000));
}

TEST(EditTempoTest, PlainEditIgnoresTaps)
{
    EditFixture f(kVolume);
    EXPECT_FALSE(f.edit->OnTempoTap(0));
    EXPECT_FALSE(f.edit->OnTempoTap(500));
    EXPECT_EQ(f.edit->Value(), -1);
}

// No page can be opened before a value is known, since the value chooses the page. The page starts
// right behind the two bytes of the combo, 300100 + 2 = 300102, and its selector is the entry's
// bytes written as hex text, "0108".
TEST(EditPageTest, EffectTypeComboOpensItsPage)
{
    EditFixture f(R"(<combo title="Type" address="300100" size="2" items="REVERB_TYPES" )"
                  R"(section="Effects Parameters" subsection="hex"/>)");
    EXPECT_EQ(f.edit->ContextAction(), EditContextAction::OpenPage);
    EXPECT_FALSE(f.edit->PageToOpen(0).has_value());
    f.Receive(0x300100, {0x01, 0x08});
    const std::optional<PageOpening> page = f.edit->PageToOpen(2);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->baseAddress, 0x300102);
    EXPECT_EQ(page->selectorText, "0108");
}

const char *const kReverbType =
    R"(<combo title="Type" address="300100" size="2" items="REVERB_TYPES" )"
    R"(section="Effects Parameters" subsection="hex"/>)";

// 05 30 is in no list entry, yet a page still opens at the same address. Its selector is the fixed
// unknown marker and not the received bytes.
TEST(EditUnknownValueTest, UnknownTypeOpensThePageOfNumberedParameters)
{
    EditFixture f(kReverbType);
    f.Receive(0x300100, {0x05, 0x30});
    const std::optional<PageOpening> page = f.edit->PageToOpen(2);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->baseAddress, 0x300102);
    EXPECT_EQ(page->selectorText, kUnknownPageValue);
}

// An unknown value gets a menu entry of its own in front of the four list entries, so the menu can
// show what is set now. Choosing it must change nothing, as there is no list entry to send.
TEST(EditUnknownValueTest, MenuOffersTheUnknownValueCheckedAndChoosingItSendsNothing)
{
    EditFixture f(kReverbType);
    f.Receive(0x300100, {0x05, 0x30});
    const std::optional<ValueMenu> menu = f.edit->BuildMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->entries.size(), 5u);
    EXPECT_EQ(menu->entries[0].text, "Unknown (05 30)");
    EXPECT_EQ(menu->entries[0].id, kUnknownValueMenuId);
    // Exactly one entry may be checked, and it is the unknown one; no list entry may look
    // selected.
    for (std::size_t i = 0; i < menu->entries.size(); ++i) {
        EXPECT_EQ(menu->entries[i].checked, i == 0) << i;
    }
    EXPECT_EQ(menu->entries[1].text, "No Effect");

    f.edit->ChooseMenuItem(menu->entries[0].id);
    EXPECT_EQ(f.log.Take(), Lines{});
    EXPECT_EQ(f.edit->Text(), "Unknown (05 30)");

    // Entry 1 of this menu is list entry 0, moved down by the extra line in front. Its bytes 00 00
    // are sent as 0.
    f.edit->ChooseMenuItem(menu->entries[1].id);
    EXPECT_EQ(f.edit->Text(), "No Effect");
    EXPECT_EQ(f.log.Take(), (Lines{"enables Type", "modified", "change 300100 0 show",
                                   "request 300100", "sent 300100"}));
    EXPECT_EQ(f.edit->BuildMenu()->entries.size(), 4u) << "a picked value ends the unknown one";
}

// A later known value must clear the unknown one completely: text, raw bytes and page selector all
// follow the new entry.
TEST(EditUnknownValueTest, KnownValueReceivedLaterIsShown)
{
    EditFixture f(kReverbType);
    f.Receive(0x300100, {0x05, 0x30});
    f.Receive(0x300100, {0x01, 0x08});
    EXPECT_EQ(f.edit->Text(), "Large Hall");
    EXPECT_FALSE(f.edit->UnknownRaw().has_value());
    EXPECT_EQ(f.edit->PageToOpen(0)->selectorText, "0108");
}

TEST(EditUnknownValueTest, CategoryMenuAndTooltipNameTheCategory)
{
    EditFixture f(R"(<combo title="Cat" address="30000C" items="CATEGORIES"/>)");
    f.store.LoadText("[CATEGORIES]\nTotal=3\n0=--\n1=Ap\n2=Pd\n");
    // The fixture loaded the lists before this one was in the store, so the binding has to read
    // them again.
    f.edit->LoadValueList(&f.store);
    f.Receive(0x30000C, {2});
    EXPECT_EQ(f.edit->Text(), "Pd");
    EXPECT_EQ(f.edit->ToolTip(), "Synth Pad");
    const std::optional<ValueMenu> menu = f.edit->BuildMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->entries.size(), 3u);
    EXPECT_EQ(menu->entries[0].text, "--");
    // The menu adds the full name to a short category code, while the closed combo shows only the
    // code and puts the name in its tooltip. An entry without a category, "--", stays as it is.
    EXPECT_EQ(menu->entries[2].text, "Pd \u2014 Synth Pad");
    EXPECT_EQ(EditFixture(kReverbType).edit->ToolTip(), "");
}

// Menu ids are the entry index plus one, so the fifth entry has id 5 and choosing it sets value 4.
// A plain edit has no list and therefore no menu.
TEST(EditMenuTest, ChoiceSetsAndSends)
{
    EditFixture f(kCurve);
    EXPECT_FALSE(EditFixture(kVolume).edit->BuildMenu().has_value());
    const std::optional<ValueMenu> menu = f.edit->BuildMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->entries.size(), 5u);
    EXPECT_EQ(menu->entries[4].id, 5);
    f.edit->ChooseMenuItem(menu->entries[4].id);
    EXPECT_EQ(f.edit->Value(), 4);
    EXPECT_EQ(f.log.Take(), (Lines{"enables T", "modified", "change 31020E 4 show",
                                   "request 31020E", "sent 31020E"}));
}

// The store is filled with 130 entries, numbered 0 to 129, which also sets the maximum. A list
// this long is offered in the patch dialog and not as a menu.
TEST(EditMenuTest, LongListOpensThePatchDialog)
{
    EditFixture f(R"(<combo title="T" address="0" size="2" items="WAVES"/>)");
    std::string list = "[WAVES]\nTotal=130\n";
    for (int i = 0; i < 130; ++i) {
        list += std::to_string(i) + "=Pf:Wave " + std::to_string(i) + "\n";
    }
    f.store.LoadText(list);
    f.edit->LoadValueList(&f.store);
    EXPECT_EQ(f.edit->Max(), 129);
    EXPECT_EQ(f.edit->ContextAction(), EditContextAction::OpenPatchDialog);
}

// A request asks for the value without touching the shown one, so the log holds one line only. It
// stays silent with no_request set, and also without an address, where there is nothing to ask
// for.
TEST(EditRequestTest, RequestsUnlessToldNot)
{
    EditFixture plain(kVolume);
    plain.edit->Request();
    EXPECT_EQ(plain.log.Take(), (Lines{"request 31020E"}));
    EditFixture quiet(R"(<edit title="T" address="31xx0E" no_request="1"/>)");
    quiet.edit->Request();
    EXPECT_TRUE(quiet.log.Take().empty());
    EditFixture unbound(R"(<edit title="T"/>)");
    unbound.edit->Request();
    EXPECT_TRUE(unbound.log.Take().empty());
}

} // namespace

namespace {

// A parameter can also arrive inside a block of many. The binding has to find its own byte by the
// distance between its address and the start of the block.
TEST(EditReceiveBulkTest, TakesItsValueFromABulkBlock)
{
    EditFixture f(R"(<edit title="T" address="31xx0E"/>)");
    // Bulk block: F0 43 00 7F 00 bh bl ah am al data… cs F7, 16 data bytes at 31 02 00.
    std::vector<std::uint8_t> bytes = {0xF0, 0x43, 0x00, 0x7F, 0x00, 0x00, 0x10, 0x31, 0x02, 0x00};
    for (int i = 0; i < 16; ++i) {
        // The block starts at 310200, so the byte at offset 0E belongs to 31020E. The others are
        // 0, so reading a neighbouring byte would fail the check for 100.
        bytes.push_back(i == 0x0E ? 100 : 0);
    }
    bytes.push_back(0x00); // checksum, not checked on receipt
    bytes.push_back(0xF7);
    ASSERT_TRUE(f.edit->Receive(CMotifES_Buffer(bytes)));
    EXPECT_EQ(f.edit->Value(), 100);
}

} // namespace

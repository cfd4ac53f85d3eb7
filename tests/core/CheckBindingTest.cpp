/*
 * Drives a check box binding against a fake sink and a fake panel that write into one shared log.
 * A fixture builds the box from a template element; the tests then feed it parameter change
 * messages, clicks or key codes and compare its state and the exact log lines in order. Receiving
 * sets the state without sending anything back, while a click flips it and sends the new value if
 * the box has an address. In a change line the address is hexadecimal but the value is decimal.
 * Taking the log empties it, so tests take it once to discard the lines of their preparation.
 */
#include "BindingFakes.h"
#include "CaseName.h"
#include "binding/CCheckBinding.h"
#include "binding/ItemReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

/// A check box built from one template element on the panel of a part index.
class CheckFixture
{
  public:
    // The part index counts from 0 and fills in the xx of an element: as a bit, part 3 selects bit
    // 3, and the address 31xx1F becomes 31021F for part 2.
    CheckFixture(const std::string &element, int part)
    {
        const auto document = ElementDocument(element);
        box = std::make_unique<CCheckBinding>(
            ReadCheckInfo(*document->GetRoot(), {part, kNoAddress, -1, &sink}), &sink, &panel);
    }

    // The order of these members matters. The sink and the panel are built on the log, and the box
    // holds pointers to both, so it comes last and is destroyed first.
    CBindingLog log;
    CFakeSink sink{log};
    CFakePanel panel{log};
    std::unique_ptr<CCheckBinding> box;
};

// The insertion switches: one 4-byte parameter with one bit per part.
const char *const kIns = R"(<check title="Ins" address="300060" size="4" bit="xx"/>)";

struct ReceiveCase
{
    const char *name;
    std::string element;
    int part;
    // Data bytes, most significant first, with seven bits each. In BitInSecondGroup 00 00 04 00 is
    // 4 * 128 = 512, which is bit 9.
    std::vector<std::uint8_t> data;
    bool checked;
};

class CheckReceiveTest : public testing::TestWithParam<ReceiveCase>
{};

TEST_P(CheckReceiveTest, StateFromValue)
{
    const ReceiveCase &c = GetParam();
    CheckFixture f(c.element, c.part);
    ASSERT_TRUE(f.box->Receive(ParameterChangeMessage(0x300060, c.data)));
    EXPECT_EQ(f.box->Checked(), c.checked);
    EXPECT_EQ(f.box->AccessibleText(), c.checked ? "Ins checked" : "Ins not checked");
    // Only the enabling is logged: a received value must neither count as a modification nor be
    // sent back. The extra parentheses keep the commas of the braced list from splitting the macro
    // argument.
    EXPECT_EQ(f.log.Take(), (Lines{"enables Ins"}));
}

// Without a bit attribute a non-zero value checks the box. With a value attribute the box is
// checked even though the received value is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckReceiveTest,
    testing::Values(
        ReceiveCase{"OwnBitSet", kIns, 3, {0x00, 0x00, 0x00, 0x08}, true},
        ReceiveCase{"OtherBitSet", kIns, 1, {0x00, 0x00, 0x00, 0x08}, false},
        ReceiveCase{"BitInSecondGroup", kIns, 9, {0x00, 0x00, 0x04, 0x00}, true},
        ReceiveCase{"WholeValue", R"(<check title="Ins" address="300060"/>)", 0, {0x02}, true},
        ReceiveCase{"WholeValueZero", R"(<check title="Ins" address="300060"/>)", 0, {0x00}, false},
        ReceiveCase{"ValueAttributeAlwaysChecks",
                    R"(<check title="Ins" address="300060" value="0"/>)",
                    0,
                    {0x00},
                    true}),
    CaseName());

// Several boxes on one parameter, each on its own bit: a received value sets every box from its
// own bit, and a click sends the whole value as last received with only the clicked bit changed.
struct SharedBox
{
    std::string element;
    int part;
};

struct SharedCase
{
    const char *name;
    std::vector<SharedBox> boxes;
    int address;
    std::vector<std::uint8_t> data;
    std::vector<bool> checked;
    // Position in the list of boxes, not a bit number: in ReceiveSwitches20 position 1 is the box
    // on bit 3.
    std::size_t clicked;
    std::string sent; // the change line of the click
};

std::vector<SharedBox> InsertionSwitches()
{
    std::vector<SharedBox> boxes;
    for (int part = 0; part < 4; ++part) {
        boxes.push_back({kIns, part});
    }
    return boxes;
}

// The part is fixed at 2, so an address such as 31xx20 becomes 310220. The bit is given outright
// instead of being taken from the part.
SharedBox PartBox(const std::string &address, int bit)
{
    return {R"(<check title="B" address=")" + address + R"(" bit=")" + std::to_string(bit) +
                R"("/>)",
            2};
}

class CheckSharedBitsTest : public testing::TestWithParam<SharedCase>
{};

TEST_P(CheckSharedBitsTest, EachBoxKeepsToItsBit)
{
    const SharedCase &c = GetParam();
    // Held by pointer because a fixture must not move: its box points at the sink and the panel
    // inside it, and a growing vector would relocate them.
    std::vector<std::unique_ptr<CheckFixture>> boxes;
    for (const SharedBox &box : c.boxes) {
        boxes.push_back(std::make_unique<CheckFixture>(box.element, box.part));
        ASSERT_TRUE(boxes.back()->box->Receive(ParameterChangeMessage(c.address, c.data)));
    }
    ASSERT_EQ(boxes.size(), c.checked.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i]->box->Checked(), c.checked[i]) << "box " << i;
        // Discards the lines from receiving, so that the log of the clicked box holds only those
        // of the click.
        boxes[i]->log.Take();
    }
    CheckFixture &clicked = *boxes.at(c.clicked);
    clicked.box->Click();
    EXPECT_EQ(clicked.box->Checked(), !c.checked[c.clicked]);
    const Lines lines = clicked.log.Take();
    // An ASSERT, because the index below relies on it. The four lines are modified, enables,
    // change and request, in that order.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], c.sent);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (i != c.clicked) {
            EXPECT_EQ(boxes[i]->box->Checked(), c.checked[i]) << "box " << i;
        }
    }
}

// The sent value is the received one with the clicked bit flipped: 0x08 with bit 1 added is 10,
// 0x0F without bit 2 is 11, and 0x29 without bit 3 is 33.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckSharedBitsTest,
    testing::Values(
        // Only bit 3: part 4 uses its insertion effect; clicking part 2 adds bit 1.
        SharedCase{"InsertionSwitchOfPart2",
                   InsertionSwitches(),
                   0x300060,
                   {0x00, 0x00, 0x00, 0x08},
                   {false, false, false, true},
                   1,
                   "change 300060 10 show"},
        SharedCase{"InsertionSwitchCleared",
                   InsertionSwitches(),
                   0x300060,
                   {0x00, 0x00, 0x00, 0x0F},
                   {true, true, true, true},
                   2,
                   "change 300060 11 show"},
        // Use, Arp, Ctrl, AT and PB of part 3 on 31 02 1F: bits 0, 2 and 5 set; Arp adds bit 1.
        SharedCase{"ReceiveSwitches1F",
                   {PartBox("31xx1F", 0), PartBox("31xx1F", 1), PartBox("31xx1F", 2),
                    PartBox("31xx1F", 5), PartBox("31xx1F", 6)},
                   0x31021F,
                   {0x25},
                   {true, false, true, true, false},
                   1,
                   "change 31021F 39 show"},
        SharedCase{"ReceiveSwitches20",
                   {PartBox("31xx20", 0), PartBox("31xx20", 3), PartBox("31xx20", 5)},
                   0x310220,
                   {0x29},
                   {true, true, true},
                   1,
                   "change 310220 33 show"},
        // FS, FC1, FC2, BC, Assign1, Assign2 and RB on 31 02 21: BC and RB set; FC2 adds bit 0.
        SharedCase{"ReceiveSwitches21",
                   {PartBox("31xx21", 1), PartBox("31xx21", 2), PartBox("31xx21", 0),
                    PartBox("31xx21", 3), PartBox("31xx21", 4), PartBox("31xx21", 5),
                    PartBox("31xx21", 6)},
                   0x310221,
                   {0x48},
                   {false, false, false, true, false, false, true},
                   2,
                   "change 310221 73 show"}),
    CaseName());

// The received 0x28 is 40. The first click adds bit 1 and sends 42, the second removes it and
// sends 40. Sending just the box's own bit would switch off the effects of the other parts.
TEST(CheckBindingTest, ClickChangesOnlyItsOwnBit)
{
    CheckFixture f(kIns, 1);
    // Bits 3 and 5 set: parts 4 and 6 use an insertion effect.
    ASSERT_TRUE(f.box->Receive(ParameterChangeMessage(0x300060, {0x00, 0x00, 0x00, 0x28})));
    EXPECT_FALSE(f.box->Checked());
    f.log.Take();
    f.box->Click();
    EXPECT_TRUE(f.box->Checked());
    EXPECT_EQ(f.log.Take(),
              (Lines{"modified", "enables Ins", "change 300060 42 show", "request 300060"}));
    f.box->Click();
    EXPECT_EQ(f.log.Take(),
              (Lines{"modified", "enables Ins", "change 300060 40 show", "request 300060"}));
}

struct ClickCase
{
    const char *name;
    std::string element;
    Lines lines;
};

class CheckClickTest : public testing::TestWithParam<ClickCase>
{};

TEST_P(CheckClickTest, FirstClickChecks)
{
    CheckFixture f(GetParam().element, 0);
    f.box->Click();
    EXPECT_TRUE(f.box->Checked());
    EXPECT_EQ(f.log.Take(), GetParam().lines);
}

// Nothing is received before the click, so the box starts unchecked. With a value attribute the
// sent value is one higher, 5 for 4. Solo and mute boxes leave out the modified line. A box
// without an address neither sends nor requests, and a Use box tells the panel before it sends.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckClickTest,
    testing::Values(
        ClickCase{"WholeValue",
                  R"(<check title="S" address="300070"/>)",
                  {"modified", "enables S", "change 300070 1 show", "request 300070"}},
        ClickCase{"ValueAttributePlusOne",
                  R"(<check title="S" address="300070" value="4"/>)",
                  {"modified", "enables S", "change 300070 5 show", "request 300070"}},
        ClickCase{"SoloDoesNotMarkModified",
                  R"(<check title="S" address="300070" solo="1"/>)",
                  {"enables S", "change 300070 1 show", "request 300070"}},
        ClickCase{"MuteDoesNotMarkModified",
                  R"(<check title="S" address="300070" mute="1"/>)",
                  {"enables S", "change 300070 1 show", "request 300070"}},
        ClickCase{"RequestId",
                  R"(<check title="S" address="300070" request_id="2"/>)",
                  {"modified", "enables S", "change 300070 1 show", "request 300070", "refresh 2"}},
        ClickCase{"NoAddressStillToggles", R"(<check title="S"/>)", {"modified", "enables S"}},
        ClickCase{
            "UseBoxSetsThePanelInUse",
            R"(<check title="Use" address="310000" use="1"/>)",
            {"modified", "enables Use", "in use 1", "change 310000 1 show", "request 310000"}}),
    CaseName());

// The panel follows a received value just as it follows a click, but no change line may appear,
// since the value came from outside.
TEST(CheckBindingTest, UseBoxClearedByTheInstrumentDisablesThePanel)
{
    CheckFixture f(R"(<check title="Use" address="310000" use="1"/>)", 0);
    ASSERT_TRUE(f.box->Receive(ParameterChangeMessage(0x310000, {0x00})));
    EXPECT_EQ(f.log.Take(), (Lines{"enables Use", "in use 0"}));
}

// Clearing sends 0, not the 4 of the attribute; only the checked state uses the attribute plus
// one.
TEST(CheckBindingTest, ValueAttributeClearedSendsZero)
{
    CheckFixture f(R"(<check title="S" address="300070" value="4"/>)", 0);
    EXPECT_EQ(f.box->ValueToSend(false), 0);
    EXPECT_EQ(f.box->ValueToSend(true), 5);
}

TEST(CheckBindingTest, HotKeyToggles)
{
    CheckFixture f(R"(<check title="S" address="300070" key="F8" solo="1"/>)", 0);
    // These are Windows virtual key codes, where F7 is 118 and F8 is 119. A key that does not
    // match must leave the log empty as well.
    EXPECT_FALSE(f.box->OnHotKey(118));
    EXPECT_TRUE(f.log.Take().empty());
    EXPECT_TRUE(f.box->OnHotKey(119));
    EXPECT_TRUE(f.box->Checked());
    CheckFixture none(R"(<check title="S" address="300070"/>)", 0);
    // A box without a key attribute must refuse code 0 too, or an unset key would count as a
    // match.
    EXPECT_FALSE(none.box->OnHotKey(0));
}

TEST(CheckBindingTest, RequestsUnlessToldNot)
{
    CheckFixture f(kIns, 0);
    f.box->Request();
    EXPECT_EQ(f.log.Take(), (Lines{"request 300060"}));
    CheckFixture quiet(R"(<check title="S" address="300070" no_request="1"/>)", 0);
    quiet.box->Request();
    EXPECT_TRUE(quiet.log.Take().empty());
}

} // namespace

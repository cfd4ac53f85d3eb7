/*
 * Checks a text field that maps its characters to consecutive MIDI parameters, one each.
 * Committing text marks the panel modified, sends a change per character and then requests each
 * one back; incoming messages replace the characters whose addresses they carry. The fake sink and
 * panel share one log, so the tests compare the whole exchange as lines, order included.
 */
#include "BindingFakes.h"
#include "CaseName.h"
#include "binding/CStringBinding.h"
#include "binding/ItemReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The performance name: ten characters from 30 00 00.
const char *const kName = R"(<string title="Name" address="300000" chars="10"/>)";

/// A text field built from one template element.
class StringFixture
{
  public:
    explicit StringFixture(const std::string &element)
    {
        const auto document = ElementDocument(element);
        field = std::make_unique<CStringBinding>(
            ReadStringInfo(*document->GetRoot(), {0, kNoAddress, -1, &sink}), &sink, &panel);
    }

    // The log comes first and the field last, so the field is destroyed before the sink and panel
    // it was given, and these before the log they refer to.
    CBindingLog log;
    CFakeSink sink{log};
    CFakePanel panel{log};
    std::unique_ptr<CStringBinding> field;
};

/// The lines of sending text into the name: ten unshown changes, then ten requests.
Lines NameConversation(const std::string &sent)
{
    // Needs at least ten characters in the sent text. The cast to unsigned char keeps codes above
    // 127 from printing as negative numbers; the 'I' of "Init" gives "change 300000 73".
    Lines lines = {"modified"};
    for (int i = 0; i < 10; ++i) {
        lines.push_back(
            "change " + AddressText(0x300000 + i) + " " +
            std::to_string(static_cast<unsigned char>(sent[static_cast<std::size_t>(i)])));
    }
    for (int i = 0; i < 10; ++i) {
        lines.push_back("request " + AddressText(0x300000 + i));
    }
    return lines;
}

struct CommitCase
{
    const char *name;
    std::string typed;
    std::string sent; // ten characters
    std::string shown;
};

class StringCommitTest : public testing::TestWithParam<CommitCase>
{};

TEST_P(StringCommitTest, SendsOneCharacterPerParameter)
{
    const CommitCase &c = GetParam();
    StringFixture f(kName);
    f.field->Commit(c.typed);
    // Padding is sent but not shown: "Init" goes out as ten characters while Text still gives
    // four.
    EXPECT_EQ(f.field->Text(), c.shown);
    EXPECT_EQ(f.log.Take(), NameConversation(c.sent));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StringCommitTest,
    testing::Values(CommitCase{"ShortTextPaddedWithBlanks", "Init", "Init      ", "Init"},
                    CommitCase{"EmptyTextSendsBlanks", "", "          ", ""},
                    CommitCase{"FullLength", "Grand Pian", "Grand Pian", "Grand Pian"},
                    CommitCase{"LongerTextCutToTheField", "Grand Piano 2", "Grand Pian",
                               "Grand Pian"}),
    CaseName());

TEST(StringBindingTest, CommitOnAPanelThatDoesNotCountSendsWithoutMarking)
{
    StringFixture f(kName);
    // Without the mark the log holds just ten changes and ten requests, so its first line is
    // already the 'I', code 73.
    f.panel.countsForModified = false;
    f.field->Commit("Init");
    const Lines lines = f.log.Take();
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines.front(), "change 300000 73");
}

TEST(StringBindingTest, FieldWithoutCharsBindsNothing)
{
    StringFixture f(R"(<string title="Name" address="300000"/>)");
    // A missing chars attribute means a length of 0: the message is not taken and there is nothing
    // to send or request, though a commit still marks the panel.
    EXPECT_EQ(f.field->Chars(), 0);
    EXPECT_FALSE(f.field->Receive(ParameterChangeMessage(0x300000, {'A'})));
    f.field->Request();
    f.field->Commit("Init");
    EXPECT_EQ(f.log.Take(), (Lines{"modified"}));
}

TEST(StringBindingTest, FieldWithoutAddressSendsNothing)
{
    StringFixture f(R"(<string title="Name" chars="4"/>)");
    f.field->Commit("Init");
    f.field->Request();
    // Without an address the field still keeps its text and marks the panel.
    EXPECT_EQ(f.field->Text(), "Init");
    EXPECT_EQ(f.log.Take(), (Lines{"modified"}));
}

struct ReceiveCase
{
    const char *name;
    std::string before; // committed first ("" = nothing yet)
    int address;
    std::vector<std::uint8_t> data;
    bool carried;
    std::string text;
};

class StringReceiveTest : public testing::TestWithParam<ReceiveCase>
{};

TEST_P(StringReceiveTest, ReplacesTheCarriedCharacters)
{
    const ReceiveCase &c = GetParam();
    StringFixture f(kName);
    if (!c.before.empty()) {
        f.field->Commit(c.before);
    }
    // The offset from the field's address picks the character: 0x300003 replaces index 3, while
    // 0x30000A is offset 10, just past the last of ten. A received character also pads the text to
    // full length, so "Init" becomes "INit" followed by six blanks.
    EXPECT_EQ(f.field->Receive(ParameterChangeMessage(c.address, c.data)), c.carried);
    EXPECT_EQ(f.field->Text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StringReceiveTest,
    testing::Values(
        ReceiveCase{"FourthCharacterPadsTheRest", "", 0x300003, {'X'}, true, "   X      "},
        ReceiveCase{"ReplacesInTheCommittedText", "Init", 0x300001, {'N'}, true, "INit      "},
        ReceiveCase{"LastCharacter", "", 0x300009, {'Z'}, true, "         Z"},
        ReceiveCase{"BeyondTheField", "Init", 0x30000A, {'X'}, false, "Init"},
        ReceiveCase{"OtherParameter", "", 0x310000, {'X'}, false, ""}),
    CaseName());

TEST(StringBindingTest, WholeNameFromTheCommonBulkBlock)
{
    StringFixture f(kName);
    // Bulk block: F0 43 00 7F 00 bh bl ah am al data… cs F7, 16 data bytes at 30 00 00.
    std::vector<std::uint8_t> bytes = {0xF0, 0x43, 0x00, 0x7F, 0x00, 0x00, 0x10, 0x30, 0x00, 0x00};
    // The length is given because the text holds zero bytes, at which construction from the bare
    // literal would stop. Ten name characters and six more bytes make the 16, and the field takes
    // only the first ten.
    for (const char c : std::string("Synth Lead\x0C\x00\x00\x00\x00\x00", 16)) {
        bytes.push_back(static_cast<std::uint8_t>(c));
    }
    bytes.push_back(0x00); // checksum, not checked on receipt
    bytes.push_back(0xF7);
    ASSERT_TRUE(f.field->Receive(CMotifES_Buffer(bytes)));
    EXPECT_EQ(f.field->Text(), "Synth Lead");
}

TEST(StringBindingTest, RequestsEveryCharacterUnlessToldNot)
{
    StringFixture f(R"(<string title="Name" address="300000" chars="3"/>)");
    f.field->Request();
    EXPECT_EQ(f.log.Take(), (Lines{"request 300000", "request 300001", "request 300002"}));
    // The no_request attribute silences Request even though the address and length are valid.
    StringFixture quiet(R"(<string title="Name" address="300000" chars="3" no_request="1"/>)");
    quiet.field->Request();
    EXPECT_TRUE(quiet.log.Take().empty());
}

} // namespace

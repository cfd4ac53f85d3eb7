/*
 * Drives one patch selector with fakes for the parameter sink, the patch sink, the panel and the
 * timers. The two sinks and the panel write into one log, so a test can check the order of marks,
 * changes, requests and selections across them as plain text lines. Taking the log empties it,
 * which lets a test check one phase after another. Deferred sends wait until the test fires the
 * timers by hand. Case tables cover stepping, sending, receiving, requesting and the shown text.
 */
#include "BindingFakes.h"
#include "CaseName.h"
#include "binding/CPatchBinding.h"
#include "binding/IPatchSink.h"
#include "binding/ItemReader.h"
#include "device/BankNameMap.h"
#include "device/BankVector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A bank key holds the high number in its upper byte and the low one in its lower byte: 0x3F08 is
// 63 and 8, the numbers seen in the logged changes.
constexpr int kPre1 = 0x3F00;
constexpr int kUser1 = 0x3F08;
constexpr int kGm = 0x0000;

/// Records "select PROGRAM HIGH LOW ch CHANNEL" and "selected ADDRESS" ("selected -1" without
/// an address) into the same log as the parameter sink.
class CFakePatchSink final : public IPatchSink
{
  public:
    explicit CFakePatchSink(CBindingLog &log) : m_log(log) {}

    void SelectProgram(int program, const MidiWord &bank, int zeroBasedChannel) override
    {
        m_log.Add("select " + std::to_string(program) + " " + std::to_string(bank.high) + " " +
                  std::to_string(bank.low) + " ch " + std::to_string(zeroBasedChannel));
    }
    void OnPatchSelected(int effectiveAddress) override
    {
        m_log.Add("selected " + (effectiveAddress == kNoAddress ? std::string("-1")
                                                                : AddressText(effectiveAddress)));
    }

  private:
    CBindingLog &m_log;
};

/// Which bank list a selector steps through.
enum class Banks
{
    None,  ///< no list
    One,   ///< USER1 (40 programs)
    Three, ///< PRE1 (128), USER1 (40), GM (128)
};

/// A patch selector built from one template element on the panel of a part index, with the
/// bank lists PRE1/USER1/GM named by a bank-name map.
class PatchFixture
{
  public:
    PatchFixture(const std::string &element, int part, Banks banks = Banks::Three)
    {
        names.Set(kPre1, "PRE1");
        names.Set(kUser1, "USER1");
        names.Set(kGm, "GM");
        // The order of adding is the order in which stepping walks the banks.
        three.Add(std::make_unique<BankInfo>(kPre1, 128));
        three.Add(std::make_unique<BankInfo>(kUser1, 40));
        three.Add(std::make_unique<BankInfo>(kGm, 128));
        // This list has its own BankInfo, so a program name set in the other list does not appear
        // here.
        one.Add(std::make_unique<BankInfo>(kUser1, 40));
        const auto document = ElementDocument(element);
        selector = std::make_unique<CPatchBinding>(
            ReadPatchInfo(*document->GetRoot(), {part, kNoAddress, -1, &sink}), &sink, &patchSink,
            &names, &panel, &timers);
        // Banks::None passes a null list, in which case the selector steps within the bank it has.
        selector->SetBanks(banks == Banks::Three ? &three : banks == Banks::One ? &one : nullptr);
    }

    // Members are built in this order and destroyed in reverse. The log comes first because the
    // fakes refer to it, and the selector last because it holds pointers to the others.
    CBindingLog log;
    CFakeSink sink{log};
    CFakePatchSink patchSink{log};
    CFakePanel panel{log};
    CManualTimers timers;
    BankNameMap names;
    BankVector three;
    BankVector one;
    std::unique_ptr<CPatchBinding> selector;
};

/// A bulk block of the instrument: F0 43 0n 7F 00 bh bl ah am al data… cs F7, where bh bl is
/// the byte count and the checksum covers the count, the address and the data.
CMotifES_Buffer BulkBlock(int address, const std::vector<std::uint8_t> &data)
{
    // Sent as two 7-bit halves, since data bytes inside a system exclusive message must stay below
    // 0x80.
    const int count = static_cast<int>(data.size());
    std::vector<std::uint8_t> bytes = {0xF0,
                                       0x43,
                                       0x00,
                                       0x7F,
                                       0x00,
                                       static_cast<std::uint8_t>(count >> 7),
                                       static_cast<std::uint8_t>(count & 0x7F),
                                       AddressHigh(address),
                                       AddressMid(address),
                                       AddressLow(address)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    int sum = 0;
    // Starts at the byte count and leaves out the five header bytes.
    for (std::size_t i = 5; i < bytes.size(); ++i) {
        sum += bytes[i];
    }
    // Brings the covered bytes to a multiple of 128. For 3F 08 05 at 310100 the sum is 3 + 50 + 76
    // = 129, so the byte is 127. The outer modulo turns 128 into 0 when the sum already is a
    // multiple, as 128 does not fit in seven bits.
    bytes.push_back(static_cast<std::uint8_t>((128 - sum % 128) % 128));
    bytes.push_back(0xF7);
    return CMotifES_Buffer(bytes);
}

// Covers three addresses in a row from the base: bank high, bank low, program.
const char *const kVoice = R"(<patch title="Voice" address="31xx00" width="134" request="1"/>)";
// Without an address the choice goes out through the patch sink as a program selection.
const char *const kNumber = R"(<patch title="Number" width="70" no_names="1" bold="1"/>)";
// The same three numbers in reverse, so the program is at 300010 and the bank high at 300012.
const char *const kReversed = R"(<patch title="Voice" address="300010" reverse="1"/>)";

// Stepping -------------------------------------------------------------------------------------

struct StepCase
{
    const char *name;
    Banks banks;
    Patch from;
    PatchStep step;
    Patch to;
};

// The program counts from 0, so the 40 programs of USER1 end at 39.
Patch At(int bankKey, int program)
{
    return Patch(program, Bank::FromKey(bankKey));
}

class SelectorStepTest : public testing::TestWithParam<StepCase>
{};

TEST_P(SelectorStepTest, MovesOverTheBankList)
{
    const StepCase &c = GetParam();
    PatchFixture f(kVoice, 0, c.banks);
    f.selector->SetPatch(c.from);
    f.selector->Step(c.step);
    EXPECT_EQ(f.selector->GetPatch().bank.GetBankKey(), c.to.bank.GetBankKey());
    EXPECT_EQ(f.selector->GetPatch().program, c.to.program);
    EXPECT_EQ(f.log.Take(), Lines{}); // stepping alone sends nothing
}

// Single steps cross bank ends and wrap around the whole list. Bank steps keep the program and
// clamp it, so 100 becomes 39 in USER1. A bank that is not listed counts as 128 programs, and with
// no list stepping stays inside the current bank. From an unknown patch, the next one is the first
// of the list.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectorStepTest,
    testing::Values(
        StepCase{"NextWithinBank", Banks::Three, At(kPre1, 5), PatchStep::NextPatch, At(kPre1, 6)},
        StepCase{"NextIntoNextBank", Banks::Three, At(kPre1, 127), PatchStep::NextPatch,
                 At(kUser1, 0)},
        StepCase{"NextAtEndOfShortBank", Banks::Three, At(kUser1, 39), PatchStep::NextPatch,
                 At(kGm, 0)},
        StepCase{"NextWrapsLastToFirst", Banks::Three, At(kGm, 127), PatchStep::NextPatch,
                 At(kPre1, 0)},
        StepCase{"PreviousWrapsFirstToLast", Banks::Three, At(kPre1, 0), PatchStep::PreviousPatch,
                 At(kGm, 127)},
        StepCase{"PreviousIntoShortBank", Banks::Three, At(kGm, 0), PatchStep::PreviousPatch,
                 At(kUser1, 39)},
        StepCase{"NextFromUnknownTakesFirst", Banks::Three, Patch(), PatchStep::NextPatch,
                 At(kPre1, 0)},
        StepCase{"PageDownClampsToShortBank", Banks::Three, At(kPre1, 100), PatchStep::NextBank,
                 At(kUser1, 39)},
        StepCase{"PageDownWraps", Banks::Three, At(kGm, 5), PatchStep::NextBank, At(kPre1, 5)},
        StepCase{"PageUpWraps", Banks::Three, At(kPre1, 10), PatchStep::PreviousBank, At(kGm, 10)},
        StepCase{"PageUpClampsToShortBank", Banks::Three, At(kGm, 64), PatchStep::PreviousBank,
                 At(kUser1, 39)},
        StepCase{"PageUpWithOneBankStays", Banks::One, At(kUser1, 7), PatchStep::PreviousBank,
                 At(kUser1, 7)},
        StepCase{"NextWithOneBankWrapsInIt", Banks::One, At(kUser1, 39), PatchStep::NextPatch,
                 At(kUser1, 0)},
        StepCase{"HomeGoesToFirstProgram", Banks::Three, At(kUser1, 20), PatchStep::First,
                 At(kUser1, 0)},
        StepCase{"EndClampsToShortBank", Banks::Three, At(kUser1, 3), PatchStep::Last,
                 At(kUser1, 39)},
        StepCase{"EndInFullBank", Banks::Three, At(kPre1, 3), PatchStep::Last, At(kPre1, 127)},
        StepCase{"EndInUnlistedBank", Banks::Three, At(0x3F01, 3), PatchStep::Last,
                 At(0x3F01, 127)},
        StepCase{"NextWithoutListWrapsIn128", Banks::None, At(0x3F01, 127), PatchStep::NextPatch,
                 At(0x3F01, 0)}),
    CaseName());

// Sending ---------------------------------------------------------------------------------------

struct SendCase
{
    const char *name;
    std::string element;
    int part;
    Patch patch;
    // False drops only the "group" line from the log.
    bool refreshAllowed;
    Lines expected;
};

class SelectorSendTest : public testing::TestWithParam<SendCase>
{};

TEST_P(SelectorSendTest, SendsInOrder)
{
    const SendCase &c = GetParam();
    PatchFixture f(c.element, c.part);
    // SetPatch only sets the state; what the log shows comes from the call to Send.
    f.selector->SetPatch(c.patch);
    f.selector->SetRefreshAllowed(c.refreshAllowed);
    f.selector->Send();
    EXPECT_EQ(f.log.Take(), c.expected);
}

TEST(PatchBindingTest, ChangesSendOnce200MsAfterTheLast)
{
    PatchFixture f(kVoice, 1);
    std::vector<bool> sent;
    f.selector->SetSentListener([&sent](bool went) { sent.push_back(went); });
    f.selector->ChangePatch(At(kUser1, 5));
    // Both changes share one pending send, and the second starts from the first: program 5 steps
    // to 6, and only 6 goes out.
    f.selector->StepDeferred(PatchStep::NextPatch);
    EXPECT_EQ(f.timers.RunningDelays(), (std::vector<int>{200}));
    EXPECT_TRUE(f.log.Take().empty());
    f.timers.FireAll();
    EXPECT_FALSE(f.selector->HasPendingSend());
    // The panel is marked as modified only now, at the send, and not when the patch was changed.
    EXPECT_EQ(f.log.Take(), (Lines{"modified", "change 310100 63", "change 310101 8",
                                   "change 310102 6 show", "request 310100", "request 310101",
                                   "request 310102", "group 1 0", "selected 310100"}));
    // A patch whose numbers are not known sends nothing, and the widget hears so.
    f.selector->ChangePatch(Patch());
    f.timers.FireAll();
    EXPECT_TRUE(f.log.Take().empty());
    // The listener is called in both cases and learns whether anything went out.
    EXPECT_EQ(sent, (std::vector<bool>{true, false}));
}

// In either layout the bank goes before the program, and only the last change carries "show".
// Requests then run upwards by address. With no_banks the program keeps its place at base + 2, and
// a send still requests all three addresses. It also lets an unknown bank pass, which otherwise
// stops the send, as an unknown program does. Without an address the patch sink gets the numbers
// instead: 0x3F40 is 63 and 64.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectorSendTest,
    testing::Values(
        SendCase{"VoiceOfPart2",
                 kVoice,
                 1,
                 At(kUser1, 5),
                 true,
                 {"modified", "change 310100 63", "change 310101 8", "change 310102 5 show",
                  "request 310100", "request 310101", "request 310102", "group 1 0",
                  "selected 310100"}},
        SendCase{"DialogOpenSkipsTheGroupRefresh",
                 kVoice,
                 1,
                 At(kUser1, 5),
                 false,
                 {"modified", "change 310100 63", "change 310101 8", "change 310102 5 show",
                  "request 310100", "request 310101", "request 310102", "selected 310100"}},
        SendCase{"ReversedSendsBankFirstToTheHighestAddress",
                 kReversed,
                 0,
                 At(kUser1, 5),
                 true,
                 {"modified", "change 300012 63", "change 300011 8", "change 300010 5 show",
                  "request 300010", "request 300011", "request 300012", "selected 300010"}},
        SendCase{"NumberWithoutAddressSelectsTheProgram",
                 kNumber,
                 -1,
                 At(0x3F40, 17),
                 true,
                 {"modified", "select 17 63 64 ch 0", "selected -1"}},
        SendCase{"NoBanksSendsTheProgramOnly",
                 R"(<patch title="P" address="300010" no_banks="1"/>)",
                 0,
                 Patch(9, Bank()),
                 true,
                 {"modified", "change 300012 9 show", "request 300010", "request 300011",
                  "request 300012", "selected 300010"}},
        SendCase{"NoBanksWithoutAddressSendsNothing",
                 R"(<patch title="P" no_banks="1"/>)",
                 0,
                 Patch(9, Bank()),
                 true,
                 {"modified", "selected -1"}},
        // Numbers not received yet would go out as -1: nothing is sent at all.
        SendCase{"UnknownBankSendsNothing", kVoice, 0, Patch(0, Bank()), true, {}},
        SendCase{"UnknownProgramSendsNothing", kNumber, -1, Patch(-1, Bank(63, 64)), true, {}}),
    CaseName());

TEST(SelectorBindingTest, SendOnAPanelThatDoesNotCountForModifiedDoesNotMark)
{
    PatchFixture f(kNumber, -1);
    f.panel.countsForModified = false;
    f.selector->SetPatch(At(0x3F40, 0));
    // Only the mark is left out; the send itself still happens and returns true.
    EXPECT_TRUE(f.selector->Send());
    EXPECT_EQ(f.log.Take(), (Lines{"select 0 63 64 ch 0", "selected -1"}));
}

// Receiving and requesting ---------------------------------------------------------------------

struct ReceiveCase
{
    const char *name;
    std::string element;
    int address;
    bool bulk; ///< a bulk block from the address, else a parameter change of the address
    std::vector<std::uint8_t> data;
    // Expected result of Receive: whether the message held any of the selector's numbers.
    bool carried;
    Patch expected;
};

class SelectorReceiveTest : public testing::TestWithParam<ReceiveCase>
{};

TEST_P(SelectorReceiveTest, TakesTheCarriedNumbers)
{
    const ReceiveCase &c = GetParam();
    PatchFixture f(c.element, 1);
    // Numbers that a message does not carry must keep these values, bank 63/0 and program 3.
    f.selector->SetPatch(At(kPre1, 3));
    const CMotifES_Buffer message =
        c.bulk ? BulkBlock(c.address, c.data) : ParameterChangeMessage(c.address, c.data);
    EXPECT_EQ(f.selector->Receive(message), c.carried);
    EXPECT_EQ(f.selector->GetPatch().bank.high, c.expected.bank.high);
    EXPECT_EQ(f.selector->GetPatch().bank.low, c.expected.bank.low);
    EXPECT_EQ(f.selector->GetPatch().program, c.expected.program);
    EXPECT_EQ(f.log.Take(), Lines{}); // receiving sends nothing
}

// Each address sets only its own number. An 08 at 310101 changes the low half of 63/0, which gives
// USER1 with program 3 kept. In the reversed layout 300012 is the bank high, so 00 there turns
// 63/0 into 0/0. Address 310002 belongs to part index 0 and is ignored by a selector of part index
// 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectorReceiveTest,
    testing::Values(
        ReceiveCase{
            "AllThreeInTheBlock", kVoice, 0x310100, true, {0x3F, 0x08, 0x05}, true, At(kUser1, 5)},
        ReceiveCase{"ProgramAlone", kVoice, 0x310102, false, {0x07}, true, At(kPre1, 7)},
        ReceiveCase{"BankLowAlone", kVoice, 0x310101, false, {0x08}, true, At(kUser1, 3)},
        ReceiveCase{"ReversedProgramFirst",
                    R"(<patch title="V" address="31xx00" reverse="1"/>)",
                    0x310100,
                    true,
                    {0x05, 0x08, 0x3F},
                    true,
                    At(kUser1, 5)},
        ReceiveCase{
            "ReversedBankHighLast", kReversed, 0x300012, false, {0x00}, true, At(0x0000, 3)},
        ReceiveCase{"OtherPart", kVoice, 0x310002, false, {0x07}, false, At(kPre1, 3)},
        ReceiveCase{"NoAddressCarriesNothing",
                    kNumber,
                    0x000000,
                    true,
                    {0x07, 0x07, 0x07},
                    false,
                    At(kPre1, 3)}),
    CaseName());

struct RequestCase
{
    const char *name;
    std::string element;
    Lines expected;
};

class SelectorRequestTest : public testing::TestWithParam<RequestCase>
{};

TEST_P(SelectorRequestTest, RequestsInAddressOrder)
{
    PatchFixture f(GetParam().element, 0);
    f.selector->Request();
    EXPECT_EQ(f.log.Take(), GetParam().expected);
}

// Requests go up by address in either layout. With no_banks only the program is asked for, at base
// + 2, or at the base itself when reversed. An element with no_request or without an address asks
// for nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectorRequestTest,
    testing::Values(
        RequestCase{
            "ThreeParameters", kVoice, {"request 310000", "request 310001", "request 310002"}},
        RequestCase{"ReversedStillInAddressOrder",
                    kReversed,
                    {"request 300010", "request 300011", "request 300012"}},
        RequestCase{"NoBanksProgramOnly",
                    R"(<patch title="P" address="300010" no_banks="1"/>)",
                    {"request 300012"}},
        RequestCase{"NoBanksReversedProgramOnly",
                    R"(<patch title="P" address="300010" no_banks="1" reverse="1"/>)",
                    {"request 300010"}},
        RequestCase{"NoRequest", R"(<patch title="P" address="300010" no_request="1"/>)", {}},
        RequestCase{"NoAddress", kNumber, {}}),
    CaseName());

// Texts -----------------------------------------------------------------------------------------

struct TextCase
{
    const char *name;
    std::string element;
    Banks banks;
    Patch patch;
    std::string text;
};

class SelectorTextTest : public testing::TestWithParam<TextCase>
{};

TEST_P(SelectorTextTest, ShowsByItsBankList)
{
    const TextCase &c = GetParam();
    PatchFixture f(c.element, 0, c.banks);
    // USER1 is entry 1 of the long list and entry 0 of the short one; both need the name because
    // they hold separate objects.
    f.three.GetAt(1).SetName(5, "Pf:Mine");
    f.one.GetAt(0).SetName(5, "Pf:Mine");
    f.selector->SetPatch(c.patch);
    EXPECT_EQ(f.selector->Text(), c.text);
}

// The plain number counts programs from 1, and the other form uses a letter for each group of 16:
// program 17 is 16 + 1, hence B02. The bank name stands in front with the three-bank list but not
// with a single bank, and an unlisted bank shows its two numbers instead. no_names hides the name
// although USER1 has one for program 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectorTextTest,
    testing::Values(
        TextCase{"NoListShowsBothNumbers", kVoice, Banks::None, At(kUser1, 5), "006 (A06)"},
        TextCase{"OneBankShowsTheName", kVoice, Banks::One, At(kUser1, 5), "Pf:Mine"},
        TextCase{"OneBankUnnamedShowsNumbers", kVoice, Banks::One, At(kUser1, 6), "007 (A07)"},
        TextCase{"ListShowsBankAndName", kVoice, Banks::Three, At(kUser1, 5), "USER1:Pf:Mine"},
        TextCase{"ListUnnamedShowsLetterNumber", kVoice, Banks::Three, At(kUser1, 17), "USER1:B02"},
        TextCase{"NoNamesShowsNumbers", kNumber, Banks::Three, At(kUser1, 5), "USER1:A06"},
        TextCase{"UnlistedBankByNumber", kVoice, Banks::Three, At(0x3F01, 0), "063/001:A01"},
        TextCase{"UnknownIsEmpty", kVoice, Banks::Three, Patch(), ""}),
    CaseName());

TEST(SelectorBindingTest, TooltipShowsBankNumberAndBothProgramNumbers)
{
    PatchFixture f(kVoice, 0);
    f.three.GetAt(1).SetName(5, "Pf:Mine");
    f.selector->SetPatch(At(kUser1, 5));
    // Bank numbers are shown as stored, while the program counts from 1. The name set above is
    // left out.
    EXPECT_EQ(f.selector->TooltipText(), "063/008:006 (A06)");
}

} // namespace

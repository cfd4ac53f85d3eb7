/*
 * Checks MIDI input and output ports against an in-process service, so no hardware is touched. A
 * port takes its name through a name list, which gives its device index, then opens on the service
 * and passes messages to a recording endpoint. Failures are posted as tasks to the fake
 * dispatcher, and the error box appears only once RunAll has run them. Tests that expect silence
 * run the dispatcher first, since a waiting task would hide an error.
 */
#include "MidiTestSupport.h"
#include "midi/CInProcessMidiService.h"
#include "midi/CMidiInPort.h"
#include "midi/CMidiOutPort.h"
#include "midi/CMidiPorts.h"
#include "midi/CMidiServiceSet.h"

#include <gtest/gtest.h>

namespace {

class MidiPortTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The order of adding gives the device index: "Synth" becomes 0 and "Keys" 1, which the
        // tests below rely on.
        service.AddPortPair("Synth", &synth);
        service.AddPortPair("Keys", &keys);
    }

    CInProcessMidiService service;
    CRecordingEndpoint synth;
    CRecordingEndpoint keys;
    CFakeUiDispatcher dispatcher;
    // Callback() captures this object by address, so it has to outlive the ports that hold the
    // callback; those are locals of the tests and go first.
    CErrorBoxes errors;
    CRecordingSink sink;
};

struct SelectionCase
{
    std::string label;
    std::vector<std::string> installed;
    std::string name;
    int expectedIndex;
    bool opens;
};

// GoogleTest finds this overload through the argument's type and prints the label instead of a
// byte dump when a row fails.
void PrintTo(const SelectionCase &row, std::ostream *out)
{
    *out << row.label;
}

class PortSelectionTest : public ::testing::TestWithParam<SelectionCase>
{};

TEST_P(PortSelectionTest, ChoosesPortByExactName)
{
    const SelectionCase &c = GetParam();
    CInProcessMidiService service;
    for (const auto &name : c.installed) {
        service.AddPortPair(name, nullptr);
    }
    CFakeUiDispatcher dispatcher;
    CErrorBoxes errors;
    CMidiOutPorts outNames(service);
    CMidiInPorts inNames(service);
    CMidiOutPort out(service, dispatcher, errors.Callback());
    CMidiInPort in(service, dispatcher, errors.Callback());
    CRecordingSink sink;

    out.SetName(c.name, outNames);
    in.SetName(c.name, inNames);
    EXPECT_EQ(out.GetDeviceIndex(), c.expectedIndex);
    EXPECT_EQ(in.GetDeviceIndex(), c.expectedIndex);
    EXPECT_EQ(out.Open(), c.opens);
    EXPECT_EQ(in.Open(sink), c.opens);
    EXPECT_EQ(out.IsOpen(), c.opens);
    EXPECT_EQ(in.IsOpen(), c.opens);
    dispatcher.RunAll();
    EXPECT_TRUE(errors.boxes.empty()) << "a port that is not installed fails silently";
}

// The match is on the whole name with its case: "synth" misses "Synth", and "Synth" misses "Synth
// 2". "(none)" has no special meaning and is found at index 1 when a port bears it. The labels
// become test name suffixes, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Names, PortSelectionTest,
                         ::testing::ValuesIn(std::vector<SelectionCase>{
                             {"FirstPort", {"Synth", "Keys"}, "Synth", 0, true},
                             {"SecondPort", {"Synth", "Keys"}, "Keys", 1, true},
                             {"CaseDiffers", {"Synth", "Keys"}, "synth", -1, false},
                             {"PrefixOnly", {"Synth 2"}, "Synth", -1, false},
                             {"NoneIsNotAPort", {"Synth", "Keys"}, "(none)", -1, false},
                             {"PortReallyNamedNone", {"Synth", "(none)"}, "(none)", 1, true},
                             {"NoPortsInstalled", {}, "Synth", -1, false},
                         }),
                         [](const auto &row) { return row.param.label; });

TEST_F(MidiPortTest, EmptyNameKeepsThePreviousChoice)
{
    CMidiOutPorts names(service);
    CMidiOutPort out(service, dispatcher);
    out.SetName("Keys", names);
    // An empty name leaves both name and index as they were, rather than clearing the choice to
    // -1.
    out.SetName("", names);
    EXPECT_EQ(out.GetName(), "Keys");
    EXPECT_EQ(out.GetDeviceIndex(), 1);
}

TEST_F(MidiPortTest, NameListsFollowTheService)
{
    CMidiInPorts names(service);
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_EQ(names.GetAt(0), "Synth");
    EXPECT_EQ(names.GetAt(1), "Keys");
    EXPECT_THROW(names.GetAt(2), std::out_of_range);
    // The list is a snapshot taken when it was built, so the new port stays unknown to it until
    // Refresh, after which it has index 2.
    service.AddPortPair("Late", nullptr);
    EXPECT_EQ(names.Find("Late"), -1);
    names.Refresh();
    EXPECT_EQ(names.Find("Late"), 2);
}

TEST_F(MidiPortTest, ServiceErrorsShowTheServiceTextInTheDirectionsBox)
{
    service.SetOpenError(MidiDirection::In, "Synth", "input busy");
    service.SetOpenError(MidiDirection::Out, "Synth", "output busy");
    CMidiInPorts inNames(service);
    CMidiOutPorts outNames(service);
    CMidiInPort in(service, dispatcher, errors.Callback());
    CMidiOutPort out(service, dispatcher, errors.Callback());
    in.SetName("Synth", inNames);
    out.SetName("Synth", outNames);

    EXPECT_FALSE(in.Open(sink));
    EXPECT_FALSE(out.Open());
    EXPECT_FALSE(in.IsOpen());
    EXPECT_FALSE(out.IsOpen());
    EXPECT_TRUE(errors.boxes.empty()) << "boxes are shown on the UI thread, not inside the call";
    dispatcher.RunAll();
    ASSERT_EQ(errors.boxes.size(), 2u);
    // Tasks run in the order posted, so the input's box comes first because the input was opened
    // first. The directions differ in caption spelling and in the warning icon.
    EXPECT_EQ(errors.boxes[0].caption, "Midi In Error");
    EXPECT_EQ(errors.boxes[0].text, "input busy");
    EXPECT_TRUE(errors.boxes[0].warningIcon);
    EXPECT_EQ(errors.boxes[1].caption, "MIDI Out Error");
    EXPECT_EQ(errors.boxes[1].text, "output busy");
    EXPECT_FALSE(errors.boxes[1].warningIcon);
}

TEST_F(MidiPortTest, FailedLongSendReturnsZeroAndShowsOutError_ShortSendStaysQuiet)
{
    CMidiOutPorts names(service);
    CMidiOutPort out(service, dispatcher, errors.Callback());
    out.SetName("Synth", names);
    ASSERT_TRUE(out.Open());
    service.SetSendError("Synth", "device removed");

    const Bytes sysex{0xF0, 0x43, 0x10, 0xF7};
    EXPECT_EQ(out.SendLong(sysex), 0u);
    EXPECT_FALSE(out.SendShort(0x4090u));
    dispatcher.RunAll();
    // One box for two failed sends: the long one posts it, while the short one reports only
    // through its false result.
    ASSERT_EQ(errors.boxes.size(), 1u);
    EXPECT_EQ(errors.boxes[0].caption, "MIDI Out Error");
    EXPECT_EQ(errors.boxes[0].text, "device removed");

    service.SetSendError("Synth", "");
    EXPECT_EQ(out.SendLong(sysex), sysex.size());
    // A single recorded message shows that the failed sends never reached the endpoint and that
    // the port works again without reopening.
    EXPECT_EQ(synth.Messages(), std::vector<Bytes>{sysex});
}

TEST_F(MidiPortTest, ClosedOrEmptySendsReachNothing)
{
    CMidiOutPorts names(service);
    CMidiOutPort out(service, dispatcher, errors.Callback());
    out.SetName("Synth", names);
    ASSERT_TRUE(out.Open());
    // The port is still open here, so the zero comes from the empty message and not from a closed
    // port.
    EXPECT_EQ(out.SendLong({}), 0u);
    out.Close();
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(out.SendLong(Bytes{0xF0, 0x7E, 0xF7}), 0u);
    EXPECT_FALSE(out.SendShort(0x4090u));
    out.SendProgramChange(0, 0, 1, 0);
    dispatcher.RunAll();
    EXPECT_TRUE(synth.Messages().empty());
    EXPECT_TRUE(errors.boxes.empty());
}

// A value of -1 marks a bank half or program that is not given; the channel counts from 0.
struct ProgramChangeCase
{
    std::string label;
    int bankHigh;
    int bankLow;
    int program;
    int channel;
    std::vector<Bytes> expected;
};

void PrintTo(const ProgramChangeCase &row, std::ostream *out)
{
    *out << row.label;
}

// MidiPortTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class ProgramChangeTest : public MidiPortTest,
                          public ::testing::WithParamInterface<ProgramChangeCase>
{};

TEST_P(ProgramChangeTest, SendsBankSelectOnChannelOneThenProgram)
{
    const ProgramChangeCase &c = GetParam();
    CMidiOutPorts names(service);
    CMidiOutPort out(service, dispatcher);
    out.SetName("Synth", names);
    ASSERT_TRUE(out.Open());
    out.SendProgramChange(c.bankHigh, c.bankLow, c.program, c.channel);
    EXPECT_EQ(synth.Messages(), c.expected);
}

// Controllers 0 and 32 carry the bank halves and go out only when both are given, before the
// program. They keep status B0 even when the program goes to channel index 3 as C3. A missing
// program stops everything, but 128 drops only the program change and the bank is still sent.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProgramChangeTest,
    ::testing::ValuesIn(std::vector<ProgramChangeCase>{
        {"BankAndProgram", 0x3F, 0x01, 5, 0, {{0xB0, 0, 0x3F}, {0xB0, 32, 0x01}, {0xC0, 5}}},
        {"BankStaysOnChannelOne", 0, 0, 127, 3, {{0xB0, 0, 0}, {0xB0, 32, 0}, {0xC3, 127}}},
        {"NoBankWhenBankHighMissing", -1, 0, 9, 0, {{0xC0, 9}}},
        {"NoBankWhenBankLowMissing", 0, -1, 9, 0, {{0xC0, 9}}},
        {"NothingWithoutProgram", 0x3F, 0x01, -1, 0, {}},
        {"BankButNoProgramAbove127", 0x3F, 0x01, 128, 0, {{0xB0, 0, 0x3F}, {0xB0, 32, 0x01}}},
    }),
    [](const auto &row) { return row.param.label; });

TEST_F(MidiPortTest, PackedShortMessageSendsOnlyTheBytesOfItsStatus)
{
    CMidiOutPorts names(service);
    CMidiOutPort out(service, dispatcher);
    out.SetName("Synth", names);
    ASSERT_TRUE(out.Open());
    EXPECT_TRUE(out.SendShort(0x407F90u)); // note on: 90 7F 40
    // The status sits in the lowest byte. C1 takes one data byte, so the zero in the third byte is
    // dropped rather than sent.
    EXPECT_TRUE(out.SendShort(0x0005C1u)); // program change 5, channel 2
    out.SendControlChange(7, 100, 1);
    EXPECT_EQ(synth.Messages(),
              (std::vector<Bytes>{{0x90, 0x7F, 0x40}, {0xC1, 0x05}, {0xB1, 7, 100}}));
}

TEST_F(MidiPortTest, ServiceSetListsEveryServiceAndOpensInTheOwner)
{
    CInProcessMidiService other;
    CRecordingEndpoint virtualSynth;
    other.AddPortPair("Caldera Virtual Motif ES", &virtualSynth);
    CMidiServiceSet set;
    set.Add(service);
    set.Add(other);

    // The set lists the ports of its services in the order they were added, so index 2 here is the
    // first port of the second service.
    CMidiOutPorts names(set);
    EXPECT_EQ(names.GetNames(),
              (std::vector<std::string>{"Synth", "Keys", "Caldera Virtual Motif ES"}));
    CMidiOutPort out(set, dispatcher);
    out.SetName("Caldera Virtual Motif ES", names);
    ASSERT_TRUE(out.Open());
    EXPECT_EQ(out.SendLong(Bytes{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}), 6u);
    EXPECT_EQ(virtualSynth.Messages().size(), 1u);
    EXPECT_TRUE(synth.Messages().empty());
}

} // namespace

/*
 * Checks what happens to MIDI messages arriving at an input port, using an in-process service in
 * place of real ports. An emitted message is filtered by the port, and its event waits in the
 * dispatcher until RunAll() hands it to the recording sink. An input opened with a send queue also
 * passes messages on to the output, by a filter of its own. The fixture opens one input of each
 * sort, and the tests then cover filtering, order, large messages, the life cycle of a port and a
 * port already in use.
 */
#include "MidiTestSupport.h"
#include "midi/CInProcessMidiService.h"
#include "midi/CMidiInPort.h"
#include "midi/CMidiOutPort.h"
#include "midi/CMidiPorts.h"
#include "midi/CSendQueue.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// A limit, not a delay: the tests check WaitIdle()'s result, so running into it is a failure.
constexpr auto kGenerous = std::chrono::seconds(10);

/// The device's wiring: output and instrument input on "Synth", a controller keyboard on "Keys"
/// whose data is passed through to the output.
class MidiInputFixture
{
  protected:
    MidiInputFixture()
    {
        // The port pairs come first, so that the name lists built from the service below can find
        // them.
        service.AddPortPair("Synth", &synth);
        service.AddPortPair("Keys", &keys);
        // Has no endpoint of its own; what is sent to its output arrives at its input, which the
        // large sysex test relies on.
        service.AddPortPair("Loop", nullptr);
        CMidiInPorts inNames(service);
        CMidiOutPorts outNames(service);
        out.SetName("Synth", outNames);
        instrument.SetName("Synth", inNames);
        controller.SetName("Keys", inNames);
        // EXPECT is used because the ASSERT macros contain a return and do not work in a
        // constructor.
        EXPECT_TRUE(out.Open());
        EXPECT_TRUE(instrument.Open(sink));
        EXPECT_TRUE(instrument.Start());
        // The queue is what makes this input pass data through; the instrument input is opened
        // without one.
        EXPECT_TRUE(controller.Open(sink, &queue));
        EXPECT_TRUE(controller.Start());
    }

    /// What the output port received, once the queue has sent everything.
    std::vector<Bytes> SentToSynth()
    {
        // Without this wait, a message still in the queue would be missing from the endpoint's
        // list.
        EXPECT_TRUE(queue.WaitIdle(kGenerous));
        return synth.Messages();
    }

    // Members are destroyed in reverse order, so the ports and the queue go before the service,
    // endpoints, dispatcher and sink they refer to. The controller holds a pointer to the queue
    // and is therefore declared after it.
    CInProcessMidiService service;
    CRecordingEndpoint synth;
    CRecordingEndpoint keys;
    CFakeUiDispatcher dispatcher;
    CRecordingSink sink;
    CMidiOutPort out{service, dispatcher};
    CSendQueue queue{out, dispatcher};
    CMidiInPort instrument{service, dispatcher};
    CMidiInPort controller{service, dispatcher};
};

// One message with its two independent outcomes: the event for the device and the pass-through.
struct FilterCase
{
    std::string label;
    Bytes message;
    std::string dispatched; ///< event the device sees, "" for none
    bool passedThrough;     ///< from a controller port
};

// GoogleTest finds this function by its name and prints the label in place of the raw struct.
void PrintTo(const FilterCase &row, std::ostream *out)
{
    *out << row.label;
}

// The fixture is not itself a test class, so it can be combined with a parameterised test here and
// with a plain one further down.
class InputFilterTest : public MidiInputFixture, public ::testing::TestWithParam<FilterCase>
{};

TEST_P(InputFilterTest, InstrumentInputDispatchesButNeverEchoes)
{
    const FilterCase &c = GetParam();
    ASSERT_TRUE(service.Emit("Synth", c.message));
    // Checked before RunAll(), when the message has already been emitted, to show that the port
    // does not call the sink directly.
    EXPECT_TRUE(sink.events.empty()) << "the device is called on the UI thread only";
    dispatcher.RunAll();
    const std::vector<std::string> expected =
        c.dispatched.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.dispatched};
    EXPECT_EQ(sink.events, expected);
    // No queue was given to this input, so nothing is passed on even for messages that a
    // controller would echo.
    EXPECT_TRUE(SentToSynth().empty());
}

TEST_P(InputFilterTest, ControllerInputDispatchesAndPassesThrough)
{
    const FilterCase &c = GetParam();
    ASSERT_TRUE(service.Emit("Keys", c.message));
    dispatcher.RunAll();
    const std::vector<std::string> expected =
        c.dispatched.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.dispatched};
    EXPECT_EQ(sink.events, expected);
    // The echo has to be the original bytes, whether or not the device saw an event.
    const std::vector<Bytes> echoed =
        c.passedThrough ? std::vector<Bytes>{c.message} : std::vector<Bytes>{};
    EXPECT_EQ(SentToSynth(), echoed);
}

// Events are made for note-on and control changes on channel 1 and for sysex framed by both F0 and
// F7; the number after "sysex" is the length in bytes. Velocity 0 still counts as a note event,
// while a real note-off gives none. Controllers 0 and 32 are held back, with 31 and 33 marking the
// edges. Timing clock and active sensing are dropped on both paths, whereas the other messages
// listed pass through.
INSTANTIATE_TEST_SUITE_P(
    Messages, InputFilterTest,
    ::testing::ValuesIn(std::vector<FilterCase>{
        {"NoteOnChannel1", {0x90, 60, 100}, "note 60 100", true},
        {"NoteOnVelocity0Channel1", {0x90, 60, 0}, "note 60 0", true},
        {"NoteOnChannel2", {0x91, 60, 100}, "", true},
        {"NoteOffChannel1", {0x80, 60, 0}, "", true},
        {"ControlChangeChannel1", {0xB0, 7, 100}, "cc 7 100", true},
        {"ControlChangeChannel2", {0xB1, 7, 100}, "", true},
        {"BankSelectMsb", {0xB0, 0, 1}, "", true},
        {"BankSelectLsb", {0xB0, 32, 1}, "", true},
        {"Controller31", {0xB0, 31, 2}, "cc 31 2", true},
        {"Controller33", {0xB0, 33, 3}, "cc 33 3", true},
        {"ProgramChange", {0xC0, 5}, "", true},
        {"PitchBend", {0xE0, 0, 64}, "", true},
        {"TimingClock", {0xF8}, "", false},
        {"ActiveSensing", {0xFE}, "", false},
        {"RealTimeStart", {0xFA}, "", true},
        {"WholeSysex", {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, "sysex 9", true},
        {"ShortestSysex", {0xF0, 0xF7}, "sysex 2", true},
        {"SysexWithoutEnd", {0xF0, 0x43, 0x10, 0x4C}, "", true},
        {"SysexWithoutStart", {0x43, 0x10, 0x4C, 0xF7}, "", true},
    }),
    [](const auto &row) { return row.param.label; });

class MidiInputTest : public MidiInputFixture, public ::testing::Test
{};

// Both inputs share one dispatcher, so the order holds across ports and not just within each. The
// sysex bytes are compared too, since the event text shows only their length.
TEST_F(MidiInputTest, EventsReachTheDeviceInArrivalOrder)
{
    const Bytes first{0xF0, 0x43, 0x10, 0xF7};
    const Bytes second{0xF0, 0x43, 0x10, 0x4C, 0xF7};
    service.Emit("Synth", first);
    service.Emit("Keys", Bytes{0x90, 1, 2});
    service.Emit("Synth", Bytes{0xB0, 3, 4});
    service.Emit("Keys", second);
    dispatcher.RunAll();
    EXPECT_EQ(sink.events, (std::vector<std::string>{"sysex 4", "note 1 2", "cc 3 4", "sysex 5"}));
    EXPECT_EQ(sink.sysex, (std::vector<Bytes>{first, second}));
}

TEST_F(MidiInputTest, LargeSysexTravelsWholeThroughQueueAndInput)
{
    CMidiOutPorts outNames(service);
    CMidiInPorts inNames(service);
    CMidiOutPort loopOut(service, dispatcher);
    // A separate queue on the loop port, so the fixture's own output plays no part in the
    // transfer.
    CSendQueue loopQueue(loopOut, dispatcher);
    CMidiInPort loopIn(service, dispatcher);
    loopOut.SetName("Loop", outNames);
    loopIn.SetName("Loop", inNames);
    ASSERT_TRUE(loopOut.Open());
    ASSERT_TRUE(loopIn.Open(sink));
    ASSERT_TRUE(loopIn.Start());

    Bytes big(20000);
    for (std::size_t i = 0; i < big.size(); ++i) {
        // Values stay below 128, so no status byte occurs inside the message; the first and last
        // byte are then overwritten with the frame.
        big[i] = static_cast<std::uint8_t>(i % 128);
    }
    big.front() = 0xF0;
    big.back() = 0xF7;
    loopQueue.Send(big, 0);
    // The message reaches the input only once the queue has sent it, so running the dispatcher
    // earlier could find nothing to deliver.
    ASSERT_TRUE(loopQueue.WaitIdle(kGenerous));
    dispatcher.RunAll();
    ASSERT_EQ(sink.sysex.size(), 1u);
    EXPECT_EQ(sink.sysex[0], big);
}

TEST_F(MidiInputTest, NothingArrivesBeforeStartOrAfterClose)
{
    CMidiInPorts inNames(service);
    CMidiInPort loopIn(service, dispatcher);
    loopIn.SetName("Loop", inNames);
    ASSERT_TRUE(loopIn.Open(sink));
    // An open port that has not been started does not receive, and the emit reports this by
    // returning false.
    EXPECT_FALSE(service.Emit("Loop", Bytes{0x90, 1, 1}));
    ASSERT_TRUE(loopIn.Start());
    EXPECT_TRUE(service.Emit("Loop", Bytes{0x90, 2, 2}));
    // Closed before the dispatcher runs: the second message was already accepted and is still
    // delivered below, while the third is refused.
    loopIn.Close();
    EXPECT_FALSE(loopIn.IsOpen());
    EXPECT_FALSE(service.Emit("Loop", Bytes{0x90, 3, 3}));
    dispatcher.RunAll();
    EXPECT_EQ(sink.events, std::vector<std::string>{"note 2 2"});

    // The port can be opened again after a close.
    ASSERT_TRUE(loopIn.Open(sink));
    EXPECT_TRUE(loopIn.Start());
}

TEST_F(MidiInputTest, SecondOpenOfABusyInputFailsWithServiceText)
{
    CErrorBoxes errors;
    CMidiInPorts inNames(service);
    // The fixture's instrument input already holds "Synth", so this port can be named but not
    // opened.
    CMidiInPort second(service, dispatcher, errors.Callback());
    second.SetName("Synth", inNames);
    EXPECT_FALSE(second.Open(sink));
    // The error box comes through the dispatcher as well, so it is not there until this call.
    dispatcher.RunAll();
    ASSERT_EQ(errors.boxes.size(), 1u);
    EXPECT_EQ(errors.boxes[0].caption, "Midi In Error");
    // Looks for a part of the text, which leaves the rest of the service's wording free to change.
    EXPECT_NE(errors.boxes[0].text.find("already in use"), std::string::npos);
}

} // namespace

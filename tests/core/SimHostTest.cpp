/*
 * Sends MIDI requests to a virtual instrument through its port pair and checks the replies that
 * come back. The exchange tests take their expected replies from a separate model given the same
 * requests, so they judge delivery rather than the contents of a reply. Synchronous delivery lets
 * a test read the arrivals as soon as a send returns; with timed delivery it must first wait for
 * the host to go idle. The input has to be open before sending, otherwise the replies are counted
 * as lost.
 */
#include "CaseName.h"
#include "midi/CMidiServiceSet.h"
#include "sim/CVirtualMotifESService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

Bytes IdentityRequest()
{
    return {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
}

Bytes ParameterRequest(std::uint32_t address, int device = 0)
{
    // The address goes out as three bytes, the lower two masked to 7 bits: 0x31000E becomes 31 00
    // 0E. The top byte is not masked, so addresses should stay below 0x800000. The device number
    // is added to 30 hex, so device 3 gives 33.
    return {0xF0,
            0x43,
            static_cast<std::uint8_t>(0x30 + device),
            0x7F,
            0x00,
            static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 8 & 0x7F),
            static_cast<std::uint8_t>(address & 0x7F),
            0xF7};
}

Bytes ParameterChange(std::uint32_t address, const Bytes &data)
{
    // Built for device 0, with the data between the address and the closing F7: 0x31000E with 55
    // hex ends in 31 00 0E 55 F7.
    Bytes m{0xF0,
            0x43,
            0x10,
            0x7F,
            0x00,
            static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 8 & 0x7F),
            static_cast<std::uint8_t>(address & 0x7F)};
    for (std::uint8_t byte : data) {
        m.push_back(byte);
    }
    m.push_back(0xF7);
    return m;
}

Bytes DumpRequest(std::uint32_t location)
{
    // A location of 0x4F00 is sent as 4F 00. Only the low byte is masked, so locations should stay
    // below 0x8000.
    return {0xF0,
            0x43,
            0x20,
            0x7F,
            0x00,
            0x0E,
            static_cast<std::uint8_t>(location >> 8),
            static_cast<std::uint8_t>(location & 0x7F),
            0xF7};
}

/// What arrived on the virtual instrument's input port, with the arrival times; thread-safe.
class CArrivals
{
  public:
    void Add(std::span<const std::uint8_t> message)
    {
        std::lock_guard lock(m_mutex);
        // Message and time are stored under one lock, so index i in both lists belongs to the same
        // arrival. The bytes are copied because the span is only a view.
        m_messages.emplace_back(message.begin(), message.end());
        m_times.push_back(Clock::now());
        m_changed.notify_all();
    }
    bool WaitFor(std::size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_messages.size() >= count; });
    }
    std::vector<Bytes> Messages()
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    std::vector<Clock::time_point> Times()
    {
        std::lock_guard lock(m_mutex);
        return m_times;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Bytes> m_messages;
    std::vector<Clock::time_point> m_times;
};

/// The program's side of the virtual instrument's port pair, opened by name as the editor does.
class SimHostFixture
{
  public:
    // The input is started before the constructor ends, so a test cannot send ahead of it. The
    // checks are non-fatal, hence the null test before Start.
    explicit SimHostFixture(const SimOptions &options, SimDelivery delivery)
        : virtualInstrument(options, delivery)
    {
        IMidiService &service = virtualInstrument.Service();
        MidiResult result;
        in = service.OpenIn(
            kVirtualMotifESPortName,
            [this](std::span<const std::uint8_t> message) { arrivals.Add(message); }, result);
        EXPECT_TRUE(result.Ok()) << result.errorText;
        if (in != nullptr) {
            EXPECT_TRUE(in->Start().Ok());
        }
        out = service.OpenOut(kVirtualMotifESPortName, result);
        EXPECT_TRUE(result.Ok()) << result.errorText;
    }
    ~SimHostFixture()
    {
        // Both connections close while the instrument and the arrivals still exist, as the input's
        // callback writes to the arrivals.
        out.reset();
        in.reset();
    }
    // A fatal failure here leaves only this helper; the calling test goes on.
    void Send(const Bytes &message) { ASSERT_TRUE(out->SendLong(message).Ok()); }

    CVirtualMotifESService virtualInstrument;
    CArrivals arrivals;
    std::unique_ptr<IMidiInConnection> in;
    std::unique_ptr<IMidiOutConnection> out;
};

struct ExchangeCase
{
    std::string name;
    std::vector<Bytes> requests;
    std::size_t expectedReplies; // as a check that the case exercises what it claims
};

// Found by the test framework when it prints a parameter; without it a failing case would show as
// raw bytes.
void PrintTo(const ExchangeCase &c, std::ostream *out)
{
    *out << c.name;
}

std::vector<ExchangeCase> ExchangeCases()
{
    // The counts add up across a case: a parameter change gets no reply, so change plus request
    // gives 1, and the dump's 21 plus the identity reply give 22.
    return {
        {"IdentityRequest", {IdentityRequest()}, 1},
        {"ParameterRequestOfThePerformanceName", {ParameterRequest(0x300000)}, 1},
        {"ChangeThenRequestGivesTheNewValue",
         {ParameterChange(0x310000 + 0x0E, {0x55}), ParameterRequest(0x310000 + 0x0E)},
         1},
        {"PerformanceDumpHeaderBlocksFooter", {DumpRequest(0x4F00)}, 21},
        {"TwoRequestsBackToBack", {DumpRequest(0x4F00), IdentityRequest()}, 22},
        {"OtherDeviceNumberIsIgnored", {ParameterRequest(0x300000, 3)}, 0},
        {"UnknownAddressIsIgnored", {ParameterRequest(0x7F0000)}, 0},
    };
}

/// The replies a model of its own gives to the same requests, in order.
std::vector<SimReply> ReferenceReplies(const SimOptions &options,
                                       const std::vector<Bytes> &requests)
{
    // One model takes all the requests, so a change affects the requests after it, as in the
    // instrument under test.
    CVirtualMotifES model(options);
    std::vector<SimReply> all;
    for (const Bytes &request : requests) {
        for (SimReply &reply : model.Receive(request)) {
            all.push_back(std::move(reply));
        }
    }
    return all;
}

std::vector<Bytes> BytesOf(const std::vector<SimReply> &replies)
{
    std::vector<Bytes> out;
    for (const SimReply &reply : replies) {
        out.push_back(reply.bytes);
    }
    return out;
}

class SimHostExchange : public ::testing::TestWithParam<ExchangeCase>
{};

// Synchronous delivery: every reply is on the input before the send returns, in the model's order.
TEST_P(SimHostExchange, SynchronousRepliesArriveBeforeTheSendReturns)
{
    const ExchangeCase &c = GetParam();
    const SimOptions options;
    const auto expected = BytesOf(ReferenceReplies(options, c.requests));
    // Checked first, since an unexpectedly silent model would otherwise match a silent host.
    ASSERT_EQ(expected.size(), c.expectedReplies);

    SimHostFixture fixture(options, SimDelivery::Synchronous);
    for (const Bytes &request : c.requests) {
        fixture.Send(request);
    }
    EXPECT_EQ(fixture.arrivals.Messages(), expected);
    EXPECT_EQ(fixture.virtualInstrument.Host().GetStatistics().delivered, expected.size());
}

// Timed delivery in every timing: the same replies in the same order, none before its delay.
TEST_P(SimHostExchange, TimedRepliesKeepTheirOrderAndDelays)
{
    const ExchangeCase &c = GetParam();
    for (SimTiming timing : {SimTiming::Instant, SimTiming::Usb, SimTiming::Din}) {
        SCOPED_TRACE(static_cast<int>(timing));
        SimOptions options;
        options.timing = timing;
        const auto reference = ReferenceReplies(options, c.requests);

        SimHostFixture fixture(options, SimDelivery::Timed);
        // Taken before the first send, so each measured time is at least the time since the
        // reply's own request. Only this lower bound is checked, so a slow machine does not fail
        // the test.
        const Clock::time_point sent = Clock::now();
        for (const Bytes &request : c.requests) {
            fixture.Send(request);
        }
        ASSERT_TRUE(fixture.virtualInstrument.Host().WaitIdle(std::chrono::seconds(20)));
        const auto messages = fixture.arrivals.Messages();
        const auto times = fixture.arrivals.Times();
        // Fatal on a mismatch, because the loop below indexes the times by the reference's length.
        ASSERT_EQ(messages, BytesOf(reference));
        for (std::size_t i = 0; i < reference.size(); ++i) {
            EXPECT_GE(times[i] - sent, std::chrono::microseconds(reference[i].delayMicros))
                << "reply " << i << " came before its delay";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, SimHostExchange, ::testing::ValuesIn(ExchangeCases()),
                         CaseName());

TEST(SimHost, PortPairIsListedInBothDirectionsAndThroughAServiceSet)
{
    CVirtualMotifESService virtualInstrument;
    CInProcessMidiService system;
    system.AddPortPair("Synth", nullptr);
    CMidiServiceSet set;
    set.Add(system);
    set.Add(virtualInstrument.Service());
    for (MidiDirection direction : {MidiDirection::In, MidiDirection::Out}) {
        EXPECT_EQ(virtualInstrument.Service().GetPortNames(direction),
                  std::vector<std::string>{"Caldera Virtual Motif ES"});
        EXPECT_EQ(set.GetPortNames(direction),
                  (std::vector<std::string>{"Synth", "Caldera Virtual Motif ES"}));
    }
    MidiResult result;
    auto out = set.OpenOut("Caldera Virtual Motif ES", result);
    ASSERT_NE(out, nullptr) << result.errorText;
    // Declared before the input, so it outlives the connection whose callback fills it.
    CArrivals arrivals;
    auto in = set.OpenIn(
        "Caldera Virtual Motif ES", [&](std::span<const std::uint8_t> m) { arrivals.Add(m); },
        result);
    ASSERT_NE(in, nullptr) << result.errorText;
    ASSERT_TRUE(in->Start().Ok());
    ASSERT_TRUE(out->SendLong(IdentityRequest()).Ok());
    // Synchronous delivery was not asked for here, so the reply is awaited.
    ASSERT_TRUE(arrivals.WaitFor(1, std::chrono::seconds(10)));
    EXPECT_EQ(arrivals.Messages().at(0).at(8), static_cast<std::uint8_t>(SimModel::ES7));
}

// A reply due while the input is slow must not let a later, shorter reply pass it.
TEST(SimHost, ShortReplyWaitsBehindALongDump)
{
    SimOptions options;
    options.timing = SimTiming::Din;
    SimHostFixture fixture(options, SimDelivery::Timed);
    fixture.Send(DumpRequest(0x4F00));
    fixture.Send(IdentityRequest());
    ASSERT_TRUE(fixture.virtualInstrument.Host().WaitIdle(std::chrono::seconds(20)));
    const auto messages = fixture.arrivals.Messages();
    // The 21 dump messages plus the identity reply. The short reply was requested last, so finding
    // it at the end shows that it did not overtake the dump.
    ASSERT_EQ(messages.size(), 22u);
    EXPECT_EQ(messages.back(), BytesOf(ReferenceReplies(options, {IdentityRequest()})).at(0));
}

TEST(SimHost, RepliesWithNoOpenInputAreLostAndCounted)
{
    CVirtualMotifESService virtualInstrument({}, SimDelivery::Synchronous);
    MidiResult result;
    auto out = virtualInstrument.Service().OpenOut(kVirtualMotifESPortName, result);
    ASSERT_NE(out, nullptr);
    // The send still succeeds: replies with no input to take them are counted as lost, not
    // reported to the sender.
    ASSERT_TRUE(out->SendLong(DumpRequest(0x4F00)).Ok());
    const SimHostStatistics statistics = virtualInstrument.Host().GetStatistics();
    EXPECT_EQ(statistics.delivered, 0u);
    EXPECT_EQ(statistics.lost, 21u);
}

TEST(SimHost, StopLosesPendingRepliesAndLaterOnes)
{
    SimOptions options;
    options.faults.extraDelayMicros = 60'000'000; // a minute: still pending when stopped
    SimHostFixture fixture(options, SimDelivery::Timed);
    fixture.Send(IdentityRequest());
    CSimHost &host = fixture.virtualInstrument.Host();
    host.Stop();
    fixture.Send(IdentityRequest());
    // One second is far less than the minute of delay, so going idle in time shows that the
    // pending reply was discarded. It and the reply to the request sent after Stop make the two
    // lost.
    EXPECT_TRUE(host.WaitIdle(std::chrono::seconds(1)));
    EXPECT_TRUE(fixture.arrivals.Messages().empty());
    EXPECT_EQ(host.GetStatistics().lost, 2u);
}

TEST(SimHost, LogsOneLinePerAnsweredRequestOnly)
{
    std::vector<std::string> lines;
    SimHostFixture fixture({}, SimDelivery::Synchronous);
    CSimHost &host = fixture.virtualInstrument.Host();
    // Four messages follow, but only two get answers and so log lines; the wording also switches
    // from "1 reply" to "21 replies".
    host.SetRequestLog([&](const std::string &line) { lines.push_back(line); });
    fixture.Send(IdentityRequest());
    fixture.Send(ParameterChange(0x310000 + 0x0E, {0x55})); // no answer
    fixture.Send(ParameterRequest(0x7F0000));               // unknown: no answer
    fixture.Send(DumpRequest(0x4F00));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"identity request: 1 reply",
                                        "bulk dump request 0E 4F 00 (device 0): 21 replies"}));
}

// A far end that answers a reply by sending again (as a program reacting on its input thread)
// runs into no lock of the host.
TEST(SimHost, SinkMaySendToTheHostAgain)
{
    SimHostFixture fixture({}, SimDelivery::Synchronous);
    CVirtualMotifESService &virtualInstrument = fixture.virtualInstrument;
    MidiResult result;
    // The fixture's own input is closed first, so the replies go to the callback opened below.
    fixture.in.reset();
    std::vector<Bytes> received;
    fixture.in = virtualInstrument.Service().OpenIn(
        kVirtualMotifESPortName,
        [&](std::span<const std::uint8_t> message) {
            received.emplace_back(message.begin(), message.end());
            // Only the first reply triggers another request; without this check each reply would
            // cause the next, nested inside the send without end.
            if (received.size() == 1) {
                ASSERT_TRUE(fixture.out->SendLong(ParameterRequest(0x300000)).Ok());
            }
        },
        result);
    ASSERT_NE(fixture.in, nullptr);
    ASSERT_TRUE(fixture.in->Start().Ok());
    fixture.Send(IdentityRequest());
    // Both are in already, because the inner send delivered its reply before the outer one
    // returned.
    EXPECT_EQ(received.size(), 2u);
}

TEST(SimHost, AccessSeesWhatTheProgramChanged)
{
    SimHostFixture fixture({}, SimDelivery::Synchronous);
    fixture.Send(ParameterChange(0x310000 + 0x0E, {0x55}));
    std::optional<SimBytes> value;
    // The callback has run by the time Access returns, as the value is read right after. It starts
    // empty, so a callback that did not run would fail the comparison.
    fixture.virtualInstrument.Host().Access(
        [&](CVirtualMotifES &model) { value = model.ReadParameter(0x310000 + 0x0E, 1); });
    EXPECT_EQ(value, SimBytes{0x55});
}

} // namespace

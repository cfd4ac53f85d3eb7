/*
 * Runs the device object against a stand-alone instrument that is a second JACK client in the same
 * process. The test opens the instrument first, points the device's settings at its ports, waits
 * for the connection, then sends 50 bulk blocks as one run. Traffic reaches the instrument through
 * a callback that stores it under a mutex, while the device's side advances as the test pumps Qt
 * events. Order, contents and timing are judged from the stored arrivals at the end.
 */
#include "TestHelpers.h"
#include "device/CMotifES.h"
#include "device/IMidiAppWnd.h"
#include "device/MemorySettingsStore.h"
#include "midi/HexText.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/CRtMidiService.h"
#include "templates/MemoryResources.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Decides whether a missing server fails the test or skips it. Only the exact value "1" counts;
// unset, empty or "true" all lead to a skip.
bool JackRequired()
{
    const char *value = std::getenv("REQUIRE_JACK");
    return value != nullptr && std::string(value) == "1";
}

class CStatusWindow final : public IMidiAppWnd
{
  public:
    void OnReceive(const CMidiBuffer &) override {}
    void SetStatusText(const std::string &text, int part) override
    {
        // Texts for other parts are dropped, so the last entry is the newest text of part 0, which
        // the test compares with the connection message.
        if (part == 0) {
            statusTexts.push_back(text);
        }
    }
    std::vector<std::string> statusTexts;
};

/// A second MIDI program on JACK that plays a Motif ES7: it answers identity requests and records
/// every other message with the time it arrived.
class CJackInstrument
{
  public:
    struct Arrival
    {
        Bytes bytes;
        Clock::time_point time;
    };

    explicit CJackInstrument(const std::string &clientName) : m_service(clientName) {}

    /// Opens the instrument's ports; false (with the reason) when no JACK server answers.
    bool Open(std::string &error)
    {
        MidiResult result;
        m_in = m_service.OpenVirtualIn(
            CRtMidiService::Backend::Jack, "in",
            [this](std::span<const std::uint8_t> message) { OnMessage(message); }, result);
        if (m_in == nullptr) {
            error = result.errorText;
            return false;
        }
        m_out = m_service.OpenVirtualOut(CRtMidiService::Backend::Jack, "out", result);
        // The input starts only once m_out is set, because OnMessage sends its reply through m_out
        // without a null check.
        if (m_out == nullptr || !m_in->Start().Ok()) {
            error = result.errorText;
            return false;
        }
        return true;
    }

    std::vector<Arrival> Arrivals()
    {
        // The copy is made under the lock, so the caller can walk it while the callback goes on
        // appending to the original.
        std::lock_guard lock(m_mutex);
        return m_arrivals;
    }
    int IdentityRequests()
    {
        std::lock_guard lock(m_mutex);
        return m_identityRequests;
    }

  private:
    void OnMessage(std::span<const std::uint8_t> message)
    {
        // F0 7E dd 06 01 F7: identity request to device number dd.
        if (message.size() == 6 && message[1] == 0x7E && message[3] == 0x06 && message[4] == 0x01) {
            {
                // The inner block frees the mutex before the reply is sent, so no send happens
                // while Arrivals() or IdentityRequests() is kept waiting.
                std::lock_guard lock(m_mutex);
                ++m_identityRequests;
            }
            // The sub-ID 06 02 marks the reply to a 06 01 request. Returning afterwards keeps
            // identity traffic out of m_arrivals, which therefore holds bulk blocks alone when the
            // test counts to 50.
            m_out->SendLong(ParseHexText("F0 7E 00 06 02 43 00 41 6A 05 00 00 00 7F F7"));
            return;
        }
        std::lock_guard lock(m_mutex);
        m_arrivals.push_back({Bytes(message.begin(), message.end()), Clock::now()});
    }

    // Declared first and so destroyed last: both connections opened from it are gone before it is.
    CRtMidiService m_service;
    std::unique_ptr<IMidiOutConnection> m_out;
    std::unique_ptr<IMidiInConnection> m_in; // closed first: its callback uses m_out
    std::mutex m_mutex;
    std::vector<Arrival> m_arrivals;
    int m_identityRequests = 0;
};

// The device over the system's MIDI service and the Qt UI thread, talking to a second JACK client.
TEST(MotifESJack, ConnectsToAnEs7AndSendsARunOfBulkBlocksInOrderAndPaced)
{
    const std::string instrumentClient = "caldera-es7-" + std::to_string(getpid());
    CJackInstrument instrument(instrumentClient);
    std::string error;
    if (!instrument.Open(error)) {
        if (JackRequired()) {
            FAIL() << "REQUIRE_JACK=1 but no JACK server answers: " << error;
        }
        GTEST_SKIP() << "no JACK server runs: " << error;
    }

    CRtMidiService service("caldera-editor-" + std::to_string(getpid()));
    CQtUiDispatcher dispatcher;
    CMemorySettingsStore settings;
    // The directions cross over: the device's output is the instrument's "in" port and its input
    // the instrument's "out". These names must match the client and port names given to
    // CJackInstrument, and they are written before Open() is called.
    settings.WriteString("", "MidiOut", "JACK: " + instrumentClient + " In:in");
    settings.WriteString("", "MidiIn", "JACK: " + instrumentClient + " Out:out");
    // The interval in milliseconds on which the two timing checks at the end are based.
    settings.WriteInt("", "Delay", 10);
    CMemoryResources resources;
    std::vector<MidiErrorBox> boxes;
    CStatusWindow window;
    CMotifES device(service, dispatcher, settings, resources, "",
                    [&](const MidiErrorBox &box) { boxes.push_back(box); });
    device.SetAppWnd(&window);

    ASSERT_TRUE(device.Open()) << "output index " << device.GetMidiOut().GetDeviceIndex()
                               << ", input index " << device.GetMidiIn().GetDeviceIndex();
    // State 3 is reached through work handed to the Qt thread, so the wait has to process events;
    // blocking this thread would hold that work up.
    ASSERT_TRUE(ProcessEventsUntil([&] { return device.GetConnectionState() == 3; }, 15000))
        << "identity requests seen by the instrument: " << instrument.IdentityRequests();
    EXPECT_EQ(window.statusTexts.back(), "Motif ES7 connected");
    EXPECT_EQ(device.GetDeviceName(), "Motif ES7");

    // 50 bulk blocks of 64 data bytes, each with its own address and contents.
    std::string run;
    std::vector<std::string> expected;
    for (int i = 0; i < 50; ++i) {
        Bytes data(64);
        for (std::size_t j = 0; j < data.size(); ++j) {
            // The remainder keeps each value within 0 to 127, as data bytes inside a SysEx message
            // must be. Block 49 ends with (147 + 63) % 128 = 82.
            data[j] = static_cast<std::uint8_t>((i * 3 + static_cast<int>(j)) % 128);
        }
        // The shift steps the middle address byte, so block 0 goes to 31 00 00 and block 49 to 31
        // 31 00. A swapped or repeated block would thus show up in the comparison.
        expected.push_back(device.BuildBulkBlock(0x310000 + (i << 8), HexText(data) + " "));
        run += expected.back() + " ";
    }
    bool done = false;
    Clock::time_point doneAt;
    // Taken before the run is queued, so the measured spans include every interval.
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(device.SendHexList(run,
                                 [&](bool sent) {
                                     EXPECT_TRUE(sent);
                                     done = true;
                                     doneAt = Clock::now();
                                 }),
              50);
    // Both conditions are needed: done speaks for the sender, while the last block may still be on
    // its way to the other client.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return done && instrument.Arrivals().size() >= expected.size(); }, 30000))
        << "arrived: " << instrument.Arrivals().size();

    const auto arrivals = instrument.Arrivals();
    // A wrong count ends the test here, before the loop indexes arrivals by the expected
    // positions.
    ASSERT_EQ(arrivals.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(HexText(arrivals[i].bytes), expected[i]) << "block " << i;
    }
    // Each message is followed by the interval, so the last one cannot leave before 49 intervals
    // have passed, and the run is done only after the 50th.
    EXPECT_GE(arrivals.back().time - start, std::chrono::milliseconds(49 * 10));
    EXPECT_GE(doneAt - start, std::chrono::milliseconds(50 * 10));
    EXPECT_TRUE(boxes.empty());
    device.ClosePorts();
}

} // namespace

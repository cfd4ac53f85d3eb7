/*
 * Exercises the RtMidi service on whatever MIDI systems the machine has: listing ports, refusing
 * unknown names, and a two-way exchange over JACK. In the exchange, bytes leave through the send
 * queue and output port to the peer's callback, and the peer's own messages come back through the
 * input port to a sink. The test has to keep running the Qt event loop for that return path.
 * Without a JACK server the exchange is skipped, or fails when REQUIRE_JACK is 1.
 */
#include "midi/CMidiInPort.h"
#include "midi/CMidiOutPort.h"
#include "midi/CMidiPorts.h"
#include "midi/CSendQueue.h"
#include "midi/IMidiInputSink.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/CRtMidiService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <set>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

bool JackRequired()
{
    const char *value = std::getenv("REQUIRE_JACK");
    return value != nullptr && std::string(value) == "1";
}

// Searching backwards from position 0 can match only at index 0, so "ALSA: x" passes for "ALSA: "
// while "my ALSA: x" does not.
bool StartsWith(const std::string &text, const std::string &prefix)
{
    return text.rfind(prefix, 0) == 0;
}

TEST(RtMidiService, ListsEveryBackendThatWorksWithStableUniqueNames)
{
    CRtMidiService service("caldera-list-" + std::to_string(getpid()));
    for (MidiDirection direction : {MidiDirection::In, MidiDirection::Out}) {
        const auto names = service.GetPortNames(direction);
        // The set drops duplicates, so equal sizes prove that no name is listed twice. Ports are
        // opened by name, and a repeated name would be ambiguous.
        std::set<std::string> unique(names.begin(), names.end());
        EXPECT_EQ(unique.size(), names.size());
        bool anyAlsa = false;
        for (const auto &name : names) {
            EXPECT_TRUE(StartsWith(name, "ALSA: ") || StartsWith(name, "JACK: ")) << name;
            anyAlsa = anyAlsa || StartsWith(name, "ALSA: ");
        }
        if (access("/dev/snd/seq", F_OK) != 0) {
            // No ALSA sequencer on this machine: listing works and says why ALSA is missing.
            EXPECT_FALSE(anyAlsa);
            bool explained = false;
            for (const auto &problem : service.GetProblems()) {
                explained = explained || problem.find("ALSA") != std::string::npos;
            }
            EXPECT_TRUE(explained);
        }
        EXPECT_EQ(service.GetPortNames(direction), names) << "listing again gives the same names";
    }
}

TEST(RtMidiService, OpeningAnUnknownPortFailsWithAText)
{
    CRtMidiService service("caldera-open-" + std::to_string(getpid()));
    MidiResult result;
    // The prefix is a known one here but the client does not exist; the second call has no backend
    // prefix at all.
    EXPECT_EQ(service.OpenOut("JACK: nobody:nothing", result), nullptr);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(service.OpenIn(
                  "no prefix", [](std::span<const std::uint8_t>) {}, result),
              nullptr);
    EXPECT_FALSE(result.Ok());
}

// Keeps only the number of a short message, so B0 07 63 is stored as 7. The vectors have no lock:
// the sink must be called on the thread that reads them.
class CollectingSink final : public IMidiInputSink
{
  public:
    void OnInputShort(const MidiShortEvent &event) override { shorts.push_back(event.number); }
    void OnInputSysex(std::span<const std::uint8_t> message) override
    {
        sysex.emplace_back(message.begin(), message.end());
    }
    std::vector<int> shorts;
    std::vector<Bytes> sysex;
};

// Byte i is (i * 7 + seed) % 128, so data bytes stay below 0x80 as sysex requires; seed 3 gives
// 10, 17, 24 from index 1. The pattern repeats only after 128 bytes, which makes shifted data
// visible. The size must be at least 2 to hold both frame bytes.
Bytes TestSysex(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 7 + seed) % 128);
    }
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

// Two services in one process, as two MIDI programs: "peer" offers virtual JACK ports, "editor"
// finds them by name and talks to them through the program's own ports, queue and dispatcher.
TEST(RtMidiService, TwoServicesExchangeSysexOverJack)
{
    const std::string peerClient = "caldera-peer-" + std::to_string(getpid());
    CRtMidiService peer(peerClient);
    MidiResult result;
    std::mutex receivedMutex;
    std::vector<Bytes> receivedByPeer;
    auto peerIn = peer.OpenVirtualIn(
        CRtMidiService::Backend::Jack, "from-editor",
        [&](std::span<const std::uint8_t> message) {
            // The callback may run on a MIDI thread while the test reads the vector. The bytes are
            // copied because the span does not own them.
            std::lock_guard lock(receivedMutex);
            receivedByPeer.emplace_back(message.begin(), message.end());
        },
        result);
    if (peerIn == nullptr) {
        if (JackRequired()) {
            FAIL() << "REQUIRE_JACK=1 but no JACK server answers: " << result.errorText;
        }
        GTEST_SKIP() << "no JACK server runs: " << result.errorText;
    }
    ASSERT_TRUE(peerIn->Start().Ok());
    auto peerOut = peer.OpenVirtualOut(CRtMidiService::Backend::Jack, "to-editor", result);
    ASSERT_NE(peerOut, nullptr) << result.errorText;

    CRtMidiService editor("caldera-editor-" + std::to_string(getpid()));
    CQtUiDispatcher dispatcher;
    std::vector<MidiErrorBox> boxes;
    auto onError = [&](const MidiErrorBox &box) { boxes.push_back(box); };
    CMidiInPorts inNames(editor);
    CMidiOutPorts outNames(editor);
    CollectingSink sink;
    CMidiOutPort out(editor, dispatcher, onError);
    CMidiInPort in(editor, dispatcher, onError);
    // The directions cross: the editor's output opens the peer's " In" client, and its input the
    // peer's " Out" client.
    out.SetName("JACK: " + peerClient + " In:from-editor", outNames);
    in.SetName("JACK: " + peerClient + " Out:to-editor", inNames);
    ASSERT_TRUE(out.Open()) << "output ports: " << outNames.GetSize();
    ASSERT_TRUE(in.Open(sink)) << "input index " << in.GetDeviceIndex() << " of "
                               << inNames.GetSize()
                               << (inNames.GetSize() ? ", first " + inNames.GetAt(0) : "");
    ASSERT_TRUE(in.Start());
    CSendQueue queue(out, dispatcher);

    const Bytes toPeer = TestSysex(2000, 3);
    const Bytes toEditor = TestSysex(1500, 9);
    queue.Send(toPeer, 10);
    // Queued behind the long sysex, so the comparison below also proves that the queue keeps the
    // order.
    queue.Send({0xB0, 7, 100}, 0);
    ASSERT_TRUE(queue.WaitIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(peerOut->SendLong(toEditor).Ok());
    EXPECT_TRUE(peerOut->SendShort(Bytes{0xB0, 7, 99}).Ok());

    QDeadlineTimer deadline(10000);
    // The lock is taken after events have run and released at the end of each pass, so the peer's
    // callback is not held up meanwhile. On expiry the loop just ends, and the comparisons below
    // report what is missing.
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::lock_guard lock(receivedMutex);
        if ((receivedByPeer.size() >= 2 && sink.sysex.size() >= 1 && sink.shorts.size() >= 1) ||
            deadline.hasExpired()) {
            break;
        }
    }
    {
        std::lock_guard lock(receivedMutex);
        EXPECT_EQ(receivedByPeer, (std::vector<Bytes>{toPeer, Bytes{0xB0, 7, 100}}));
    }
    EXPECT_EQ(sink.sysex, std::vector<Bytes>{toEditor});
    EXPECT_EQ(sink.shorts, std::vector<int>{7});
    EXPECT_TRUE(boxes.empty());

    // RtMidi's JACK output would drop this silently; the program reports it instead.
    EXPECT_EQ(out.SendLong(TestSysex(CRtMidiService::kJackMaxMessage + 1, 1)), 0u);
    // Runs pending events first, so that a box handed over through the dispatcher is counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "MIDI Out Error");
}

} // namespace

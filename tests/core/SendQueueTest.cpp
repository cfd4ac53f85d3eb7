/*
 * Checks a queue that sends MIDI messages from a worker thread, with a pause after each entry and
 * completion callbacks handed to the UI dispatcher. In the fixture, the port's far end and the
 * sleeper write into one timeline, so the order of sends and pauses is compared as text without
 * real waiting. Tests queue entries, wait for idle, then run the dispatcher by hand before reading
 * the recorded callbacks. Shutting the timeline's gate holds the worker inside a pause while a
 * test queues or clears entries behind it.
 */
#include "MidiTestSupport.h"
#include "midi/CInProcessMidiService.h"
#include "midi/CMidiOutPort.h"
#include "midi/CMidiPorts.h"
#include "midi/CSendQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

namespace {

constexpr auto kGenerous = std::chrono::seconds(10);

std::string Hex(std::span<const std::uint8_t> bytes)
{
    std::ostringstream text;
    text << std::hex << std::uppercase;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The int cast is needed because a uint8_t would print as a character; the zero is added
        // by hand, so 5 becomes "05".
        text << (i ? " " : "") << (bytes[i] < 16 ? "0" : "") << int(bytes[i]);
    }
    return text.str();
}

/// One timeline of what the worker did: "send <hex>" from the far end of the port and
/// "pause <ms>" from the sleeper. The sleeper can be held shut to keep the worker busy.
class CTimeline
{
  public:
    // Adds without notifying: a waiting WaitForLines is woken by Sleep, so its count should be one
    // that a pause line completes.
    void Add(std::string line)
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    void Sleep(std::chrono::milliseconds duration)
    {
        // Recorded before the lock is taken, because Add locks the same non-recursive mutex. The
        // call returns without sleeping unless the gate is shut.
        Add("pause " + std::to_string(duration.count()));
        std::unique_lock lock(m_mutex);
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_gateShut; });
    }
    void ShutGate()
    {
        std::lock_guard lock(m_mutex);
        m_gateShut = true;
    }
    void OpenGate()
    {
        {
            std::lock_guard lock(m_mutex);
            m_gateShut = false;
        }
        m_changed.notify_all();
    }
    /// Waits until the timeline has at least count lines.
    bool WaitForLines(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kGenerous, [&] { return m_lines.size() >= count; });
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    bool m_gateShut = false;
};

class SendQueueTest : public ::testing::Test
{
  protected:
    SendQueueTest()
    {
        synth.onMessage = [this](std::span<const std::uint8_t> message) {
            timeline.Add("send " + Hex(message));
        };
        service.AddPortPair("Synth", &synth);
        CMidiOutPorts names(service);
        out.SetName("Synth", names);
        EXPECT_TRUE(out.Open());
    }

    CSendQueue::DoneCallback Record(std::string name)
    {
        // The list needs no lock: the callbacks run inside dispatcher.RunAll on the test's thread,
        // not on the worker.
        return [this, name](bool sent) { done.push_back(name + (sent ? " sent" : " failed")); };
    }

    CInProcessMidiService service;
    CRecordingEndpoint synth;
    CFakeUiDispatcher dispatcher;
    CErrorBoxes errors;
    CTimeline timeline;
    std::vector<std::string> done;
    CMidiOutPort out{service, dispatcher, errors.Callback()};
    // Declared last so that it is destroyed first, while the port and the timeline its worker uses
    // still exist.
    CSendQueue queue{out, dispatcher, [this](std::chrono::milliseconds ms) { timeline.Sleep(ms); }};
};

TEST_F(SendQueueTest, SendsInOrderWithThePauseAfterEachEntry)
{
    queue.Send({0xF0, 0x43, 0x10, 0xF7}, 10);
    queue.Wait(250);
    // A zero pause, given or by default, leaves no pause line, and Wait is a pause with no send.
    queue.Send({0xB0, 0, 0x3F});
    queue.Send({0xC0, 5}, 0);
    queue.Send({0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}, 300);
    ASSERT_TRUE(queue.WaitIdle(kGenerous));
    EXPECT_EQ(timeline.Lines(), (std::vector<std::string>{
                                    "send F0 43 10 F7",
                                    "pause 10",
                                    "pause 250",
                                    "send B0 00 3F",
                                    "send C0 05",
                                    "send F0 7E 00 06 01 F7",
                                    "pause 300",
                                }));
}

TEST_F(SendQueueTest, CompletionIsReportedOnTheUiThreadAfterThePause)
{
    const auto first = queue.Send({0xF0, 0x01, 0xF7}, 20, Record("first"));
    const auto wait = queue.Wait(2500, Record("wait"));
    EXPECT_LT(first, wait);
    ASSERT_TRUE(queue.WaitIdle(kGenerous));
    // WaitIdle covers the worker's part only: both entries are finished by now, yet their
    // callbacks still sit in the dispatcher.
    EXPECT_TRUE(done.empty()) << "callbacks run only when the UI thread takes them";
    EXPECT_GE(queue.GetLastFinished(), wait);
    dispatcher.RunAll();
    EXPECT_EQ(done, (std::vector<std::string>{"first sent", "wait sent"}));
}

TEST_F(SendQueueTest, FailedSendsReportFalseAndTheQueueGoesOn)
{
    service.SetSendError("Synth", "device removed");
    queue.Send({0xF0, 0x01, 0xF7}, 0, Record("long"));
    ASSERT_TRUE(queue.WaitIdle(kGenerous));
    // The port error is cleared so that the next failure comes from the closed port alone. That
    // one adds no error box, and the wait succeeds since it needs no port.
    service.SetSendError("Synth", "");
    out.Close();
    queue.Send({0x90, 1, 2}, 0, Record("closed"));
    queue.Wait(5, Record("wait"));
    ASSERT_TRUE(queue.WaitIdle(kGenerous));
    dispatcher.RunAll();
    EXPECT_EQ(done, (std::vector<std::string>{"long failed", "closed failed", "wait sent"}));
    ASSERT_EQ(errors.boxes.size(), 1u);
    EXPECT_EQ(errors.boxes[0].caption, "MIDI Out Error");
    EXPECT_EQ(errors.boxes[0].text, "device removed");
}

TEST_F(SendQueueTest, ClearDropsWhatHasNotStartedAndReportsIt)
{
    timeline.ShutGate();
    queue.Send({0xF0, 0x01, 0xF7}, 10, Record("running"));
    ASSERT_TRUE(timeline.WaitForLines(2)); // sent, and held in its pause
    queue.Send({0xF0, 0x02, 0xF7}, 10, Record("dropped"));
    const auto lastDropped = queue.Wait(100, Record("dropped wait"));
    EXPECT_FALSE(queue.IsIdle());
    EXPECT_FALSE(queue.WaitIdle(std::chrono::milliseconds(1)));

    // Clear leaves the running entry alone. The dropped entries report ahead of it, but the last
    // finished number reaches theirs only when the running entry ends.
    queue.Clear();
    EXPECT_LT(queue.GetLastFinished(), lastDropped) << "the running entry has not finished";
    timeline.OpenGate();
    ASSERT_TRUE(queue.WaitIdle(kGenerous));
    EXPECT_EQ(queue.GetLastFinished(), lastDropped);
    dispatcher.RunAll();
    EXPECT_EQ(done,
              (std::vector<std::string>{"dropped failed", "dropped wait failed", "running sent"}));
    EXPECT_EQ(timeline.Lines(), (std::vector<std::string>{"send F0 01 F7", "pause 10"}));

    queue.Send({0xF0, 0x03, 0xF7}, 0, Record("after"));
    ASSERT_TRUE(queue.WaitIdle(kGenerous));
    dispatcher.RunAll();
    EXPECT_EQ(done.back(), "after sent");
}

TEST_F(SendQueueTest, AFailedGroupMemberDropsTheRestOfItsGroupOnly)
{
    const auto run = queue.NewGroup();
    const auto other = queue.NewGroup();
    EXPECT_NE(run, other);
    timeline.ShutGate();
    queue.Send({0xF0, 0x01, 0xF7}, 10, Record("first"), run);
    ASSERT_TRUE(timeline.WaitForLines(2)); // sent, and held in its pause
    // Set while the first entry is held after its send, so that one succeeds and the later
    // attempts fail. "failing" then takes "rest" and "store to flash" down with it, while "after
    // failure" is in another group and fails on its own attempt.
    service.SetSendError("Synth", "message too long");
    queue.Send({0xF0, 0x02, 0xF7}, 10, Record("failing"), run);
    queue.Send({0xF0, 0x03, 0xF7}, 10, Record("after failure"), other);
    queue.Send({0xF0, 0x04, 0xF7}, 10, Record("rest"), run);
    queue.Wait(5, Record("unrelated wait"));
    queue.Send({0xF0, 0x05, 0xF7}, 10, Record("store to flash"), run);
    timeline.OpenGate();
    ASSERT_TRUE(queue.WaitIdle(kGenerous));
    // A group stays failed: a member queued after the queue has gone idle is dropped too.
    queue.Send({0xF0, 0x06, 0xF7}, 10, Record("queued after the failure"), run);
    ASSERT_TRUE(queue.WaitIdle(kGenerous));
    dispatcher.RunAll();
    EXPECT_EQ(done.back(), "queued after the failure failed");
    done.pop_back();
    EXPECT_EQ(done, (std::vector<std::string>{"first sent", "failing failed",
                                              "after failure failed", "rest failed",
                                              "unrelated wait sent", "store to flash failed"}));
    // The two failed sends still take their pauses of 10 after the first entry's, while the
    // dropped group members add none.
    EXPECT_EQ(timeline.Lines(), (std::vector<std::string>{"send F0 01 F7", "pause 10", "pause 10",
                                                          "pause 10", "pause 5"}));
}

TEST_F(SendQueueTest, QueuingFromManyThreadsKeepsEachThreadsOrder)
{
    constexpr int kPerThread = 200;
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t) {
        senders.emplace_back([this, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // The counter is split into two 7-bit bytes, as data inside a system exclusive
                // message must stay below 80 hex: 199 goes out as 1 and 71.
                queue.Send({0xF0, static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(i / 128),
                            static_cast<std::uint8_t>(i % 128), 0xF7});
            }
        });
    }
    for (auto &s : senders) {
        s.join();
    }
    ASSERT_TRUE(queue.WaitIdle(kGenerous));
    const auto messages = synth.Messages();
    ASSERT_EQ(messages.size(), 3u * kPerThread);
    int next[3] = {0, 0, 0};
    for (const auto &m : messages) {
        // Only the order within a thread is fixed; the threads may interleave, so each has its own
        // counter.
        EXPECT_EQ(m[2] * 128 + m[3], next[m[1]]++) << "thread " << int(m[1]);
    }
}

TEST(SendQueueLifetime, DestroyingCutsARealPauseShortAndDropsTheRest)
{
    CInProcessMidiService service;
    CRecordingEndpoint synth;
    service.AddPortPair("Synth", &synth);
    CFakeUiDispatcher dispatcher;
    CMidiOutPorts names(service);
    CMidiOutPort out(service, dispatcher);
    out.SetName("Synth", names);
    ASSERT_TRUE(out.Open());
    bool called = false;
    {
        // No sleeper is passed, so the pause is real. The inner block ends the queue's life while
        // the port, the dispatcher and the flag live on.
        CSendQueue queue(out, dispatcher);
        queue.Send({0xF0, 0x01, 0xF7}, 60 * 60 * 1000); // an hour: only destruction ends it
        queue.Send({0xF0, 0x02, 0xF7}, 0, [&](bool) { called = true; });
        // Waits until the first message is out, so destruction meets a worker that has begun the
        // hour-long entry.
        while (synth.Messages().empty()) {
            std::this_thread::yield();
        }
    }
    dispatcher.RunAll();
    // Entries dropped by destruction report nothing, not even false, unlike those dropped by
    // Clear.
    EXPECT_FALSE(called);
    EXPECT_EQ(synth.Messages().size(), 1u);
}

} // namespace

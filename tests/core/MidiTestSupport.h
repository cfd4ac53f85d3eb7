#pragma once

#include "midi/CMidiPort.h"
#include "midi/IMidiInputSink.h"
#include "midi/IUiDispatcher.h"
#include "midi/IVirtualEndpoint.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

/// Collects posted tasks; the test plays the UI thread by calling RunAll.
class CFakeUiDispatcher final : public IUiDispatcher
{
  public:
    void Post(std::function<void()> task) override
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    /// Runs the tasks posted so far and those they post, in order; returns how many ran.
    int RunAll()
    {
        int count = 0;
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock(m_mutex);
                if (m_tasks.empty()) {
                    return count;
                }
                task = std::move(m_tasks.front());
                m_tasks.erase(m_tasks.begin());
            }
            task();
            ++count;
        }
    }

  private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
};

/// Records what the input ports hand to the device, as text lines in arrival order.
class CRecordingSink final : public IMidiInputSink
{
  public:
    void OnInputShort(const MidiShortEvent &event) override
    {
        events.push_back((event.kind == MidiShortEvent::Kind::NoteOn ? "note " : "cc ") +
                         std::to_string(event.number) + " " + std::to_string(event.value));
    }
    void OnInputSysex(std::span<const std::uint8_t> message) override
    {
        sysex.emplace_back(message.begin(), message.end());
        events.push_back("sysex " + std::to_string(message.size()));
    }
    std::vector<std::string> events;
    std::vector<Bytes> sysex;
};

/// The far end of a port pair that records every message the program sent to it; thread-safe.
class CRecordingEndpoint final : public IVirtualEndpoint
{
  public:
    void OnMessageFromProgram(std::span<const std::uint8_t> message) override
    {
        std::lock_guard lock(m_mutex);
        m_messages.emplace_back(message.begin(), message.end());
        if (onMessage) {
            onMessage(message);
        }
    }
    std::vector<Bytes> Messages()
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    /// Optional hook, called on the sending thread after recording.
    std::function<void(std::span<const std::uint8_t>)> onMessage;

  private:
    std::mutex m_mutex;
    std::vector<Bytes> m_messages;
};

/// Collects the error boxes the ports report.
struct CErrorBoxes
{
    std::vector<MidiErrorBox> boxes;
    MidiErrorCallback Callback()
    {
        return [this](const MidiErrorBox &box) { boxes.push_back(box); };
    }
};

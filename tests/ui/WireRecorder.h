#pragma once

#include "midi/HexText.h"
#include "midi/IVirtualEndpoint.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

/// The far end of the recording port pair: notes every message the program sends, in order, as
/// hex text, then hands it to the virtual instrument, whose replies come back on the pair.
class CRecordingEndpoint final : public IVirtualEndpoint
{
  public:
    void SetNext(IVirtualEndpoint *next) { m_next = next; }

    void OnMessageFromProgram(std::span<const std::uint8_t> message) override
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_messages.push_back(HexText(message));
        }
        if (m_next != nullptr) {
            m_next->OnMessageFromProgram(message);
        }
    }

    std::size_t Count() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages.size();
    }

    std::vector<std::string> Take()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_messages, {});
    }

  private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_messages;
    IVirtualEndpoint *m_next = nullptr; // not owned
};

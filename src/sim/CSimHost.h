#pragma once

#include "midi/IVirtualEndpoint.h"
#include "sim/CVirtualMotifES.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

/// How a CSimHost hands the instrument's replies on.
enum class SimDelivery
{
    /// Every reply goes out on the thread that brought the message, in order, before
    /// OnMessageFromProgram returns; the delays of the timing are not waited for. Deterministic:
    /// for tests.
    Synchronous = 0,
    /// Replies go out on the host's own thread once their delay has passed. A reply never
    /// overtakes an earlier one, as on a cable.
    Timed = 1,
};

/// Takes one reply message to wherever the instrument's output leads (an in-process input port,
/// a system MIDI port). False when it could not be delivered; the reply is then lost.
using SimReplySink = std::function<bool(std::span<const std::uint8_t> message)>;

/// Called with one line for each received message that the instrument answered, such as
/// "identity request: 1 reply". Runs on the thread that brought the message.
using SimRequestLog = std::function<void(const std::string &line)>;

/// Counters of the host, for tests and logs.
struct SimHostStatistics
{
    std::uint32_t delivered = 0; ///< replies the sink took
    std::uint32_t lost = 0;      ///< replies the sink refused, or dropped by Stop
};

/// Plays a CVirtualMotifES on a MIDI connection: each message from the program goes to the
/// model, and its replies go to the sink, immediately or after their delay (see SimDelivery).
/// Thread-safe: messages may come from any thread. The sink and the log are called without any
/// lock of the host held, so they may send to the host again.
class CSimHost final : public IVirtualEndpoint
{
  public:
    CSimHost(const SimOptions &options, SimDelivery delivery, SimReplySink sink);
    /// Stops the delivery thread; replies not yet delivered are lost.
    ~CSimHost() override;
    CSimHost(const CSimHost &) = delete;
    CSimHost &operator=(const CSimHost &) = delete;

    void OnMessageFromProgram(std::span<const std::uint8_t> message) override;

    /// Sets the request log (empty = none). Set it before messages arrive.
    void SetRequestLog(SimRequestLog log);

    /// Runs `use` with the model while no message is being handled (to read or change its memory,
    /// faults, timing or mode). `use` must not send to the host.
    void Access(const std::function<void(CVirtualMotifES &model)> &use);

    /// Waits until every reply due so far has been delivered; false when that takes longer than
    /// `timeout`. At once true in synchronous delivery.
    bool WaitIdle(std::chrono::milliseconds timeout);

    /// Ends timed delivery for good: the thread stops and pending replies are lost (counted).
    /// Later replies are lost too. Called by the destructor; call it earlier when the sink
    /// refers to something that goes away before the host.
    void Stop();

    SimDelivery GetDelivery() const { return m_delivery; }
    SimHostStatistics GetStatistics() const;

  private:
    using Clock = std::chrono::steady_clock;

    void Run();
    void Deliver(std::span<const std::uint8_t> message);

    const SimDelivery m_delivery;
    const SimReplySink m_sink;
    SimRequestLog m_log;

    std::mutex m_modelMutex; // guards m_model
    CVirtualMotifES m_model;

    mutable std::mutex m_queueMutex; // guards everything below
    std::condition_variable m_queueChanged;
    // Replies with their due times; the times never decrease along the queue.
    std::deque<std::pair<Clock::time_point, std::vector<std::uint8_t>>> m_pending;
    bool m_delivering = false; // the thread is handing a reply to the sink
    bool m_stopped = false;
    SimHostStatistics m_statistics;
    std::thread m_thread; // last: started when everything else exists
};

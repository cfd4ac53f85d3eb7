/*
 * Passes each incoming message to the model under m_modelMutex, then hands the replies to the
 * sink, either on the calling thread or through m_pending, which Run empties on its own thread.
 * OnMessageFromProgram releases the model's mutex before it takes the queue's. Once Stop has set
 * m_stopped, replies to new messages are counted as lost instead of being delivered.
 */
#include "sim/CSimHost.h"

#include "sim/SimSysex.h"

#include <algorithm>

CSimHost::CSimHost(const SimOptions &options, SimDelivery delivery, SimReplySink sink)
    : m_delivery(delivery), m_sink(std::move(sink)), m_model(options)
{
    if (m_delivery == SimDelivery::Timed) {
        m_thread = std::thread([this] { Run(); });
    }
}

CSimHost::~CSimHost()
{
    Stop();
}

void CSimHost::SetRequestLog(SimRequestLog log)
{
    m_log = std::move(log);
}

void CSimHost::Access(const std::function<void(CVirtualMotifES &model)> &use)
{
    std::lock_guard lock(m_modelMutex);
    use(m_model);
}

SimHostStatistics CSimHost::GetStatistics() const
{
    std::lock_guard lock(m_queueMutex);
    return m_statistics;
}

void CSimHost::OnMessageFromProgram(std::span<const std::uint8_t> message)
{
    // Taken before waiting for the model's mutex, so that a reply's delay counts from the
    // message's arrival.
    const Clock::time_point received = Clock::now();
    std::vector<SimReply> replies;
    {
        std::lock_guard lock(m_modelMutex);
        replies = m_model.Receive(message);
    }
    if (m_log && !replies.empty()) {
        m_log(SimDescribeMessage(message) + ": " + std::to_string(replies.size()) +
              (replies.size() == 1 ? " reply" : " replies"));
    }
    if (m_delivery == SimDelivery::Synchronous) {
        bool stopped = false;
        {
            std::lock_guard lock(m_queueMutex);
            stopped = m_stopped;
        }
        for (const SimReply &reply : replies) {
            if (stopped) {
                std::lock_guard lock(m_queueMutex);
                ++m_statistics.lost;
            } else {
                Deliver(reply.bytes);
            }
        }
        return;
    }
    std::lock_guard lock(m_queueMutex);
    for (SimReply &reply : replies) {
        if (m_stopped) {
            ++m_statistics.lost;
            continue;
        }
        // A reply leaves no earlier than the one queued before it: the line is serial.
        Clock::time_point due = received + std::chrono::microseconds(reply.delayMicros);
        // If the last queued reply is due at 10 ms and this one at 4 ms, this one moves to 10 ms.
        // Comparing with the back is enough because the times never decrease.
        if (!m_pending.empty()) {
            due = std::max(due, m_pending.back().first);
        }
        m_pending.emplace_back(due, std::move(reply.bytes));
    }
    m_queueChanged.notify_all();
}

void CSimHost::Deliver(std::span<const std::uint8_t> message)
{
    const bool ok = m_sink && m_sink(message);
    std::lock_guard lock(m_queueMutex);
    ++(ok ? m_statistics.delivered : m_statistics.lost);
}

void CSimHost::Run()
{
    std::unique_lock lock(m_queueMutex);
    for (;;) {
        if (m_stopped) {
            return;
        }
        if (m_pending.empty()) {
            m_queueChanged.wait(lock);
            continue;
        }
        const Clock::time_point due = m_pending.front().first;
        if (Clock::now() < due) {
            // Returns at the due time, on a notification or spuriously; going round the loop
            // checks m_stopped and the front again in each case.
            m_queueChanged.wait_until(lock, due);
            continue;
        }
        std::vector<std::uint8_t> bytes = std::move(m_pending.front().second);
        m_pending.pop_front();
        // The queue may now be empty while this reply is still on its way; the flag keeps WaitIdle
        // from reporting idle before the sink has returned.
        m_delivering = true;
        lock.unlock();
        const bool ok = m_sink && m_sink(bytes);
        lock.lock();
        m_delivering = false;
        ++(ok ? m_statistics.delivered : m_statistics.lost);
        m_queueChanged.notify_all();
    }
}

bool CSimHost::WaitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_queueMutex);
    return m_queueChanged.wait_for(
        lock, timeout, [this] { return m_stopped || (m_pending.empty() && !m_delivering); });
}

void CSimHost::Stop()
{
    {
        std::lock_guard lock(m_queueMutex);
        if (m_stopped) {
            return;
        }
        m_stopped = true;
        // Counts only what is still queued; a reply already at the sink is counted by Run, before
        // the join below returns.
        m_statistics.lost += static_cast<std::uint32_t>(m_pending.size());
        m_pending.clear();
    }
    m_queueChanged.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

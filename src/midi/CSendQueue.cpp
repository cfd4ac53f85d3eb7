/*
 * Runs a worker thread that takes entries in order, sends each through the port, pauses and posts
 * its callback. Send and Wait append under m_mutex and wake the worker, which releases the mutex
 * while it sends and pauses so that callers can go on queuing. An entry has then left m_entries
 * but is not finished, and m_busy marks that gap for IsIdle, WaitIdle and Clear.
 */
#include "midi/CSendQueue.h"

#include "midi/CMidiOutPort.h"
#include "midi/IUiDispatcher.h"
#include "midi/MidiMessages.h"

#include <algorithm>

CSendQueue::CSendQueue(CMidiOutPort &port, IUiDispatcher &dispatcher, Sleeper sleeper)
    : m_port(port), m_dispatcher(dispatcher), m_sleeper(std::move(sleeper)),
      m_worker([this] { Run(); })
{}

CSendQueue::~CSendQueue()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so the worker cannot test the flag, miss the notification and sleep
        // on while join waits.
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

CSendQueue::Ticket CSendQueue::Send(std::vector<std::uint8_t> message, int pauseMs,
                                    DoneCallback done)
{
    return Enqueue({0, std::move(message), pauseMs, std::move(done), 0});
}

CSendQueue::Ticket CSendQueue::Send(std::vector<std::uint8_t> message, int pauseMs,
                                    DoneCallback done, Group group)
{
    return Enqueue({0, std::move(message), pauseMs, std::move(done), group});
}

CSendQueue::Group CSendQueue::NewGroup()
{
    std::lock_guard lock(m_mutex);
    return m_nextGroup++;
}

CSendQueue::Ticket CSendQueue::Wait(int pauseMs, DoneCallback done)
{
    return Enqueue({0, {}, pauseMs, std::move(done), 0});
}

CSendQueue::Ticket CSendQueue::Enqueue(Entry entry)
{
    Ticket ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        // Numbering and appending under one lock make ticket order the same as queue order.
        ticket = m_nextTicket++;
        entry.ticket = ticket;
        m_entries.push_back(std::move(entry));
    }
    m_wake.notify_all();
    return ticket;
}

void CSendQueue::Clear()
{
    std::deque<Entry> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_entries);
        if (!dropped.empty()) {
            // The entry in progress has a lower ticket; it counts as finished only when it is.
            if (m_busy) {
                // With entry 3 in progress and 4 to 6 dropped, this becomes 6 while m_lastFinished
                // stays at 2; it jumps to 6 once 3 is finished.
                m_clearedUpTo = dropped.back().ticket;
            } else {
                m_lastFinished = dropped.back().ticket;
            }
        }
    }
    // Posted after the mutex is released, so a dispatcher that ran a callback at once could still
    // let it use the queue.
    for (auto &entry : dropped) {
        PostDone(std::move(entry.done), false);
    }
    m_idle.notify_all();
}

bool CSendQueue::IsIdle() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.empty() && !m_busy;
}

bool CSendQueue::WaitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, timeout, [this] { return m_entries.empty() && !m_busy; });
}

CSendQueue::Ticket CSendQueue::GetLastFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_lastFinished;
}

void CSendQueue::PostDone(DoneCallback done, bool sent)
{
    if (done) {
        m_dispatcher.Post([done = std::move(done), sent] { done(sent); });
    }
}

void CSendQueue::Pause(std::chrono::milliseconds duration)
{
    if (duration.count() <= 0) {
        return;
    }
    if (m_sleeper) {
        m_sleeper(duration);
        return;
    }
    std::unique_lock lock(m_mutex);
    // New entries notify m_wake too; the predicate makes the pause run on through those and end
    // early only for a stop.
    m_wake.wait_for(lock, duration, [this] { return m_stopping; });
}

void CSendQueue::Run()
{
    for (;;) {
        Entry entry;
        bool dropped = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_entries.empty(); });
            // Tested before the queue is looked at, so a stop leaves waiting entries unsent.
            if (m_stopping) {
                return;
            }
            entry = std::move(m_entries.front());
            m_entries.pop_front();
            m_busy = true;
            // A member of a run that already failed is dropped unsent, without its pause.
            dropped = entry.group != 0 && m_failedGroups.count(entry.group) != 0;
        }
        // A plain wait has no message to fail, so it keeps true here.
        bool sent = !dropped;
        if (!dropped && !entry.message.empty()) {
            const std::span<const std::uint8_t> bytes(entry.message);
            sent =
                bytes.front() == kSysexStart ? m_port.SendLong(bytes) > 0 : m_port.SendShort(bytes);
            // The group is noted before the worker takes another entry, so if 5, 6 and 7 share a
            // group and 5 fails, 6 and 7 are dropped.
            if (!sent && entry.group != 0) {
                std::lock_guard lock(m_mutex);
                m_failedGroups.insert(entry.group);
            }
        }
        if (!dropped) {
            Pause(std::chrono::milliseconds(entry.pauseMs));
        }
        // Posted while m_busy is still set, so the callback is already with the dispatcher when
        // WaitIdle sees the queue idle.
        PostDone(std::move(entry.done), sent);
        {
            std::lock_guard lock(m_mutex);
            m_busy = false;
            // The maximum takes in a Clear made during this entry and keeps the value from ever
            // going back; an older, lower m_clearedUpTo has no effect.
            m_lastFinished = std::max({m_lastFinished, entry.ticket, m_clearedUpTo});
        }
        m_idle.notify_all();
    }
}

#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class CMidiOutPort;
class IUiDispatcher;

/// The one ordered, paced way out to the instrument. Each entry is a message (short or System
/// Exclusive; none for a plain wait) and the pause in milliseconds that follows it. A worker
/// thread sends the entries in the order they were queued through the output port, then waits
/// the entry's pause before the next. Queuing never blocks the caller, so the UI thread never
/// waits for the instrument.
class CSendQueue
{
  public:
    /// Number of an entry, increasing from 1 in queue order.
    using Ticket = std::uint64_t;
    /// Entries queued under one group stand or fall together: once the port did not take one of
    /// them, every later entry of the group (queued already or still to come) is dropped unsent
    /// and without its pause, its callback reporting false, so nothing of a run goes out after
    /// its first failed message. 0 is no group.
    using Group = std::uint64_t;
    /// Called on the UI thread when an entry is finished: its message went out (sent = true) or
    /// failed or was cleared (sent = false), and its pause has passed. Wait entries report true.
    using DoneCallback = std::function<void(bool sent)>;
    /// Waits the given time on the worker thread. Tests replace it to pace without real time;
    /// the default waits on a condition variable so that destruction cuts a pause short.
    using Sleeper = std::function<void(std::chrono::milliseconds)>;

    /// port and dispatcher must outlive the queue.
    CSendQueue(CMidiOutPort &port, IUiDispatcher &dispatcher, Sleeper sleeper = {});
    /// Stops the worker after the entry in progress; entries not yet started are dropped without
    /// their callbacks.
    ~CSendQueue();
    CSendQueue(const CSendQueue &) = delete;
    CSendQueue &operator=(const CSendQueue &) = delete;

    /// Queues a message followed by a pause. A message that begins with F0 is sent as System
    /// Exclusive, anything else as a short message. Thread-safe.
    Ticket Send(std::vector<std::uint8_t> message, int pauseMs = 0, DoneCallback done = {});
    /// Send as a member of group (from NewGroup).
    Ticket Send(std::vector<std::uint8_t> message, int pauseMs, DoneCallback done, Group group);
    /// A group number not used before. Thread-safe.
    Group NewGroup();
    /// Queues a pause without a message.
    Ticket Wait(int pauseMs, DoneCallback done = {});
    /// Drops the entries not yet started; their callbacks report false. The entry in progress
    /// finishes, pause included.
    void Clear();

    /// True when no entry is queued or in progress.
    bool IsIdle() const;
    /// Waits until the queue is idle; false on time-out. For tests and shutdown; never call it on
    /// the UI thread while the queue works.
    bool WaitIdle(std::chrono::milliseconds timeout);
    /// Highest ticket finished (sent and paused, or dropped), 0 before the first.
    /// An entry is done when this is at least its ticket.
    Ticket GetLastFinished() const;

  private:
    struct Entry
    {
        Ticket ticket = 0;
        std::vector<std::uint8_t> message;
        int pauseMs = 0;
        DoneCallback done;
        Group group = 0;
    };

    Ticket Enqueue(Entry entry);
    void Run();
    void Pause(std::chrono::milliseconds duration);
    void PostDone(DoneCallback done, bool sent);

    CMidiOutPort &m_port;        // not owned
    IUiDispatcher &m_dispatcher; // not owned
    Sleeper m_sleeper;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // new entry or stop
    std::condition_variable m_idle; // an entry finished
    std::deque<Entry> m_entries;
    Ticket m_nextTicket = 1;
    Group m_nextGroup = 1;
    std::set<Group> m_failedGroups; // groups with a failed member
    Ticket m_lastFinished = 0;
    Ticket m_clearedUpTo = 0; // last ticket dropped by Clear while an entry was in progress
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_worker; // last member: starts after everything above is ready
};

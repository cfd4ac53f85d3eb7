#pragma once

#include <chrono>
#include <functional>
#include <memory>

/// Runs jobs one at a time on a thread of its own and waits for each at most a given time. Used
/// where a third-party call may never return (RtMidi's JACK send spins forever once the server is
/// gone): the caller gets a time-out instead of hanging. After a time-out the worker is stuck for
/// good: every later Run fails at once, and destroying the worker leaves the stuck thread behind
/// (the job must therefore own, or leak, everything it touches).
class CBoundedWorker
{
  public:
    CBoundedWorker();
    ~CBoundedWorker();
    CBoundedWorker(const CBoundedWorker &) = delete;
    CBoundedWorker &operator=(const CBoundedWorker &) = delete;

    /// Runs job on the worker thread and waits until it returns or timeout passes. True when the
    /// job finished in time; false on time-out or when the worker is stuck. Called from one thread
    /// at a time.
    bool Run(std::function<void()> job, std::chrono::milliseconds timeout);
    /// True once a job has timed out.
    bool IsStuck() const;

  private:
    struct State;
    std::shared_ptr<State> m_state; // shared with the thread, which may outlive the worker
};

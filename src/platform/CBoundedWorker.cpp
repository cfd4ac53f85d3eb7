/*
 * Hands one job at a time to a detached thread and lets the caller wait for it with a time limit.
 * Both sides share one state under one mutex: the job slot passes the work over, and the two
 * counters tell the caller when its job is done.
 */
#include "platform/CBoundedWorker.h"

#include <condition_variable>
#include <mutex>
#include <thread>

struct CBoundedWorker::State
{
    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> job;
    std::uint64_t submitted = 0;
    std::uint64_t finished = 0;
    bool stopping = false;
    bool stuck = false;
};

CBoundedWorker::CBoundedWorker() : m_state(std::make_shared<State>())
{
    // The thread holds its own reference to the state, so the mutex and counters outlive the
    // worker object.
    std::thread([state = m_state] {
        std::unique_lock lock(state->mutex);
        for (;;) {
            state->changed.wait(lock, [&] { return state->stopping || state->job != nullptr; });
            // Reached with an empty slot only when stopping, so a job already handed over still
            // runs before the thread ends.
            if (state->job == nullptr) {
                return;
            }
            auto job = std::move(state->job);
            state->job = nullptr;
            // Unlocked while the job runs; otherwise a caller whose time is up could not take the
            // mutex back and return.
            lock.unlock();
            try {
                job();
            } catch (...) {
                // A job never lets an exception end the thread; the caller sees the job finish.
            }
            lock.lock();
            ++state->finished;
            state->changed.notify_all();
        }
    }).detach();
}

CBoundedWorker::~CBoundedWorker()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->changed.notify_all();
}

bool CBoundedWorker::Run(std::function<void()> job, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_state->mutex);
    if (m_state->stuck) {
        return false;
    }
    m_state->job = std::move(job);
    const std::uint64_t ticket = ++m_state->submitted;
    m_state->changed.notify_all();
    if (m_state->changed.wait_for(lock, timeout, [&] { return m_state->finished >= ticket; })) {
        return true;
    }
    // Never cleared, even if the job finishes later.
    m_state->stuck = true;
    return false;
}

bool CBoundedWorker::IsStuck() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->stuck;
}

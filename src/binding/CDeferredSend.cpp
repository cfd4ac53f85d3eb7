/*
 * Keeps one pending flag beside one timer, so that the timer, Flush and Stop agree on whether the
 * action is still due.
 */
#include "binding/CDeferredSend.h"

namespace {
constexpr int kTimerId = 1;
} // namespace

CDeferredSend::CDeferredSend(ITimerService *timers, int delayMs, std::function<void()> action)
    : m_timers(timers), m_delayMs(delayMs), m_action(std::move(action))
{}

CDeferredSend::~CDeferredSend()
{
    if (m_timers != nullptr) {
        m_timers->StopTimer(*this, kTimerId);
    }
}

void CDeferredSend::Start()
{
    m_pending = true;
    if (m_timers != nullptr) {
        m_timers->StartTimer(*this, kTimerId, m_delayMs);
    }
}

void CDeferredSend::Stop()
{
    m_pending = false;
    if (m_timers != nullptr) {
        m_timers->StopTimer(*this, kTimerId);
    }
}

void CDeferredSend::Flush()
{
    if (!m_pending) {
        return;
    }
    // Clearing the flag first lets the action call Start again without losing that new wait.
    Stop();
    if (m_action) {
        m_action();
    }
}

void CDeferredSend::OnTimer(int)
{
    Flush();
}

#pragma once

#include "device/ITimerService.h"

#include <functional>

/// A send that waits for a pause: Start (re)starts a one-shot timer of delayMs, and when it runs
/// out the action runs once, so a burst of changes sends only after its last one. Without a timer
/// service nothing fires by itself; Flush sends what waits. Not copyable; UI thread only.
class CDeferredSend final : public ITimerTarget
{
  public:
    /// timers (not owned, may be null) must outlive this; action runs when the send is due.
    CDeferredSend(ITimerService *timers, int delayMs, std::function<void()> action);
    /// Stops the timer; what waits is not sent.
    ~CDeferredSend() override;
    CDeferredSend(const CDeferredSend &) = delete;
    CDeferredSend &operator=(const CDeferredSend &) = delete;

    /// Marks a send as waiting and (re)starts the timer from zero.
    void Start();
    /// Forgets a waiting send without running it.
    void Stop();
    /// Whether a send waits.
    bool IsPending() const { return m_pending; }
    /// Runs the action now when a send waits, as the timer does when it runs out.
    void Flush();

    int DelayMs() const { return m_delayMs; }

    void OnTimer(int timerId) override;

  private:
    ITimerService *m_timers = nullptr; // not owned
    int m_delayMs = 0;
    std::function<void()> m_action;
    bool m_pending = false;
};

/*
 * Keeps a map of one-shot Qt timers that call their target back on expiry; starting creates or
 * restarts an entry, and stopping leaves it there for reuse.
 */
#include "platform/CQtTimerService.h"

#include <QTimer>

CQtTimerService::CQtTimerService() = default;

CQtTimerService::~CQtTimerService() = default;

void CQtTimerService::StartTimer(ITimerTarget &target, int timerId, int delayMs)
{
    // A new key gets a null pointer here, which marks a timer still to be made.
    std::unique_ptr<QTimer> &timer = m_timers[{&target, timerId}];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        ITimerTarget *receiver = &target;
        // The target is held by plain address, so it must outlive its running timer or stop it
        // first.
        QObject::connect(timer.get(), &QTimer::timeout,
                         [receiver, timerId] { receiver->OnTimer(timerId); });
    }
    timer->start(delayMs); // restarts a running timer from zero
}

void CQtTimerService::StopTimer(ITimerTarget &target, int timerId)
{
    // Kept, only stopped: the call may come from inside the timer's own timeout.
    const auto found = m_timers.find({&target, timerId});
    if (found != m_timers.end()) {
        found->second->stop();
    }
}

bool CQtTimerService::IsRunning(ITimerTarget &target, int timerId) const
{
    const auto found = m_timers.find({&target, timerId});
    // A timer that has fired is inactive, so its entry alone does not count as running.
    return found != m_timers.end() && found->second->isActive();
}

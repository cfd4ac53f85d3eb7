#pragma once

#include "device/ITimerService.h"

#include <map>
#include <memory>
#include <utility>

class QTimer;

/// The core's one-shot timers on the Qt event loop: one single-shot QTimer per (target, id),
/// made on first use and kept until the service goes. UI thread only; not copyable.
class CQtTimerService final : public ITimerService
{
  public:
    CQtTimerService();
    ~CQtTimerService() override;
    CQtTimerService(const CQtTimerService &) = delete;
    CQtTimerService &operator=(const CQtTimerService &) = delete;

    void StartTimer(ITimerTarget &target, int timerId, int delayMs) override;
    void StopTimer(ITimerTarget &target, int timerId) override;
    /// Whether the timer (target, timerId) runs.
    bool IsRunning(ITimerTarget &target, int timerId) const;

  private:
    using Key = std::pair<ITimerTarget *, int>;
    std::map<Key, std::unique_ptr<QTimer>> m_timers;
};

#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

/// Turns SIGINT and SIGTERM into a call on the UI thread. While one lives, the first of them runs
/// onStop through the event loop instead of ending the program, so the program closes its window
/// and ports as its own Exit does; a second signal ends the program at once. Create it on the UI
/// thread, at most one at a time.
class CStopSignals
{
  public:
    explicit CStopSignals(std::function<void()> onStop);
    /// Gives the signals back their default action.
    ~CStopSignals();
    CStopSignals(const CStopSignals &) = delete;
    CStopSignals &operator=(const CStopSignals &) = delete;

    /// False when the signals could not be taken over (they then end the program as before).
    bool IsActive() const { return m_notifier != nullptr; }

  private:
    std::function<void()> m_onStop;
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

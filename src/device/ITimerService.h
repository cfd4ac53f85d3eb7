#pragma once

/// Receives the one-shot timers it started through an ITimerService.
class ITimerTarget
{
  public:
    virtual ~ITimerTarget() = default;
    /// A timer of this target has run out; it is already stopped. Called on the UI thread.
    virtual void OnTimer(int timerId) = 0;
};

/// One-shot timers on the UI thread, each named by its target and a small id (a window timer).
/// The UI implements it with its event loop; tests fire the timers by hand.
class ITimerService
{
  public:
    virtual ~ITimerService() = default;
    /// Starts, or restarts from zero, the timer (target, timerId): after delayMs milliseconds it
    /// stops and calls target.OnTimer(timerId) once. The target must stop its timers before it is
    /// destroyed.
    virtual void StartTimer(ITimerTarget &target, int timerId, int delayMs) = 0;
    /// Stops the timer (target, timerId) so it does not fire; nothing when it is not running.
    virtual void StopTimer(ITimerTarget &target, int timerId) = 0;
};

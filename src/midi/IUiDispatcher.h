#pragma once

#include <functional>

/// Runs work on the user-interface thread. Post may be called from any thread; the tasks run later
/// on the UI thread, one at a time, in the order they were posted.
///
/// Lifetime: a posted task may refer to the object that posted it. Destroy the dispatcher together
/// with the objects that post to it (after them, in the same owner), so that tasks still pending
/// are dropped instead of running against destroyed objects.
class IUiDispatcher
{
  public:
    virtual ~IUiDispatcher() = default;
    virtual void Post(std::function<void()> task) = 0;
};

#pragma once

#include "midi/IUiDispatcher.h"

#include <memory>

class QObject;

/// Runs posted tasks on the thread that created the dispatcher (create it on the UI thread),
/// through Qt's event loop as queued calls, in the order they were posted. Destroying the
/// dispatcher drops the tasks still pending.
class CQtUiDispatcher final : public IUiDispatcher
{
  public:
    CQtUiDispatcher();
    ~CQtUiDispatcher() override;
    CQtUiDispatcher(const CQtUiDispatcher &) = delete;
    CQtUiDispatcher &operator=(const CQtUiDispatcher &) = delete;

    /// Thread-safe.
    void Post(std::function<void()> task) override;

  private:
    std::unique_ptr<QObject> m_context; // receiver of the queued calls; its thread runs them
};

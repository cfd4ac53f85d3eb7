#pragma once

#include <string>

/// Hears when a command replaces several blocks of the performance edit buffer at once (paste,
/// swap, initialise, a file), so that the change can be taken back as one step. UI thread only.
class IBulkChangeObserver
{
  public:
    virtual ~IBulkChangeObserver() = default;
    /// A bulk change named name ("Paste Part 2") starts: what the edit buffer holds now is what
    /// taking it back restores. Every message sent until EndBulkChange belongs to it.
    virtual void BeginBulkChange(const std::string &name) = 0;
    virtual void EndBulkChange() = 0;
};

/// Marks the messages sent during its lifetime as one bulk change of the observer (may be null:
/// then it does nothing). Not copyable.
class CBulkChangeScope
{
  public:
    CBulkChangeScope(IBulkChangeObserver *observer, const std::string &name) : m_observer(observer)
    {
        if (m_observer != nullptr) {
            m_observer->BeginBulkChange(name);
        }
    }
    ~CBulkChangeScope()
    {
        if (m_observer != nullptr) {
            m_observer->EndBulkChange();
        }
    }
    CBulkChangeScope(const CBulkChangeScope &) = delete;
    CBulkChangeScope &operator=(const CBulkChangeScope &) = delete;

  private:
    IBulkChangeObserver *m_observer; // not owned
};

#pragma once

#include <atomic>
#include <string>

/// Notices that the JACK server goes away. RtMidi gives no word of it (its ports simply stop
/// carrying data), so a small JACK client of its own is told by the server when it shuts down.
/// Thread contract: create and destroy on one thread; Lost() may be read from any thread.
class CJackServerWatch
{
  public:
    /// Connects a client named clientName to the running server (never starts one).
    explicit CJackServerWatch(const std::string &clientName);
    /// Closes the client while its server lives; after the server went away the client is
    /// left behind, since closing it then would wait on a server that does not answer.
    ~CJackServerWatch();
    CJackServerWatch(const CJackServerWatch &) = delete;
    CJackServerWatch &operator=(const CJackServerWatch &) = delete;

    /// False when no server answered, so there is nothing to watch.
    bool IsWatching() const { return m_client != nullptr; }
    /// True once the server has shut down or thrown the client out.
    bool Lost() const { return m_lost.load(); }

  private:
    static void OnShutdown(void *self);

    void *m_client = nullptr;
    std::atomic<bool> m_lost{false};
};

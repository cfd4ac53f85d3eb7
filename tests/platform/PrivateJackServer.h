#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <cstdlib>
#include <string>

/// A JACK dummy server of the test's own, which the test may kill under its clients. While it
/// lives, this process and the processes it starts talk to it (JACK_DEFAULT_SERVER); the old
/// server name comes back afterwards.
class CPrivateJackServer
{
  public:
    explicit CPrivateJackServer(const std::string &name)
    {
        if (const char *old = std::getenv("JACK_DEFAULT_SERVER")) {
            m_old = old;
            m_hadOld = true;
        }
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        m_jackd.start("jackd", {"-n", QString::fromStdString(name), "--no-realtime", "-S", "-d",
                                "dummy", "-r", "48000", "-p", "256"});
        if (!m_jackd.waitForStarted(10000)) {
            return;
        }
        QProcess wait;
        wait.start("jack_wait", {"-w", "-t", "10"});
        m_running = wait.waitForFinished(15000) && wait.exitCode() == 0;
    }
    ~CPrivateJackServer()
    {
        Stop();
        if (m_hadOld) {
            setenv("JACK_DEFAULT_SERVER", m_old.c_str(), 1);
        } else {
            unsetenv("JACK_DEFAULT_SERVER");
        }
    }
    CPrivateJackServer(const CPrivateJackServer &) = delete;
    CPrivateJackServer &operator=(const CPrivateJackServer &) = delete;

    /// False when jackd and jack_wait are not installed: the test is then skipped.
    static bool Available()
    {
        return !QStandardPaths::findExecutable("jackd").isEmpty() &&
               !QStandardPaths::findExecutable("jack_wait").isEmpty();
    }
    bool IsRunning() const { return m_running; }
    /// Ends the server as a crash or an operator would (SIGTERM), and waits for it.
    bool Stop()
    {
        if (m_jackd.state() == QProcess::NotRunning) {
            return true;
        }
        m_jackd.terminate();
        m_running = false;
        return m_jackd.waitForFinished(10000);
    }

  private:
    QProcess m_jackd;
    bool m_running = false;
    bool m_hadOld = false;
    std::string m_old;
};

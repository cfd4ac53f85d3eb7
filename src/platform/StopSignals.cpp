/*
 * Carries a stop signal from the handler to the event loop over a pipe. OnStopSignal writes one
 * byte to g_writeEnd, the notifier wakes on the read end, and its lambda runs m_onStop. g_writeEnd
 * belongs to the whole process, which is why two objects must not live at once.
 */
#include "platform/StopSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler may only write to a pipe; the event loop reads the other end.
volatile std::sig_atomic_t g_writeEnd = -1;

void OnStopSignal(int signal)
{
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (g_writeEnd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
    }
}

void SetAction(int signal, void (*handler)(int), int flags)
{
    struct sigaction action
    {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

} // namespace

CStopSignals::CStopSignals(std::function<void()> onStop) : m_onStop(std::move(onStop))
{
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_pipe[0] = m_pipe[1] = -1;
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        unsigned char bytes[16];
        // Empties the pipe, or the notifier would fire again; O_NONBLOCK makes the last read
        // return instead of waiting.
        while (::read(m_pipe[0], bytes, sizeof bytes) > 0) {
        }
        if (m_onStop) {
            m_onStop();
        }
    });
    // Set before the handlers are installed, so that a signal arriving at once has a pipe to write
    // to.
    g_writeEnd = m_pipe[1];
    // SA_RESETHAND: the handler is good for one signal; the next one has the default action.
    SetAction(SIGINT, OnStopSignal, SA_RESTART | SA_RESETHAND);
    SetAction(SIGTERM, OnStopSignal, SA_RESTART | SA_RESETHAND);
}

CStopSignals::~CStopSignals()
{
    if (m_pipe[1] < 0) {
        return;
    }
    SetAction(SIGINT, SIG_DFL, 0);
    SetAction(SIGTERM, SIG_DFL, 0);
    g_writeEnd = -1;
    m_notifier.reset();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

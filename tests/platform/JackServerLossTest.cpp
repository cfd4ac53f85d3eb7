#include "platform/CRtMidiService.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

/// Points this process's JACK clients at another server for the lifetime of the object.
class CJackServerName
{
  public:
    explicit CJackServerName(const std::string &name)
    {
        const char *old = std::getenv("JACK_DEFAULT_SERVER");
        m_hadOld = old != nullptr;
        if (m_hadOld) {
            m_old = old;
        }
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    }
    ~CJackServerName()
    {
        if (m_hadOld) {
            setenv("JACK_DEFAULT_SERVER", m_old.c_str(), 1);
        } else {
            unsetenv("JACK_DEFAULT_SERVER");
        }
    }

  private:
    bool m_hadOld = false;
    std::string m_old;
};

// When the JACK server goes away under a running output, RtMidi's send spins forever once its
// buffer is full. The service must turn that into an error after its time-out instead.
TEST(JackServerLoss, SendsFailWithinTheTimeOutInsteadOfHanging)
{
    if (QStandardPaths::findExecutable("jackd").isEmpty() ||
        QStandardPaths::findExecutable("jack_wait").isEmpty()) {
        GTEST_SKIP() << "jackd is not installed";
    }
    const std::string server = "caldera-loss-" + std::to_string(getpid());
    CJackServerName serverName(server);
    QProcess jackd;
    jackd.start("jackd", {"-n", QString::fromStdString(server), "--no-realtime", "-S", "-d",
                          "dummy", "-r", "48000", "-p", "256"});
    ASSERT_TRUE(jackd.waitForStarted(10000));
    QProcess wait;
    wait.start("jack_wait", {"-w", "-t", "10"});
    ASSERT_TRUE(wait.waitForFinished(15000));

    // Both services are left alive on purpose at the end: their JACK clients lost their server.
    auto *peer = new CRtMidiService("caldera-loss-peer");
    auto *editor = new CRtMidiService("caldera-loss-editor");
    editor->SetJackSendTimeout(std::chrono::milliseconds(300));
    MidiResult result;
    auto peerIn = peer->OpenVirtualIn(
        CRtMidiService::Backend::Jack, "sink", [](std::span<const std::uint8_t>) {}, result);
    ASSERT_NE(peerIn, nullptr) << result.errorText;
    ASSERT_TRUE(peerIn->Start().Ok());
    auto out = editor->OpenOut("JACK: caldera-loss-peer In:sink", result);
    ASSERT_NE(out, nullptr) << result.errorText;
    std::vector<std::uint8_t> message(2000, 0x11);
    message.front() = 0xF0;
    message.back() = 0xF7;
    EXPECT_TRUE(out->SendLong(message).Ok());

    jackd.terminate();
    ASSERT_TRUE(jackd.waitForFinished(10000));

    // The ring buffer holds about 16 KiB: a few dozen messages must hit the time-out.
    MidiResult failure;
    for (int i = 0; i < 100 && failure.Ok(); ++i) {
        failure = out->SendLong(message);
    }
    EXPECT_FALSE(failure.Ok());
    EXPECT_NE(failure.errorText.find("did not take"), std::string::npos) << failure.errorText;
    EXPECT_FALSE(out->SendShort(std::vector<std::uint8_t>{0x90, 1, 1}).Ok())
        << "a stuck output fails at once";
    (void)peerIn.release();
    (void)out.release();
}

} // namespace

#include "PrivateJackServer.h"
#include "platform/CRtMidiService.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// When the JACK server goes away under a running output, RtMidi's send spins forever once its
// buffer is full. The service must turn that into an error after its time-out instead.
TEST(JackServerLoss, SendsFailWithinTheTimeOutInsteadOfHanging)
{
    if (!CPrivateJackServer::Available()) {
        GTEST_SKIP() << "jackd is not installed";
    }
    CPrivateJackServer jackd("caldera-loss-" + std::to_string(getpid()));
    ASSERT_TRUE(jackd.IsRunning());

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

    ASSERT_TRUE(jackd.Stop());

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

/*
 * Opens the virtual instrument by its listed name in both directions and sends it an identity
 * request, so listing, opening and answering are checked in one pass. The input's callback fills a
 * list under a mutex, and the test body waits on a condition variable until a reply is there or
 * ten seconds are over.
 */
#include "platform/MidiServices.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <unistd.h>

namespace {

// The editor's and caldera-cli's port lists end with the virtual instrument, which answers like
// any port opened from them.
TEST(MidiServices, ListTheVirtualInstrumentLastAndOpenIt)
{
    const auto services = MakeMidiServices("caldera-services-" + std::to_string(getpid()));
    IMidiService &service = services->Service();
    for (MidiDirection direction : {MidiDirection::In, MidiDirection::Out}) {
        const auto names = service.GetPortNames(direction);
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.back(), "Caldera Virtual Motif ES");
        // One name is added to the system's own list, so 3 system ports give 4 names here.
        EXPECT_EQ(names.size(), services->System().GetPortNames(direction).size() + 1);
    }

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::vector<std::uint8_t>> replies;
    MidiResult result;
    auto in = service.OpenIn(
        "Caldera Virtual Motif ES",
        [&](std::span<const std::uint8_t> message) {
            std::lock_guard lock(mutex);
            replies.emplace_back(message.begin(), message.end());
            arrived.notify_all();
        },
        result);
    ASSERT_NE(in, nullptr) << result.errorText;
    ASSERT_TRUE(in->Start().Ok());
    auto out = service.OpenOut("Caldera Virtual Motif ES", result);
    ASSERT_NE(out, nullptr) << result.errorText;
    const std::vector<std::uint8_t> identityRequest{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    ASSERT_TRUE(out->SendLong(identityRequest).Ok());

    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return !replies.empty(); }));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].at(1), 0x7E);
    EXPECT_EQ(replies[0].at(4), 0x02) << "an identity reply";
    // The callback takes this mutex too, so it is released before the connections close; a close
    // that waited for a running callback could otherwise hang.
    lock.unlock();
    out.reset();
    in.reset();
}

} // namespace

// Feeds arbitrary bytes to the virtual Motif ES: as a stream of incoming messages and as a state
// file. Neither may crash, and every reply must be one framed SysEx message.
#include "sim/CVirtualMotifES.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    // Building an instrument's memories costs far more than copying a built one.
    static const CVirtualMotifES prototype = [] {
        SimOptions options;
        options.timing = SimTiming::Din;
        return CVirtualMotifES(options);
    }();
    CVirtualMotifES sim(prototype);
    // Cut the input into messages: a SysEx runs to its F7, any other status byte starts a short
    // message of up to three bytes.
    std::size_t start = 0;
    while (start < input.size()) {
        std::size_t end = start + 1;
        if (input[start] == 0xF0) {
            while (end < input.size() && input[end - 1] != 0xF7) {
                ++end;
            }
        } else {
            while (end < input.size() && end - start < 3 && input[end] < 0x80) {
                ++end;
            }
        }
        for (const SimReply &reply : sim.Receive(input.subspan(start, end - start))) {
            if (reply.bytes.size() < 2 || reply.bytes.front() != 0xF0 ||
                reply.bytes.back() != 0xF7) {
                std::abort();
            }
        }
        start = end;
    }
    sim.LoadState(input);
    return 0;
}

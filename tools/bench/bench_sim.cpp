/*
 * Times a virtual instrument answering a dump request, first called directly and then through
 * in-process MIDI ports. Both cases send the same request kDumps times per timed call, so the gap
 * between their figures shows the cost of the port path. In the second case the replies arrive in
 * a callback that adds up their sizes.
 */
#include "BenchCase.h"
#include "sim/CVirtualMotifESService.h"

#include <memory>

namespace {

// Request of the whole performance edit buffer: header, every block, footer come back.
const std::vector<std::uint8_t> kDumpRequest{0xF0, 0x43, 0x20, 0x7F, 0x00, 0x0E, 0x4F, 0x00, 0xF7};
constexpr int kDumps = 100;

const BenchRegistration kModel{{"virtual ES: 100 edit-buffer dumps", [] {
                                    auto model = std::make_shared<CVirtualMotifES>();
                                    return std::function<void()>([model] {
                                        for (int i = 0; i < kDumps; ++i) {
                                            const auto replies = model->Receive(kDumpRequest);
                                            BenchKeep(replies.data());
                                        }
                                    });
                                }}};

// The same through the in-process port pair as the editor uses it: send, model, replies
// delivered to the input callback.
struct PortsBench
{
    // Declared first, so it is destroyed after the connections opened on its service.
    CVirtualMotifESService virtualInstrument{SimOptions{}, SimDelivery::Synchronous};
    std::size_t bytes = 0;
    std::unique_ptr<IMidiInConnection> in;
    std::unique_ptr<IMidiOutConnection> out;
    ~PortsBench()
    {
        // The output goes first, so no further request can be sent once the input is closed.
        out.reset();
        in.reset();
    }
};

const BenchRegistration kPorts{
    {"virtual ES: 100 dumps, in-process ports", [] {
         auto bench = std::make_shared<PortsBench>();
         MidiResult result;
         IMidiService &service = bench->virtualInstrument.Service();
         // The callback gets a plain pointer: the bench owns the input connection, and a
         // shared_ptr held by its callback would keep both alive for good.
         PortsBench *b = bench.get();
         bench->in = service.OpenIn(
             kVirtualMotifESPortName,
             [b](std::span<const std::uint8_t> message) { b->bytes += message.size(); }, result);
         if (bench->in != nullptr) {
             bench->in->Start();
         }
         bench->out = service.OpenOut(kVirtualMotifESPortName, result);
         return std::function<void()>([bench] {
             for (int i = 0; i < kDumps && bench->out != nullptr; ++i) {
                 bench->out->SendLong(kDumpRequest);
             }
             BenchKeep(&bench->bytes);
         });
     }}};

} // namespace

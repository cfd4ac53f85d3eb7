/*
 * Times what one incoming message costs when it is offered to 1024 edit bindings, once with a
 * single parameter change and once with a bulk block. Both cases build their own set of edits and
 * messages in the untimed prepare step and return a function that walks over all the edits. The
 * edits are not rebuilt between runs, so each run offers the same message to the same objects. The
 * static registrations at the end add the cases to the benchmark.
 */
#include "BenchCase.h"
#include "binding/CEditBinding.h"
#include "device/CMotifES_Buffer.h"
#include "device/SysexTemplate.h"
#include "midi/HexText.h"

#include <memory>
#include <vector>

namespace {

/// A panel's worth of edits many times over: 1024 edits on parameters 31 pp 00 .. 31 pp 3F of
/// parts 0..15, without a device, so only the matching and the value arithmetic are timed.
struct EditWall
{
    std::vector<std::unique_ptr<CEditBinding>> edits;
    CMotifES_Buffer change;
    CMotifES_Buffer block;
};

// Returned as a shared pointer because std::function needs a copyable callable, and the edits are
// held by unique pointers, which cannot be copied.
std::shared_ptr<EditWall> MakeWall()
{
    auto wall = std::make_shared<EditWall>();
    for (int part = 0; part < 16; ++part) {
        for (int offset = 0; offset < 64; ++offset) {
            EditInfo info;
            // Part 7 with offset 0x20 gives 0x310720, the address used by the parameter change
            // below.
            info.parameter.address = 0x310000 + part * 0x100 + offset;
            info.max = 127;
            info.format.offset = -64;
            wall->edits.push_back(std::make_unique<CEditBinding>(info, nullptr, nullptr));
        }
    }
    // Carries the address 31 07 20, which just one of the 1024 edits has, so this case mostly
    // measures turning a message down.
    wall->change = CMotifES_Buffer(ParseHexText("F0 43 10 7F 00 31 07 20 40 F7"));
    std::string data;
    for (int i = 0; i < 64; ++i) {
        data += HexGroupsText(i, 1, false);
    }
    // Starts at offset 0 of part 7, so its 64 bytes span the addresses of that part's 64 edits;
    // the other 960 lie outside.
    wall->block =
        CMotifES_Buffer(ParseHexText(BuildSysex("N 0n M #2 %B3 %s X5", {0x310700, data})));
    return wall;
}

// Each received message is offered to every control; these show what that costs.
const BenchRegistration kChange{{"offer a parameter change to 1024 edits", [] {
                                     std::shared_ptr<EditWall> wall = MakeWall();
                                     // Capturing the pointer by value keeps the wall alive for as
                                     // long as the returned function exists.
                                     return std::function<void()>([wall] {
                                         for (auto &edit : wall->edits) {
                                             edit->Receive(wall->change);
                                         }
                                         BenchKeep(wall.get());
                                     });
                                 }}};

const BenchRegistration kBlock{{"offer a 64-byte bulk block to 1024 edits", [] {
                                    std::shared_ptr<EditWall> wall = MakeWall();
                                    return std::function<void()>([wall] {
                                        for (auto &edit : wall->edits) {
                                            edit->Receive(wall->block);
                                        }
                                        BenchKeep(wall.get());
                                    });
                                }}};

} // namespace

/*
 * Defines which blocks make up a whole performance and judges dumps against that list in two ways.
 * A capture is first given the list and, once messages have arrived, must match it position by
 * position. A dump to be stored is judged by other rules: its location may differ and blocks may
 * be absent or in another order, but each message must be undamaged. BlockDamage supplies that
 * last test for single blocks and dumps alike.
 */
#include "device/PerformanceCapture.h"

#include "device/CMotifES_Buffer.h"
#include "device/ParameterAddress.h"
#include "device/SysexTemplate.h"
#include "midi/HexText.h"
#include "midi/MidiBufferVector.h"

#include <algorithm>
#include <set>

namespace {

std::string AddressHex(int address)
{
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>((address >> 16) & 0x7F),
                                  static_cast<std::uint8_t>((address >> 8) & 0x7F),
                                  static_cast<std::uint8_t>(address & 0x7F)};
    return HexText(bytes);
}

} // namespace

std::string BlockDamage(const CMidiBuffer &block)
{
    // The kind comes first, because the count and checksum positions used below belong to the
    // layout of a bulk block.
    if (block.Kind() != MidiBufferKind::BulkBlock) {
        return "not a bulk block";
    }
    // Two 7-bit groups, high first: 01 05 means 1 * 128 + 5 = 133 data bytes.
    const auto count =
        ValueFromGroups(block.View().subspan(CMotifES_Buffer::kBulkByteCountIndex), 2, false);
    if (count != block.DataLength()) {
        return "byte count " + std::to_string(count) + " for " +
               std::to_string(block.DataLength()) + " data bytes";
    }
    if (SysexChecksum(block, block.ChecksumStart()) != block.GetByte(block.Size() - 2)) {
        return "wrong checksum";
    }
    return "";
}

std::string BlockName(std::size_t index, int address)
{
    const std::string where = address >= 0 ? " (" + AddressHex(address) + ")" : "";
    return "block " + std::to_string(index + 1) + where;
}

const std::vector<std::uint32_t> &WholePerformanceBlocks()
{
    // IsWholePerformance compares by position and CheckPerformanceDump leaves out the first and
    // last entries, so the header must stay first and the footer last.
    static const std::vector<std::uint32_t> blocks = {
        0x0E4F00, 0x300000, 0x300100, 0x300200, 0x301000, 0x301100, 0x310000,
        0x310100, 0x310200, 0x310300, 0x316000, 0x316100, 0x316200, 0x300300,
        0x300400, 0x344000, 0x344100, 0x344200, 0x344300, 0x344400, kWholePerformanceFooter};
    return blocks;
}

void SetWholePerformanceCaptureList(MidiBufferVector &capture)
{
    // Messages left from an earlier capture would spoil the count that IsWholePerformance
    // compares.
    capture.Clear();
    auto &addresses = capture.CaptureAddresses();
    addresses.RemoveAll();
    for (const std::uint32_t address : WholePerformanceBlocks()) {
        addresses.Add(address);
    }
}

bool IsWholePerformance(const MidiBufferVector &capture)
{
    const auto &blocks = WholePerformanceBlocks();
    if (capture.Size() != blocks.size()) {
        return false;
    }
    std::size_t index = 0;
    for (const auto &message : capture) {
        if (message == nullptr || static_cast<std::uint32_t>(message->Address()) != blocks[index]) {
            return false;
        }
        ++index;
    }
    return true;
}

bool IsIntactBlock(const CMidiBuffer &block)
{
    return BlockDamage(block).empty();
}

std::string CheckPerformanceDump(const MidiBufferVector &dump)
{
    // The plug-in board's native block is no part of the instrument's dump, but the neutral
    // performance (and so a file of it) holds it.
    constexpr int kPlugInNativeBlock = 0x302000;
    if (dump.Size() < 2) {
        return "no performance (a bulk header, blocks and a bulk footer)";
    }
    const auto &list = WholePerformanceBlocks();
    // The low two address bytes, which header and footer share: 0E 4F 00 and 0F 4F 00 both give
    // 4F00.
    const int location = dump[0]->Address() & 0xFFFF;
    std::set<int> seen;
    for (std::size_t i = 0; i < dump.Size(); ++i) {
        const CMidiBuffer &block = *dump[i];
        const bool header = i == 0;
        const bool footer = i + 1 == dump.Size();
        std::string fault = BlockDamage(block);
        const int address = block.Address();
        if (fault.empty()) {
            // The first fault found ends the check. The search leaves out the list's own header
            // and footer, so either of them in the middle of a dump is refused. An address enters
            // seen once it has passed as a performance block, and a failed insert marks the
            // repeat.
            if (header && ((address >> 16) != 0x0E || block.DataLength() != 0)) {
                fault = "not an empty bulk header (0E hh ll)";
            } else if (footer && ((address >> 16) != 0x0F || block.DataLength() != 0)) {
                fault = "not an empty bulk footer (0F hh ll)";
            } else if (footer && (address & 0xFFFF) != location) {
                fault = "the footer names another location than the header";
            } else if (!header && !footer && address != kPlugInNativeBlock &&
                       std::find(list.begin() + 1, list.end() - 1,
                                 static_cast<std::uint32_t>(address)) == list.end() - 1) {
                fault = "no block of a performance";
            } else if (!header && !footer && !seen.insert(address).second) {
                fault = "the same block a second time";
            }
        }
        if (!fault.empty()) {
            return BlockName(i, address) + ": " + fault;
        }
    }
    return "";
}

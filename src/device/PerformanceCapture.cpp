#include "device/PerformanceCapture.h"

#include "device/CMotifES_Buffer.h"
#include "device/ParameterAddress.h"
#include "device/SysexTemplate.h"
#include "midi/MidiBufferVector.h"

const std::vector<std::uint32_t> &WholePerformanceBlocks()
{
    static const std::vector<std::uint32_t> blocks = {
        0x0E4F00, 0x300000, 0x300100, 0x300200, 0x301000, 0x301100, 0x310000,
        0x310100, 0x310200, 0x310300, 0x316000, 0x316100, 0x316200, 0x300300,
        0x300400, 0x344000, 0x344100, 0x344200, 0x344300, 0x344400, kWholePerformanceFooter};
    return blocks;
}

void SetWholePerformanceCaptureList(MidiBufferVector &capture)
{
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
    if (block.Kind() != MidiBufferKind::BulkBlock) {
        return false;
    }
    const auto count =
        ValueFromGroups(block.View().subspan(CMotifES_Buffer::kBulkByteCountIndex), 2, false);
    return count == block.DataLength() &&
           SysexChecksum(block, block.ChecksumStart()) == block.GetByte(block.Size() - 2);
}

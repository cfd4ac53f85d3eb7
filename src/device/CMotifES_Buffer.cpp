/*
 * Reads the header of a Motif ES message into kind, address, data range and checksum start, and
 * can move a bulk block to another address. Decode runs after byte changes and relies on IsFramed
 * to turn away broken or foreign messages before it reads an address. SplitAddress works on
 * numbers alone and finds the block that a parameter belongs to.
 */
#include "device/CMotifES_Buffer.h"

#include "device/SysexTemplate.h"

#include <algorithm>

namespace {

/// Voice edit buffer blocks that start inside their 0x100 page; e is the element 0..3 in the middle
/// address byte.
struct SplitRow
{
    int high;
    int firstLow;
    int lastLow;
    bool perElement; // middle byte 0..3 (element) instead of 00
};

constexpr SplitRow kSplitRows[] = {
    {0x40, 0x40, 0x43, false}, // 40 00 40 .. 40 00 43
    {0x41, 0x20, 0x3D, true},  // 41 0e 20 .. 41 0e 3D: element amplitude block
    {0x44, 0x40, 0x47, true},  // 44 0e 40 .. 44 0e 47
    {0x44, 0x50, 0x53, true},  // 44 0e 50 .. 44 0e 53
};

} // namespace

CMotifES_Buffer::CMotifES_Buffer(std::span<const std::uint8_t> bytes)
{
    SetData(bytes);
}

void CMotifES_Buffer::Decode()
{
    // Clearing first means a message that fails the checks below cannot keep the header of the
    // bytes it replaced.
    ResetHeader();
    const int length = Size();
    if (!IsFramed()) {
        return;
    }
    const std::uint8_t command = GetByte(kCommandIndex);
    // A bulk message of exactly 12 bytes is accepted with a data length of 0; bulk headers and
    // footers have that form.
    if (command == kBulkBlockCommand && length >= kBulkFrameBytes) {
        const int address = static_cast<int>(
            ValueFromBytes8(View().subspan(static_cast<std::size_t>(kBulkAddressIndex)), 3));
        SetHeader(MidiBufferKind::BulkBlock, address, kBulkDataIndex, length - kBulkFrameBytes,
                  kBulkChecksumStart);
    } else if (command == kParameterChangeCommand && length >= kParameterFrameBytes) {
        const int address = static_cast<int>(
            ValueFromBytes8(View().subspan(static_cast<std::size_t>(kParameterAddressIndex)), 3));
        // Parameter changes carry no checksum, hence the -1 as its start.
        SetHeader(MidiBufferKind::ParameterChange, address, kParameterDataIndex,
                  length - kParameterFrameBytes, -1);
    }
}

bool CMotifES_Buffer::IsFramed() const
{
    const int length = Size();
    // The length test guards the fixed indexes that follow it.
    if (length < kParameterFrameBytes || GetByte(0) != 0xF0 || GetByte(1) != kManufacturerId ||
        GetByte(3) != kModelIdHigh || GetByte(4) != kModelIdLow || GetByte(length - 1) != 0xF7) {
        return false;
    }
    // Leaves out F0 and F7, the two bytes that may have the high bit set.
    const std::span<const std::uint8_t> inner =
        View().subspan(1, static_cast<std::size_t>(length - 2));
    return std::all_of(inner.begin(), inner.end(), [](std::uint8_t byte) { return byte < 0x80; });
}

void CMotifES_Buffer::Relocate(int address)
{
    if (Kind() != MidiBufferKind::BulkBlock) {
        return;
    }
    SetByte(kBulkAddressIndex, static_cast<std::uint8_t>((address >> 16) & 0xFF));
    SetByte(kBulkAddressIndex + 1, static_cast<std::uint8_t>((address >> 8) & 0xFF));
    SetByte(kBulkAddressIndex + 2, static_cast<std::uint8_t>(address & 0xFF));
    // The address lies inside the checksummed range, so this must follow the three writes.
    UpdateChecksum(*this, ChecksumStart());
    // Keep the decoded address in step with the header just written.
    Decode();
}

BlockPosition CMotifES_Buffer::SplitAddress(int address) const
{
    const int high = (address >> 16) & 0xFF;
    const int middle = (address >> 8) & 0xFF;
    const int low = address & 0xFF;
    // Default for addresses that match no row: 0x410210 belongs to block 0x410200 at offset 0x10.
    int blockAddress = address & ~0xFF;
    for (const SplitRow &row : kSplitRows) {
        const bool middleMatches = row.perElement ? (middle >= 0 && middle <= 3) : middle == 0;
        if (high == row.high && middleMatches && low >= row.firstLow && low <= row.lastLow) {
            // For 0x410225 the second row matches, giving block 0x410220 and offset 5.
            blockAddress = (address & ~0xFF) | row.firstLow;
            break;
        }
    }
    return {blockAddress, low - (blockAddress & 0xFF)};
}

std::unique_ptr<CMidiBuffer> CMotifESBufferFactory::CreateBuffer() const
{
    return std::make_unique<CMotifES_Buffer>();
}

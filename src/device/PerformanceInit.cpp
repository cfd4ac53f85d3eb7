/*
 * Builds a fixed neutral performance as one hex text and hands it to a sender. The data is kept as
 * hex strings by address; each goes through BuildBulkBlockText, which adds frame, byte count and
 * checksum, so those never have to be edited along with the data. Empty blocks at the start and
 * end name the edit buffer's location, and the full text goes out in a single call.
 */
#include "device/PerformanceInit.h"

#include "device/IMotifSender.h"
#include "device/MotifTemplates.h"

namespace {

// High address byte of a frame block; or-ed with the location it gives 0E0000 | 4F00 = 0E4F00.
constexpr int kBulkHeaderHigh = 0x0E0000;
constexpr int kBulkFooterHigh = 0x0F0000;

// Leaves no blank at the end: a count of 2 gives "00 00".
std::string Zeros(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? "00" : " 00";
    }
    return text;
}

// Parts 2 to 4 differ from part 1 only in byte 1F (7C: Use and Arp off); the PLG parts select
// bank 63 with LSB 70, 73 and 76, the first preset bank of each PLG slot, and clear the part EQ.
const char *const kPart1 =
    "3F 00 00 7F 01 01 7F 00 7F 42 3E 40 40 64 40 40 08 00 0C 00 00 7F 40 40 40 40 00 40 01 00 "
    "00 7F 7F 7F 40 40 01 40 40 40 40 40 40 40 40 00 00 36 40 00 01 0D 40 00 01 67 40 00";
const char *const kPart2To4 =
    "3F 00 00 7F 01 01 7F 00 7F 42 3E 40 40 64 40 40 08 00 0C 00 00 7F 40 40 40 40 00 40 01 00 "
    "00 7C 7F 7F 40 40 01 40 40 40 40 40 40 40 40 00 00 36 40 00 01 0D 40 00 01 67 40 00";

// The LSB is passed as two hex digits and pasted into the text, so 70 is written "46".
std::string PlgPart(const char *bankLsb)
{
    return std::string("3F ") + bankLsb +
           " 00 7F 01 01 7F 00 7F 42 3E 40 40 64 40 40 08 00 0C 00 00 7F 40 40 40 40 00 40 01 00 "
           "00 7C 7F 7F 40 40 01 40 40 40 40 40 40 40 40 00 00 00 00 00 00 00 00 00 00 00 00 00";
}

std::vector<InitialPerformanceBlock> MakeBlocks()
{
    // The order differs from WholePerformanceBlocks, and 30 20 00 is absent there. With header and
    // footer these addresses satisfy CheckPerformanceDump, which ignores the order between them,
    // but not IsWholePerformance.
    std::vector<InitialPerformanceBlock> blocks = {
        // Common: the name "Init Perf " in ASCII, category, arpeggio, quick-edit offsets and
        // controller assignments.
        {0x300000,
         "49 6E 69 74 20 50 65 72 66 20 00 00 00 00 00 00 10 00 00 00 00 00 00 01 03 00 7F 01 "
         "7F 00 00 00 02 00 00 64 00 64 01 00 00 5A 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 02 40 40 40 "
         "40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 00 7F 40 "
         "01 7F 7F 00 10 11 02 04 0B 01 16 01 00 00 00 0F 7F"},
        // Reverb.
        {0x300100, "01 02 00 15 00 0A 00 1D 00 17 00 2B 00 00 00 00 00 00 00 00 00 28 00 2D 00 "
                   "04 00 49 00 09 00 40 00 00 40 40"},
        // Chorus.
        {0x300200, "05 00 00 06 00 36 00 4D 00 6A 00 00 00 1C 00 40 00 2E 00 40 00 40 00 2E 00 "
                   "40 00 0A 00 00 00 00 00 00 60 40 00"},
        // Insertion effects A and B: off.
        {0x300300, Zeros(34)},
        {0x300400, Zeros(34)},
        // Master equaliser.
        {0x301000, "40 0C 07 00 40 14 07 01 40 1C 07 00 40 2C 07 00 40 34 07 00"},
        // Master effect.
        {0x301100, "02 48 06 20 00 14 00 2A 00 05 00 37 00 16 00 40 00 2E 00 40 00 1A 00 00 00 "
                   "00 00 00 00 00 00 00 00 00 00"},
        {0x302000, Zeros(68)},
        // Parts 1 to 4.
        {0x310000, kPart1},
        {0x310100, kPart2To4},
        {0x310200, kPart2To4},
        {0x310300, kPart2To4},
        // PLG parts 1 to 3.
        {0x316000, PlgPart("46")},
        {0x316100, PlgPart("49")},
        {0x316200, PlgPart("4C")},
    };
    // A/D and mLAN inputs 34 40 00 .. 34 44 00.
    for (int input = 0; input < 5; ++input) {
        // The input number moves the middle address byte: input 2 gives 34 42 00.
        blocks.push_back({0x344000 + input * 0x100, "03 64 40 00 00 00 7F 00"});
    }
    return blocks;
}

} // namespace

const std::vector<InitialPerformanceBlock> &InitialPerformanceBlocks()
{
    // Built on the first call and kept, so the returned reference stays valid between calls.
    static const std::vector<InitialPerformanceBlock> blocks = MakeBlocks();
    return blocks;
}

std::string BuildBulkBlockText(int address, const std::string &dataText,
                               const SysexDeviceProperties &device)
{
    // The address fills %B3 and the data text %s; an empty text gives the byte count 00 00.
    return BuildSysex(kMotifBulkBlockTemplate, {address, dataText}, device);
}

std::string BuildInitialPerformance(const SysexDeviceProperties &device)
{
    std::string text;
    for (const InitialPerformanceBlock &block : InitialPerformanceBlocks()) {
        text += BuildBulkBlockText(block.address, block.data, device);
        // Keeps the F7 of one block apart from the F0 of the next.
        text += ' ';
    }
    return text;
}

std::string BuildInitialPerformanceText(const SysexDeviceProperties &device)
{
    // The blocks' text already ends in a blank, so two blanks stand before the footer.
    return BuildBulkBlockText(kBulkHeaderHigh | kPerformanceEditBufferLocation, "", device) + " " +
           BuildInitialPerformance(device) + " " +
           BuildBulkBlockText(kBulkFooterHigh | kPerformanceEditBufferLocation, "", device);
}

void SendInitialPerformance(IMotifSender &sender)
{
    // The device properties come from the same sender that transmits the text.
    sender.SendHexList(BuildInitialPerformanceText(sender.GetSysexProperties()));
}

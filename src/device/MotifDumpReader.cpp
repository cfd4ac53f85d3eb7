/*
 * Supplies the instrument-specific answers the base reader needs: which block ends a dump, which
 * one carries the name and how the name text is built. Each answer is worked out afresh from
 * CurrentPatch(), so the class keeps no reading state of its own.
 */
#include "device/MotifDumpReader.h"

#include "base/MidiWord.h"
#include "device/IMotifDumpInfo.h"
#include "midi/CMidiBuffer.h"

namespace {
constexpr int kBulkFooterHigh = 0x0F; // 0F hh ll ends the dump of memory location hh ll
constexpr std::uint8_t kMissingByte = 0xFF;
} // namespace

MotifDumpReader::MotifDumpReader(IDumpReaderHost &host, const IMotifDumpInfo &info,
                                 ITimerService &timers, IProgressWindow &progress)
    : DumpReader(host, timers, progress), m_info(info)
{}

int MotifDumpReader::NameBlockAddress(int bankKey)
{
    switch (bankKey) {
    case 0x3F08: // USER1
    case 0x3F09: // USER2
        return 0x407000;
    case 0x3F28: // user drum voices
        return 0x467000;
    case 0x3F18: // PLG1 .. PLG3 user voices
    case 0x3F19:
    case 0x3F1A:
        return 0x4C7000;
    case 0x3F40: // user performances
        return 0x300000;
    case kMastersBankKey:
        return 0x330000;
    default:
        return -1;
    }
}

bool MotifDumpReader::IsEndBlock(int address) const
{
    const Patch &patch = CurrentPatch();
    const int location = m_info.FindMemoryLocation(patch.program, patch.bank);
    // Location 0x0105 gives 0x0F0000 | 0x0105 = 0x0F0105. The sign test comes first because OR
    // with -1 is -1, which would match an address of -1.
    return location >= 0 && address == (kBulkFooterHigh << 16 | location);
}

bool MotifDumpReader::IsNameBlock(int address) const
{
    const int nameBlock = NameBlockAddress(CurrentPatch().bank.GetBankKey());
    return nameBlock >= 0 && address == nameBlock;
}

std::string MotifDumpReader::GetNameText(const CMidiBuffer &message) const
{
    // This measures the whole message, not its data bytes, so one that passes can still hold fewer
    // than ten of them; dataByte fills the gap.
    if (message.Size() < kShortestNameMessage) {
        return {};
    }
    const auto data = message.Data();
    const auto dataByte = [&data](int index) {
        return index < static_cast<int>(data.size()) ? data[static_cast<std::size_t>(index)]
                                                     : kMissingByte;
    };

    std::string name;
    for (int i = 0; i < kNameLength; ++i) {
        name.push_back(static_cast<char>(dataByte(i)));
    }
    if (CurrentPatch().bank.GetBankKey() == kMastersBankKey) {
        return name;
    }

    std::string label;
    const MidiValueVector &categories = m_info.GetCategories();
    // Both tests guard an index: twelve data bytes have no element 12, and a number at or past the
    // list's size has no label. The result then starts with ":", so it still differs from the
    // empty text of a short message.
    if (kCategoryIndex < static_cast<int>(data.size()) &&
        data[kCategoryIndex] < categories.Size()) {
        label = categories[data[kCategoryIndex]].label;
    }
    return label + ":" + name;
}

#pragma once

#include "device/DumpReader.h"

#include <string>

class IMotifDumpInfo;

/// The bank reader of the Motif ES. A program's dump is framed by the bulk header 0E hh ll and the
/// footer 0F hh ll of its memory location hh ll; its name is in one block whose address depends on
/// the bank:
///   USER1, USER2 voices (3F08, 3F09)       40 70 00
///   user drum voices (3F28)                46 70 00
///   PLG1..PLG3 user voices (3F18..3F1A)    4C 70 00
///   user performances (3F40)               30 00 00
///   Masters (7F7F)                         33 00 00
/// Any other bank has no name block, so reading it stores no names. In a name block, data bytes
/// 0..9 are the name (ASCII, blanks kept) and data byte 12 is the category number (not for
/// Masters); the stored text is "category:name" ("Pd:Warm Pad  "), or the name alone for Masters.
class MotifDumpReader : public DumpReader
{
  public:
    static constexpr int kNameLength = 10;
    static constexpr int kCategoryIndex = 12; ///< data byte with the category number
    /// A whole message of this many bytes or fewer holds no name.
    static constexpr int kShortestNameMessage = 13;

    /// info gives the memory map and the category labels; host, info, timers and progress are not
    /// owned and must outlive the reader (they are the device and the UI).
    MotifDumpReader(IDumpReaderHost &host, const IMotifDumpInfo &info, ITimerService &timers,
                    IProgressWindow &progress);

    /// The address of the name block of a bank, or -1 when its dumps carry no name.
    static int NameBlockAddress(int bankKey);

  protected:
    /// True for the footer 0F hh ll of the current patch's memory location hh ll.
    bool IsEndBlock(int address) const override;
    /// True for the name block of the current patch's bank.
    bool IsNameBlock(int address) const override;
    /// "" when the whole message is 12 bytes or shorter. Otherwise the first ten data bytes, each
    /// missing one read as 0xFF; prefixed by the category label and ":" except for Masters. The
    /// label is empty when the category byte is missing or not a listed category.
    std::string GetNameText(const CMidiBuffer &message) const override;

  private:
    const IMotifDumpInfo &m_info; // not owned
};

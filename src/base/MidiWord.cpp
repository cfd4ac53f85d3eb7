/*
 * Splits packed numbers into two halves, by 8-bit or 7-bit shifts.
 */
#include "base/MidiWord.h"

void MidiWord::SetBankKey(int key)
{
    high = (key >> 8) & 0xFF;
    low = key & 0xFF;
    // 0xFFFF and -1 both split into 255, 255 and so become the invalid pair.
    if (high > 127 || low > 127) {
        Invalidate();
    }
}

void MidiWord::SetFrom14Bit(int n)
{
    high = (n >> 7) & 0x7F;
    low = n & 0x7F;
    if (!IsValid()) {
        Invalidate();
    }
}

/*
 * Turns a bank and program into text or a single code, and steps through the programs of a bank
 * list. Stepping by program sends an invalid patch to the start of the list; stepping past either
 * end of a bank hands over to StepBank. That picks the neighbouring bank and then fits the program
 * to its size, so the program has to be set before the bank moves.
 */
#include "device/Patch.h"

#include "device/BankVector.h"
#include "device/IBankNames.h"

#include <algorithm>
#include <cstdio>

std::string FormatPatchNumber(int program, int style)
{
    char text[48];
    const char letter = static_cast<char>('A' + program / 16);
    const int inGroup = program % 16 + 1;
    const long long number = static_cast<long long>(program) + 1; // no overflow for any int
    switch (style) {
    case 1:
        std::snprintf(text, sizeof text, "%c%02d", letter, inGroup);
        break;
    case 2:
        std::snprintf(text, sizeof text, "%03lld (%c%02d)", number, letter, inGroup);
        break;
    default:
        std::snprintf(text, sizeof text, "%03lld", number);
        break;
    }
    return text;
}

void Patch::SetCode(int code)
{
    // The code -1 that GetCode gives for an invalid patch comes back as an invalid patch: its low
    // byte is 255, which fails the test against 128.
    bank.SetBankKey(code >> 8);
    program = code & 0xFF;
    if (!bank.IsValid() || program >= 128) {
        program = -1;
        bank.Invalidate();
    }
}

Patch Patch::FromCode(int code)
{
    Patch patch;
    patch.SetCode(code);
    return patch;
}

std::string Patch::GetPatchText(const BankVector *banks, bool useNames, int style) const
{
    if (!IsValid()) {
        return {};
    }
    if (banks != nullptr && useNames) {
        // A bank missing from the list and an unnamed program both fall through to the number.
        if (const BankInfo *info = banks->FindKey(bank.GetBankKey())) {
            const std::string name = info->GetName(program);
            if (!name.empty() && name != kUnnamedProgram) {
                return name;
            }
        }
    }
    return FormatPatchNumber(program, style);
}

std::string Patch::GetFullText(const IBankNames *bankNames, const BankVector *banks,
                               bool useBankNames, bool usePatchNames, int style) const
{
    if (!IsValid()) {
        return {};
    }
    const std::string bankText = bankNames != nullptr
                                     ? bankNames->GetBankName(bank.GetBankKey(), useBankNames)
                                     : bank.FormatBankNumber();
    const std::string patchText = GetPatchText(banks, usePatchNames, style);
    return bankText.empty() ? patchText : bankText + ":" + patchText;
}

void Patch::SetFirst(const BankVector &banks)
{
    program = 0;
    if (!banks.Empty()) {
        bank = banks.GetAt(0).bank;
    }
}

int Patch::ProgramCount(const BankVector &banks) const
{
    const BankInfo *info = banks.FindKey(bank.GetBankKey());
    return info == nullptr ? kProgramsPerBank : info->programCount;
}

namespace {

/// Moves patch to the bank step places away in the list (wrapping), then clamps its program.
void StepBank(Patch &patch, const BankVector &banks, int step)
{
    const int count = static_cast<int>(banks.Size());
    const int current = banks.IndexOfKey(patch.bank.GetBankKey());
    if (patch.IsValid() && count >= 2 && current != -1) {
        // Adding count keeps the dividend from going negative: from bank 0 of 4, a step of -1
        // gives (4 + 0 - 1) % 4 = 3.
        const int index = (count + current + step) % count;
        patch.bank = banks.GetAt(static_cast<std::size_t>(index)).bank;
    }
    // Runs even when the bank did not change, so a program of -1 becomes 0. The bank must hold at
    // least one program, or the clamp's upper bound falls below its lower one.
    patch.program = std::clamp(patch.program, 0, patch.ProgramCount(banks) - 1);
}

} // namespace

void Patch::PreviousBank(const BankVector &banks)
{
    StepBank(*this, banks, -1);
}

void Patch::NextBank(const BankVector &banks)
{
    StepBank(*this, banks, 1);
}

void Patch::PreviousPatch(const BankVector &banks)
{
    if (!IsValid()) {
        SetFirst(banks);
        return;
    }
    if (program != 0) {
        const int count = ProgramCount(banks);
        program = (program + count - 1) % count;
        return;
    }
    // The highest valid program, which the clamp in StepBank lowers to the last one of the new
    // bank: 63 in a bank of 64.
    program = 127;
    PreviousBank(banks);
}

void Patch::NextPatch(const BankVector &banks)
{
    if (!IsValid()) {
        SetFirst(banks);
        return;
    }
    const int count = ProgramCount(banks);
    if (program + 1 == count) {
        // With a single bank in the list the bank stays and the program simply wraps to 0.
        program = 0;
        NextBank(banks);
        return;
    }
    program = (program + 1) % count;
}

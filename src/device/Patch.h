#pragma once

#include "device/Bank.h"

#include <string>

class BankVector;
class IBankNames;

/// How a program number is shown: "001" .. "128", "A01" .. "H16", or both ("001 (A01)").
enum class PatchNumberStyle
{
    Number = 0,
    Letter = 1,
    Both = 2
};

/// The text of a 0-based program by style: style 0 "%03d" of program + 1 (0 gives "001"),
/// style 1 the letter "A" + program / 16 and "%02d" of program % 16 + 1 (17 gives "B02"),
/// style 2 both as "001 (A01)". Any other style reads as style 0.
std::string FormatPatchNumber(int program, int style);
inline std::string FormatPatchNumber(int program, PatchNumberStyle style)
{
    return FormatPatchNumber(program, static_cast<int>(style));
}

/// A program in a bank. Valid when the bank is valid and the program is in 0..127; -1 = none.
/// Its code is the 24-bit number (bank key << 8) + program, -1 for an invalid patch.
struct Patch
{
    Patch() = default;
    Patch(int programNumber, Bank inBank) : program(programNumber), bank(inBank) {}

    bool IsValid() const { return bank.IsValid() && program >= 0 && program <= 127; }
    /// MSB * 65536 + LSB * 256 + program, or -1 for an invalid patch.
    int GetCode() const { return IsValid() ? (bank.GetBankKey() << 8) + program : -1; }
    /// Bank from code >> 8, program = code & 0xFF. A code that names no valid bank, or a program
    /// of 128 or more, makes the patch invalid (program -1, bank (-1, -1)).
    void SetCode(int code);
    static Patch FromCode(int code);

    /// "" for an invalid patch. With banks and useNames, the program's name in its bank when that
    /// name is neither "" nor "---"; otherwise the program number by style.
    std::string GetPatchText(const BankVector *banks, bool useNames, int style) const;
    /// "" for an invalid patch; else "bank:patch" with the bank text from bankNames
    /// (GetBankName(key, useBankNames)) or the bank number when bankNames is null, and the
    /// patch text of GetPatchText; an empty bank text gives the patch text alone.
    /// Example: "PRE1:Ap:Full Grand", or "063/000:A01" without names in style 1.
    std::string GetFullText(const IBankNames *bankNames, const BankVector *banks, bool useBankNames,
                            bool usePatchNames, int style) const;

    /// Program 0 of the first bank of banks (the bank stays when the list is empty).
    void SetFirst(const BankVector &banks);
    /// The program count of the patch's bank in banks; 128 when the bank is not listed.
    int ProgramCount(const BankVector &banks) const;

    /// Moves to the previous bank of the list, wrapping from the first to the last, when the
    /// patch is valid, its bank is listed and the list holds two banks or more; then clamps the
    /// program to the (new) bank's programs.
    void PreviousBank(const BankVector &banks);
    /// As PreviousBank, towards the next bank, wrapping from the last to the first.
    void NextBank(const BankVector &banks);
    /// The previous program; from program 0 the last program of the previous bank. An invalid
    /// patch becomes the first one of the list.
    void PreviousPatch(const BankVector &banks);
    /// The next program; from the last program program 0 of the next bank. An invalid patch
    /// becomes the first one of the list.
    void NextPatch(const BankVector &banks);

    bool operator==(const Patch &other) const
    {
        return program == other.program && bank == other.bank;
    }

    int program = -1;
    Bank bank;
};

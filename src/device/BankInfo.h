#pragma once

#include "device/Bank.h"

#include <array>
#include <string>

class CIniFile;
class CIniSection;
class IBankNames;

/// Most programs a bank holds; programs are numbered 0 .. 127.
constexpr int kProgramsPerBank = 128;
/// The name a program has until a list or the instrument gives it one.
inline constexpr const char *kUnnamedProgram = "---";

/// Path of the file that keeps the program names of one bank: the bank key as four upper-case
/// hexadecimal digits with ".ini" in the device's data folder ("<folder>/3F08.ini" for USER1,
/// "FFFF.ini" for an invalid bank).
std::string BankNamesFilePath(const std::string &dataFolder, int bankKey);

/// One bank and the names of its programs.
class BankInfo
{
  public:
    /// The bank of bankKey with programCount programs (1..128), every name "---".
    explicit BankInfo(int bankKey = kInvalidBankKey, int count = kProgramsPerBank);
    virtual ~BankInfo() = default;
    BankInfo(const BankInfo &) = default;
    BankInfo &operator=(const BankInfo &) = default;

    /// The name of a 0-based program, or "" outside 0 .. programCount-1.
    std::string GetName(int program) const;
    /// Sets the name of a 0-based program; ignored outside 0 .. programCount-1.
    void SetName(int program, const std::string &name);

    /// Reads a names list: programCount = its "Total" clamped to 1..128, every name "---", then
    /// the entry "i" (its whole value text), where present, names program i.
    void LoadNames(const CIniSection &section);
    /// Reads the names list that carries this bank's name (GetBankName with the map) from store.
    /// Returns false, changing nothing, when store has no such list.
    bool LoadNamesFromStore(const CIniFile &store, const IBankNames &bankNames);
    /// Reads the bank's names file from the data folder (see BankNamesFilePath). Returns false,
    /// changing nothing, when the file cannot be read or holds no list of this bank's name.
    bool LoadNamesFile(const std::string &dataFolder, const IBankNames &bankNames);
    /// The names list as the names file holds it: one section named after the bank with "Total"
    /// (programCount), "Size" 2, "Hex" 0 and one line per program, key = decimal index.
    CIniSection MakeNamesSection(const IBankNames &bankNames) const;
    /// Writes the names file (CR LF line ends, lines in byte-wise key order: "0", "1", "10", ...,
    /// "99", "Hex", "Size", "Total"). The file is replaced only once the whole text is written, so
    /// a failed write returns false and leaves the old file as it was.
    bool SaveNamesFile(const std::string &dataFolder, const IBankNames &bankNames) const;

    Bank bank;
    int programCount = kProgramsPerBank;
    std::array<std::string, kProgramsPerBank> names;
};

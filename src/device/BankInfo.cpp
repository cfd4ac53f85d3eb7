/*
 * Keeps the program names of one bank and moves them between memory and sections of INI text.
 * Reading and writing share one key: the bank's name from IBankNames titles the section, while the
 * bank key names the file. LoadNamesFile opens the file and passes it to LoadNamesFromStore, which
 * finds the section and hands it to LoadNames. SaveNamesFile goes the other way through
 * MakeNamesSection.
 */
#include "device/BankInfo.h"

#include "device/IBankNames.h"
#include "templates/IniFile.h"
#include "templates/IniSection.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

std::string BankNamesFilePath(const std::string &dataFolder, int bankKey)
{
    char fileName[16];
    // The mask keeps the number to four digits, so the text fits the buffer: -1 becomes
    // "FFFF.ini".
    std::snprintf(fileName, sizeof fileName, "%04X.ini", static_cast<unsigned>(bankKey) & 0xFFFFu);
    return (std::filesystem::path(dataFolder) / fileName).string();
}

BankInfo::BankInfo(int bankKey, int count)
    : bank(Bank::FromKey(bankKey)), programCount(std::clamp(count, 1, kProgramsPerBank))
{
    // Fills all 128 slots, even when programCount is smaller.
    names.fill(kUnnamedProgram);
}

std::string BankInfo::GetName(int program) const
{
    if (program < 0 || program >= programCount || program >= kProgramsPerBank) {
        return {};
    }
    return names[static_cast<std::size_t>(program)];
}

void BankInfo::SetName(int program, const std::string &name)
{
    if (program >= 0 && program < programCount && program < kProgramsPerBank) {
        names[static_cast<std::size_t>(program)] = name;
    }
}

void BankInfo::LoadNames(const CIniSection &section)
{
    // A "Total" of 0 gives 1 and 200 gives 128, so the loop below stays inside names.
    programCount = std::clamp(section.GetInteger("Total"), 1, kProgramsPerBank);
    // Without this reset, a program lacking an entry would keep its name from an earlier list.
    names.fill(kUnnamedProgram);
    for (int i = 0; i < programCount; ++i) {
        if (const IniLine *line = section.GetLine(i)) {
            names[static_cast<std::size_t>(i)] = line->value;
        }
    }
}

bool BankInfo::LoadNamesFromStore(const CIniFile &store, const IBankNames &bankNames)
{
    const CIniSection *section = store.FindSection(bankNames.GetBankName(bank.GetBankKey(), true));
    if (section == nullptr) {
        return false;
    }
    LoadNames(*section);
    return true;
}

bool BankInfo::LoadNamesFile(const std::string &dataFolder, const IBankNames &bankNames)
{
    CIniFile file;
    if (!file.LoadFile(BankNamesFilePath(dataFolder, bank.GetBankKey()))) {
        return false;
    }
    return LoadNamesFromStore(file, bankNames);
}

CIniSection BankInfo::MakeNamesSection(const IBankNames &bankNames) const
{
    CIniSection section(bankNames.GetBankName(bank.GetBankKey(), true));
    section.SetLine(IniLine("Total", programCount));
    section.SetLine(IniLine("Size", 2));
    section.SetLine(IniLine("Hex", 0));
    for (int i = 0; i < programCount && i < kProgramsPerBank; ++i) {
        section.SetLine(IniLine(i, names[static_cast<std::size_t>(i)]));
    }
    return section;
}

bool BankInfo::SaveNamesFile(const std::string &dataFolder, const IBankNames &bankNames) const
{
    return MakeNamesSection(bankNames).Write(BankNamesFilePath(dataFolder, bank.GetBankKey()),
                                             false);
}

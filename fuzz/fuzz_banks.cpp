// Arbitrary text as the files the user or the program's earlier runs leave in the data folder: a
// bank-name file and a PLG board description (which the user picks from anywhere). Reading,
// converting, installing and listing the boards' banks must neither crash nor read out of bounds,
// and a names list always ends with a program count of 1 .. 128.
#include "device/BankInfo.h"
#include "device/BankNameMap.h"
#include "device/CPlgBoards.h"
#include "templates/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    CIniFile file;
    file.LoadText(text);

    // As a bank-name file: each of the user banks looks for its list in it.
    BankNameMap bankNames;
    for (const int bankKey : {0x3F08, 0x3F09, 0x3F0A, 0x3F40, 0x3F18, kInvalidBankKey}) {
        BankInfo bank(bankKey);
        (void)bank.LoadNamesFromStore(file, bankNames);
        if (bank.programCount < 1 || bank.programCount > kProgramsPerBank) {
            __builtin_trap();
        }
        for (int program = -1; program <= kProgramsPerBank; ++program) {
            (void)bank.GetName(program);
        }
        (void)bank.MakeNamesSection(bankNames).GetText();
    }

    // As a PLG board description installed in every slot, then read back as the editor reads it.
    CIniFile values;
    for (int slot = 0; slot < kPlgSlotCount; ++slot) {
        values.LoadText(MakeInstalledBoardText(&file, slot));
    }
    CPlgBoards boards;
    boards.LoadBoardBanks(values, bankNames, "");
    for (int slot = 0; slot < kPlgSlotCount; ++slot) {
        (void)boards.GetBoardName(slot);
        (void)boards.GetBanks(slot).Size();
    }
    return 0;
}

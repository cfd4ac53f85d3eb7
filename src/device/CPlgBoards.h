#pragma once

#include "device/BankVector.h"

#include <array>
#include <string>

class BankNameMap;
class CIniFile;

/// Number of PLG board slots of the instrument; slots are numbered 1..3, indexed 0..2.
constexpr int kPlgSlotCount = 3;
/// The board name of a slot whose installed file names no board, and the description path that
/// removes a slot's board.
inline constexpr const char *kNoBoard = "(none)";

/// The bank token of a board description as a bank-list entry for a 0-based slot index:
/// "USER" gives "63,<24+i>,P<s>-USER", "PRE1" .. "PRE3" give "63,<70+3i>,P<s>-PRE1" ..
/// "63,<72+3i>,P<s>-PRE3" (s = i + 1, so PRE2 in slot 3 is "63,77,P3-PRE2"). The comparison is
/// exact; any other token is an explicit entry and stays as it is.
std::string ConvertBankToken(const std::string &token, int slotIndex);
/// The section of a board description that holds the names of a token's bank: the token itself,
/// or for an explicit entry ("63,30,My Bank", a comma after the first character) the text after
/// its first six characters.
std::string BankTokenSection(const std::string &token);
/// The label of a converted token, which names its names list in the installed file: the text
/// after the first six characters when it holds a comma ("P1-PRE1"), else the whole text.
std::string BankEntryLabel(const std::string &convertedToken);

/// Path of the installed file of a 1-based slot in the device's data folder ("<folder>/plg2.ini").
std::string PlgBoardFilePath(const std::string &dataFolder, int slotNumber);

/// The installed file of a 0-based slot as text ("\n" line ends) from a board description:
/// "[PLG<s>]", then for a description with a "PLG" section its "Name", "Total" and converted bank
/// tokens and a blank line, then for every bank whose names list the description holds a section
/// named by the bank's label with that list's "Total" and names and a blank line. A null
/// description, or one without a "PLG" section, gives the header line alone.
std::string MakeInstalledBoardText(const CIniFile *description, int slotIndex);
/// The installed file of a slot whose board was removed: "[PLG<s>]", "Name=", "Total=0".
std::string MakeRemovedBoardText(int slotIndex);

/// Installs a board description for a 0-based slot: nothing for an empty path (returns true),
/// the removed form for "(none)", otherwise the installed file made from the description file; a
/// file that cannot be read or holds no "PLG" section installs an empty slot (header only). The
/// file is written with CR LF line ends and replaced only once wholly written. Returns false,
/// leaving the old installed file as it was, when the slot index is outside 0..2 or the file
/// cannot be written.
bool InstallBoard(const std::string &dataFolder, int slotIndex, const std::string &descriptionPath);

/// The board names and bank lists of the three PLG slots.
class CPlgBoards
{
  public:
    CPlgBoards() = default;
    CPlgBoards(const CPlgBoards &) = delete;
    CPlgBoards &operator=(const CPlgBoards &) = delete;

    /// Loads the installed files of slots 1..3 into the value-list store (sections of the same
    /// name are replaced). Before a slot's file is loaded, the lists an earlier load of that slot
    /// brought (its "PLG<s>" list and the names lists of its banks) are removed, so a board that
    /// replaced another never shows the other's names. A slot whose section "PLG<s>" is then in the
    /// store gets its "Name" as board name, "(none)" when that is empty or "(none)"; any other slot
    /// keeps its name.
    void LoadBoards(CIniFile &store, const std::string &dataFolder);
    /// Fills the bank list of each slot from the value list "PLG<s>" of the store (see
    /// BankVector::Load).
    void LoadBoardBanks(const CIniFile &store, BankNameMap &bankNames,
                        const std::string &dataFolder);

    /// The board name of a 0-based slot: "" until an installed file was loaded.
    const std::string &GetBoardName(int slotIndex) const;
    BankVector &GetBanks(int slotIndex);
    const BankVector &GetBanks(int slotIndex) const;

  private:
    std::array<std::string, kPlgSlotCount> m_boardNames;
    std::array<BankVector, kPlgSlotCount> m_banks;
};

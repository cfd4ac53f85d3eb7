/*
 * Turns a board description into the installed ini file of one PLG slot, and reads the installed
 * files of all slots back into a shared value-list store. InstallBoard only writes the file, so a
 * change shows after LoadBoards has merged it into the store and LoadBoardBanks has then filled
 * the bank lists from there. A bank's entry and its names list are tied together by the label: the
 * text after the numbers in the entry is also the name of the section that holds the names.
 */
#include "device/CPlgBoards.h"

#include "device/BankNameMap.h"
#include "templates/IniFile.h"
#include "templates/TextFile.h"
#include "templates/ValueList.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace {

// Bank numbers of a board's own banks, fixed by the instrument.
constexpr int kPlgBankMsb = 63;
constexpr int kPlgUserLsb = 24;         // + slot index
constexpr int kPlgPresetLsb = 70;       // + 3 * slot index + preset index
// The entries built here keep to this width, since their second number runs from 24 to 26 or from
// 70 to 78 and so has two digits.
constexpr std::size_t kEntryPrefix = 6; // "63,70," before the label of an explicit entry

std::string SlotSectionName(int slotNumber)
{
    return "PLG" + std::to_string(slotNumber);
}

std::string Line(const std::string &key, const std::string &value)
{
    return key + "=" + value + "\n";
}

/// Entries 0 .. Total-1 of a list; a damaged "Total" cannot make the file grow without bound.
int EntryCount(const CIniSection &section)
{
    // A negative Total becomes 0, so the loops over the entries do not run at all.
    return std::clamp(section.GetInteger("Total"), 0, kMaxValueListEntries);
}

/// Removes what an earlier load of a slot's installed file put into the store: the slot's bank
/// list and the names list of each of its banks. Without this a reinstalled board whose
/// description lacks a bank's names would show the names of the board it replaced.
void ForgetSlotLists(CIniFile &store, int slotNumber)
{
    const CIniSection *list = store.FindSection(SlotSectionName(slotNumber));
    if (list == nullptr) {
        return;
    }
    const int count = EntryCount(*list);
    for (int i = 0; i < count; ++i) {
        const std::string entry = list->GetValue(std::to_string(i));
        // An empty entry has no label and so no names list to remove.
        if (!entry.empty()) {
            store.Remove(BankEntryLabel(entry));
        }
    }
    // Goes last, because the entries read above tell which names lists belong to the slot.
    store.Remove(SlotSectionName(slotNumber));
}

void CheckSlot(int slotIndex)
{
    if (slotIndex < 0 || slotIndex >= kPlgSlotCount) {
        throw std::out_of_range("invalid PLG slot index");
    }
}

} // namespace

// The numbers use the 0-based index but the label uses the 1-based slot: "USER" at index 1 gives
// 24 + 1 = 25 and so "63,25,P2-USER".
std::string ConvertBankToken(const std::string &token, int slotIndex)
{
    const int slot = slotIndex + 1;
    int lsb = 0;
    if (token == "USER") {
        lsb = kPlgUserLsb + slotIndex;
    } else if (token == "PRE1" || token == "PRE2" || token == "PRE3") {
        // Each slot owns three consecutive numbers, 70 to 72, 73 to 75 and 76 to 78, so presets of
        // different slots never share one. The fourth character supplies the offset: '3' - '1' =
        // 2, so "PRE3" at index 0 gives 72.
        lsb = kPlgPresetLsb + 3 * slotIndex + (token[3] - '1');
    } else {
        return token;
    }
    return std::to_string(kPlgBankMsb) + "," + std::to_string(lsb) + ",P" + std::to_string(slot) +
           "-" + token;
}

std::string BankTokenSection(const std::string &token)
{
    if (token.find(',', 1) == std::string::npos) {
        return token;
    }
    // The minimum keeps substr from throwing on an entry shorter than the prefix; such an entry
    // gives an empty name.
    return token.substr(std::min(kEntryPrefix, token.size()));
}

// Expects the result of ConvertBankToken: "63,24,P1-USER" gives "P1-USER". A token that was left
// without a comma is its own label.
std::string BankEntryLabel(const std::string &convertedToken)
{
    if (convertedToken.find(',') == std::string::npos) {
        return convertedToken;
    }
    return convertedToken.substr(std::min(kEntryPrefix, convertedToken.size()));
}

std::string PlgBoardFilePath(const std::string &dataFolder, int slotNumber)
{
    return (std::filesystem::path(dataFolder) / ("plg" + std::to_string(slotNumber) + ".ini"))
        .string();
}

// Makes two passes over the bank tokens, because all entries of the slot's section must be written
// before the first names section begins.
std::string MakeInstalledBoardText(const CIniFile *description, int slotIndex)
{
    const int slot = slotIndex + 1;
    std::string text = "[" + SlotSectionName(slot) + "]\n";
    const CIniSection *board = description != nullptr ? description->FindSection("PLG") : nullptr;
    if (board == nullptr) {
        return text;
    }
    const int bankCount = EntryCount(*board);
    text += Line("Name", board->GetValue("Name"));
    text += Line("Total", std::to_string(board->GetInteger("Total")));
    for (int i = 0; i < bankCount; ++i) {
        text += Line(std::to_string(i),
                     ConvertBankToken(board->GetValue(std::to_string(i)), slotIndex));
    }
    text += "\n";
    for (int i = 0; i < bankCount; ++i) {
        const std::string token = board->GetValue(std::to_string(i));
        // Names are looked up under the description's own token but written under the converted
        // label. A "PRE1" list thus becomes "P1-PRE1" or "P2-PRE1", and two boards in different
        // slots do not overwrite each other's names in the store.
        const CIniSection *names = description->FindSection(BankTokenSection(token));
        // The bank keeps its entry in the slot's list even though it gets no names section.
        if (names == nullptr) {
            continue;
        }
        text += "[" + BankEntryLabel(ConvertBankToken(token, slotIndex)) + "]\n";
        text += Line("Total", std::to_string(names->GetInteger("Total")));
        const int nameCount = EntryCount(*names);
        for (int n = 0; n < nameCount; ++n) {
            text += Line(std::to_string(n), names->GetValue(std::to_string(n)));
        }
        text += "\n";
    }
    return text;
}

std::string MakeRemovedBoardText(int slotIndex)
{
    return "[" + SlotSectionName(slotIndex + 1) + "]\nName=\nTotal=0\n";
}

// The empty path is tested before the slot index, so it returns true for any index. An unreadable
// description still counts as success if the header-only file can be written.
bool InstallBoard(const std::string &dataFolder, int slotIndex, const std::string &descriptionPath)
{
    if (descriptionPath.empty()) {
        return true;
    }
    if (slotIndex < 0 || slotIndex >= kPlgSlotCount) {
        return false;
    }
    std::string text;
    if (descriptionPath == kNoBoard) {
        text = MakeRemovedBoardText(slotIndex);
    } else {
        CIniFile description;
        const bool read = description.LoadFile(descriptionPath);
        text = MakeInstalledBoardText(read ? &description : nullptr, slotIndex);
    }
    return WriteFileSafely(PlgBoardFilePath(dataFolder, slotIndex + 1), WithCrLf(text));
}

void CPlgBoards::LoadBoards(CIniFile &store, const std::string &dataFolder)
{
    for (int slot = 1; slot <= kPlgSlotCount; ++slot) {
        const std::string path = PlgBoardFilePath(dataFolder, slot);
        // Readability is tested before anything is removed, so a slot without a readable file
        // keeps the lists already in the store.
        if (ReadFileBytes(path)) {
            ForgetSlotLists(store, slot);
            store.LoadFile(path);
        }
        // Looked up whether or not a file was loaded, so a slot section that came into the store
        // by another way also sets the board name.
        if (const CIniSection *section = store.FindSection(SlotSectionName(slot))) {
            std::string name = section->GetValue("Name");
            if (name.empty() || name == kNoBoard) {
                name = kNoBoard;
            }
            m_boardNames[static_cast<std::size_t>(slot - 1)] = std::move(name);
        }
    }
}

// Reads the lists from the store alone, so LoadBoards must have run first for newly installed
// files to count.
void CPlgBoards::LoadBoardBanks(const CIniFile &store, BankNameMap &bankNames,
                                const std::string &dataFolder)
{
    for (int slot = 1; slot <= kPlgSlotCount; ++slot) {
        m_banks[static_cast<std::size_t>(slot - 1)].Load(store, SlotSectionName(slot), bankNames,
                                                         dataFolder);
    }
}

// Throws std::out_of_range for an index outside 0..2. The reference is to the member itself, so a
// later LoadBoards can change the text behind it.
const std::string &CPlgBoards::GetBoardName(int slotIndex) const
{
    CheckSlot(slotIndex);
    return m_boardNames[static_cast<std::size_t>(slotIndex)];
}

BankVector &CPlgBoards::GetBanks(int slotIndex)
{
    CheckSlot(slotIndex);
    return m_banks[static_cast<std::size_t>(slotIndex)];
}

const BankVector &CPlgBoards::GetBanks(int slotIndex) const
{
    CheckSlot(slotIndex);
    return m_banks[static_cast<std::size_t>(slotIndex)];
}

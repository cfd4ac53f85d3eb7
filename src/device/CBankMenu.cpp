/*
 * Builds the patch menu as a tree of MenuItem data and turns a chosen command back into a patch.
 * Both builders start from an empty tree, walk the banks in order and give each program a command
 * made from its patch code by CommandOf. ApplyCommand subtracts the same firstCommand, so that
 * value must not change between building a menu and applying its command. Building can also write
 * to the banks, since NameForMenu replaces empty names there.
 */
#include "device/CBankMenu.h"

#include "device/BankVector.h"
#include "device/Categories.h"
#include "device/IBankNames.h"
#include "device/Patch.h"

#include <cstddef>

std::string PatchCategory(const std::string &name)
{
    // Looks at the first colon only: "Ap:Full Grand" has it at index 2 and gives "Ap", "A:B" has
    // it at 1 and gives "". Without a colon, find returns npos, which also differs from 2.
    if (name.find(':') != 2) {
        return {};
    }
    return name.substr(0, 2);
}

namespace {

/// The name of program i, an empty one first replaced by "---" in the bank.
std::string NameForMenu(BankInfo &bank, int program)
{
    std::string name = bank.GetName(program);
    if (name.empty()) {
        bank.SetName(program, kUnnamedProgram);
        name = kUnnamedProgram;
    }
    return name;
}

// Searches depth first and returns the first match. A submenu's own command is not compared, so
// its 0 cannot be mistaken for an item.
const MenuItem *FindIn(const std::vector<MenuItem> &items, int command)
{
    for (const MenuItem &item : items) {
        if (item.isSubmenu) {
            if (const MenuItem *found = FindIn(item.items, command)) {
                return found;
            }
        } else if (item.command == command) {
            return &item;
        }
    }
    return nullptr;
}

} // namespace

void CBankMenu::BuildBankMenu(const IBankNames &bankNames, const Patch &current, BankVector &banks)
{
    m_items.clear();
    const int currentIndex = banks.IndexOfKey(current.bank.GetBankKey());
    const bool useSubmenus = banks.Size() >= 2;
    for (std::size_t e = 0; e < banks.Size(); ++e) {
        BankInfo &bank = banks.GetAt(e);
        const bool isCurrentBank = static_cast<int>(e) == currentIndex;
        std::vector<MenuItem> *target = &m_items;
        if (useSubmenus) {
            MenuItem submenu;
            submenu.isSubmenu = true;
            submenu.text = bankNames.GetBankName(bank.bank.GetBankKey(), true);
            submenu.checked = isCurrentBank && current.bank.IsValid() && current.program <= 127;
            m_items.push_back(std::move(submenu));
            // This pointer holds only until m_items grows again. It is set afresh for each bank,
            // and the loop below adds to the submenu, not to m_items.
            target = &m_items.back().items;
        }
        for (int i = 0; i < bank.programCount && i < kProgramsPerBank; ++i) {
            MenuItem item;
            item.text =
                FormatPatchNumber(i, PatchNumberStyle::Letter) + "  " + NameForMenu(bank, i);
            // Breaks fall before programs 32, 64 and 96 of a full bank; the first item needs none.
            item.columnBreak = i > 0 && i % kItemsPerColumn == 0;
            item.checked = isCurrentBank && i == current.program;
            item.command = CommandOf(Patch(i, bank.bank).GetCode());
            target->push_back(std::move(item));
        }
    }
}

void CBankMenu::BuildCategoryMenu(const IBankNames &bankNames, const Patch &current,
                                  BankVector &banks)
{
    m_items.clear();
    // Position n here names the submenu m_items[n], so both vectors must grow together.
    std::vector<std::string> categories; // parallel to m_items
    std::string currentCategory;
    // If the current bank is not in the list, currentCategory stays empty and matches no submenu,
    // as items without a category are never added.
    if (const BankInfo *bank = banks.FindKey(current.bank.GetBankKey())) {
        currentCategory = PatchCategory(bank->GetName(current.program));
    }
    const int currentCode = current.GetCode();

    for (std::size_t e = 0; e < banks.Size(); ++e) {
        BankInfo &bank = banks.GetAt(e);
        const std::string bankName = bankNames.GetBankName(bank.bank.GetBankKey(), true);
        for (int i = 0; i < bank.programCount && i < kProgramsPerBank; ++i) {
            const std::string name = NameForMenu(bank, i);
            const std::string category = PatchCategory(name);
            if (category.empty()) {
                break; // the rest of this bank is not listed
            }
            const int code = Patch(i, bank.bank).GetCode();
            MenuItem item;
            item.text = bankName + ":" + name;
            item.checked = code == currentCode;
            item.command = CommandOf(code);

            // Finds the category's submenu, or stops at the end, where the new one is then
            // appended.
            std::size_t position = 0;
            while (position < categories.size() && categories[position] != category) {
                ++position;
            }
            if (position == categories.size()) {
                categories.push_back(category);
                MenuItem submenu;
                submenu.isSubmenu = true;
                submenu.text = CategoryMenuText(category);
                submenu.checked = category == currentCategory;
                m_items.push_back(std::move(submenu));
            }
            std::vector<MenuItem> &submenuItems = m_items[position].items;
            // The size is read before the item is added: with 32 items present, the 33rd starts a
            // new column.
            item.columnBreak = !submenuItems.empty() && submenuItems.size() % kItemsPerColumn == 0;
            submenuItems.push_back(std::move(item));
        }
    }
}

bool CBankMenu::ApplyCommand(int command, Patch &target) const
{
    if (command == 0) {
        return false;
    }
    // With firstCommand at 500, command 628 gives patch code 128.
    target.SetCode(command - firstCommand);
    return true;
}

const MenuItem *CBankMenu::FindCommand(int command) const
{
    return FindIn(m_items, command);
}

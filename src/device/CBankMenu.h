#pragma once

#include <string>
#include <vector>

class BankVector;
class IBankNames;
struct Patch;

/// One entry of a popup menu as plain data that any toolkit can render: a command item (text,
/// command identifier, check mark) or a submenu (text, check mark, items). An entry with
/// columnBreak starts a new column of its menu.
struct MenuItem
{
    std::string text;
    int command = 0; ///< command identifier of a command item; 0 for a submenu
    bool checked = false;
    bool columnBreak = false;
    bool isSubmenu = false;
    std::vector<MenuItem> items; ///< the entries of a submenu
};

/// The category of a program name: the two characters before its first ":" when that ":" is at
/// index 2 ("Ap:Full Grand" is in "Ap"); "" when it has none ("---", "A:B").
std::string PatchCategory(const std::string &name);

/// The popup menu from which a patch is chosen, either bank by bank or grouped by category.
/// Each program item's command identifier is firstCommand + its patch code (firstCommand - 1
/// for an item without a valid code), so the chosen command names the patch.
class CBankMenu
{
  public:
    static constexpr int kFirstCommand = 500;
    /// Programs per menu column; a longer list continues in a new column.
    static constexpr int kItemsPerColumn = 32;

    /// Rebuilds the menu with one submenu per bank (texts: bank names with the map; the current
    /// bank checked when the current patch is valid), or with the programs directly when banks
    /// holds fewer than two banks. Program items read "A01  name", the current one checked, a
    /// new column every 32 programs. Empty names in banks become "---".
    void BuildBankMenu(const IBankNames &bankNames, const Patch &current, BankVector &banks);
    /// Rebuilds the menu with one submenu per category (texts: CategoryMenuText, as
    /// "Pd — Synth Pad"), in the order of first use, each holding
    /// the programs of every bank in that category as "BANK:name" (the current patch checked, a
    /// new column every 32 items). The programs of a bank are listed up to its first name without
    /// a category. The submenu of the current patch's category is checked. Empty names in banks
    /// become "---".
    void BuildCategoryMenu(const IBankNames &bankNames, const Patch &current, BankVector &banks);

    /// The entries of the top level of the menu.
    const std::vector<MenuItem> &Items() const { return m_items; }
    void Clear() { m_items.clear(); }

    /// The command identifier of the item of a patch code (-1 gives firstCommand - 1).
    int CommandOf(int patchCode) const { return firstCommand + patchCode; }
    /// Sets target from a chosen command (the patch code command - firstCommand). Returns false,
    /// leaving target alone, for 0 (nothing chosen).
    bool ApplyCommand(int command, Patch &target) const;
    /// The command item with this identifier anywhere in the menu, or nullptr.
    const MenuItem *FindCommand(int command) const;

    int firstCommand = kFirstCommand;

  private:
    std::vector<MenuItem> m_items;
};

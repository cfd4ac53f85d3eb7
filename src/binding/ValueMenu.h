#pragma once

#include "base/MidiWord.h"

#include <string>
#include <vector>

/// The id of the menu item that stands for a value no entry of the list holds; choosing it
/// changes nothing.
inline constexpr int kUnknownValueMenuId = -1;

/// One entry of a value menu: a value item (id = value + 1), the item of an unknown value
/// (kUnknownValueMenuId) or a submenu (id 0, with children).
struct ValueMenuEntry
{
    std::string text;         ///< label with every "&" doubled (toolkit mnemonics)
    int id = 0;               ///< value + 1 for an item, 0 for a submenu, kUnknownValueMenuId
    bool checked = false;     ///< the current value, or the submenu holding it
    bool columnBreak = false; ///< starts a new menu column
    std::vector<ValueMenuEntry> children; ///< entries of a submenu

    bool IsSubmenu() const { return id == 0; }
};

/// The popup menu of a combo as data; a toolkit renders it and reports the chosen id. Choosing
/// id i sets the value i - 1.
struct ValueMenu
{
    std::vector<ValueMenuEntry> entries;
};

/// Builds the menu of the values min..max, labelled from values (EntryText: an entry without a
/// label shows its number; "" for values outside the list). Up to 129 values: one menu, a new
/// column at each value that is a positive multiple of
/// 32. More: labels with a ":" or " " after their first character go into a submenu named by the
/// text before it (in order of first appearance; at most 256 items each, further items of the
/// prefix into "prefix (2)", "prefix (3)", ...); in every menu the 32nd, 64th, ... entry starts a
/// new column. The current value's item is checked, and so is the main-menu entry that holds it
/// (its submenu).
ValueMenu BuildValueMenu(const MidiValueVector &values, int min, int max, int current);

/// Text with every "&" doubled.
std::string EscapeMenuText(const std::string &text);

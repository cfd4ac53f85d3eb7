/*
 * Builds a popup menu as plain data, flat for short ranges and grouped by label prefix for long
 * ones. The values are walked once in order, and each becomes an item placed either in the main
 * menu or in the current submenu of its prefix. A map remembers that submenu by its index in the
 * main menu, which stays valid while the vector grows, as a pointer would not.
 */
#include "binding/ValueMenu.h"

#include "binding/ValueFormat.h"

#include <map>

namespace {

constexpr int kColumnItems = 32;
constexpr std::size_t kSubmenuItems = 256;

std::string LabelOf(const MidiValueVector &values, int value)
{
    return EntryText(values, value);
}

void Append(std::vector<ValueMenuEntry> &menu, ValueMenuEntry entry)
{
    // Must be decided before the push, while size() is still the new entry's own position.
    entry.columnBreak = !menu.empty() && menu.size() % kColumnItems == 0;
    menu.push_back(std::move(entry));
}

struct PrefixSubmenus
{
    std::size_t mainIndex = 0; ///< entry of the main menu that takes the prefix's items
    int count = 0;             ///< submenus made for the prefix so far
};

} // namespace

std::string EscapeMenuText(const std::string &text)
{
    std::string escaped;
    for (char c : text) {
        escaped += c;
        if (c == '&') {
            escaped += '&';
        }
    }
    return escaped;
}

ValueMenu BuildValueMenu(const MidiValueVector &values, int min, int max, int current)
{
    ValueMenu menu;
    // The subtraction is widened so that extreme limits cannot overflow.
    const bool grouped = static_cast<long long>(max) - min > 128;
    std::map<std::string, PrefixSubmenus> prefixes;
    for (int value = min; value <= max; ++value) {
        const std::string label = LabelOf(values, value);
        std::size_t holder = 0; // main-menu entry that received the item
        ValueMenuEntry item;
        item.text = EscapeMenuText(label);
        item.id = value + 1;
        item.checked = value == current;
        if (!grouped) {
            // Flat menus break by value, not by position: a range starting at 10 gets its first
            // break at 32, after 22 items.
            item.columnBreak = value > 0 && value % kColumnItems == 0;
            menu.entries.push_back(std::move(item));
            holder = menu.entries.size() - 1;
        } else {
            // Searching from the second character keeps the prefix from being empty. "Bank 1"
            // gives "Bank", while an empty or one-character label finds no split and stays in the
            // main menu.
            const std::size_t split = label.find_first_of(": ", 1);
            if (split == std::string::npos) {
                Append(menu.entries, std::move(item));
                holder = menu.entries.size() - 1;
            } else {
                const std::string prefix = label.substr(0, split);
                auto found = prefixes.find(prefix);
                // A full submenu is replaced only when another item arrives, so exactly 256 items
                // leave no empty successor. With 300 items, the last 44 go into "prefix (2)".
                if (found == prefixes.end() ||
                    menu.entries[found->second.mainIndex].children.size() >= kSubmenuItems) {
                    PrefixSubmenus &slot = prefixes[prefix];
                    ++slot.count;
                    ValueMenuEntry submenu;
                    submenu.text = EscapeMenuText(prefix);
                    if (slot.count > 1) {
                        submenu.text += " (" + std::to_string(slot.count) + ")";
                    }
                    Append(menu.entries, std::move(submenu));
                    slot.mainIndex = menu.entries.size() - 1;
                    // found may still be end() from the first lookup, so it is fetched again after
                    // the insertion.
                    found = prefixes.find(prefix);
                }
                holder = found->second.mainIndex;
                Append(menu.entries[holder].children, std::move(item));
            }
        }
        if (value == current) {
            menu.entries[holder].checked = true;
        }
    }
    return menu;
}

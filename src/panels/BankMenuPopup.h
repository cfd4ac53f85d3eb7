#pragma once

#include <QPoint>

#include <vector>

class BankVector;
class CBankMenu;
class IBankNames;
class QFont;
class QMenu;
struct MenuItem;
struct Patch;

/// Adds the entries of a bank menu to a Qt menu: submenus as submenus, program items as
/// checkable actions whose data is the item's command identifier, check marks as given.
void AddBankMenuItems(QMenu &menu, const std::vector<MenuItem> &items);

/// Builds menu on banks (by category or bank by bank, current checked), pops it up with its
/// top-left corner at `at` (screen coordinates) and waits for the choice. A chosen program sets
/// target and returns its command identifier; 0 when the menu closed without a choice (target
/// left alone). font is the menu's font (null for the default).
int TrackBankMenu(CBankMenu &menu, const IBankNames &bankNames, const Patch &current,
                  BankVector &banks, bool byCategory, const QPoint &at, Patch &target,
                  const QFont *font = nullptr);

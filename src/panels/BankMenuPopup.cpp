/*
 * Shows a bank menu as a Qt popup and turns the picked entry into a patch. The command number
 * stored as each program action's data links the two halves: CBankMenu hands it out while building
 * the items and gets it back in ApplyCommand, so both steps need the same menu object.
 */
#include "panels/BankMenuPopup.h"

#include "binding/ValueMenu.h"
#include "device/CBankMenu.h"
#include "device/Patch.h"

#include <QAction>
#include <QMenu>

void AddBankMenuItems(QMenu &menu, const std::vector<MenuItem> &items)
{
    for (const MenuItem &item : items) {
        const QString text = QString::fromStdString(EscapeMenuText(item.text));
        if (item.isSubmenu) {
            QMenu *submenu = menu.addMenu(text);
            if (item.checked) {
                // A submenu's check mark sits on the action that opens it, which must be checkable
                // before the mark can show.
                submenu->menuAction()->setCheckable(true);
                submenu->menuAction()->setChecked(true);
            }
            AddBankMenuItems(*submenu, item.items);
            continue;
        }
        QAction *action = menu.addAction(text);
        action->setData(item.command);
        action->setCheckable(true);
        action->setChecked(item.checked);
    }
}

int TrackBankMenu(CBankMenu &menu, const IBankNames &bankNames, const Patch &current,
                  BankVector &banks, bool byCategory, const QPoint &at, Patch &target,
                  const QFont *font)
{
    if (byCategory) {
        menu.BuildCategoryMenu(bankNames, current, banks);
    } else {
        menu.BuildBankMenu(bankNames, current, banks);
    }
    QMenu popup;
    if (font != nullptr) {
        popup.setFont(*font);
    }
    AddBankMenuItems(popup, menu.Items());
    const QAction *chosen = popup.exec(at);
    // Actions without data, such as a submenu's own, carry no command and count as no choice.
    if (chosen == nullptr || !chosen->data().isValid()) {
        return 0;
    }
    const int command = chosen->data().toInt();
    // A command that ApplyCommand turns down is also reported as 0.
    return menu.ApplyCommand(command, target) ? command : 0;
}

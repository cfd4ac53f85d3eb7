/*
 * Names a bank from the stored labels, or by number when none applies.
 */
#include "device/BankNameMap.h"

#include "device/Bank.h"

std::string BankNameMap::GetBankName(int bankKey, bool useMap) const
{
    std::string name;
    if (useMap && m_names.Lookup(bankKey, name)) {
        return name;
    }
    return Bank::FromKey(bankKey).FormatBankNumber();
}

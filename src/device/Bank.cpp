/*
 * Turns a packed bank key into a Bank and formats it as text.
 */
#include "device/Bank.h"

#include <cstdio>

Bank Bank::FromKey(int bankKey)
{
    Bank bank;
    bank.SetBankKey(bankKey);
    return bank;
}

std::string Bank::FormatBankNumber() const
{
    char text[32];
    std::snprintf(text, sizeof text, "%03d/%03d", high, low);
    return text;
}

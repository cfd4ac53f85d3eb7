#pragma once

#include <string>

/// Gives the text that names a bank. The device implements it (a concrete device may name some
/// banks differently); BankNameMap is the plain implementation over the bank-name map.
class IBankNames
{
  public:
    virtual ~IBankNames() = default;
    /// With useMap, the name the bank lists gave the bank key ("PRE1" for 0x3F00) when there is
    /// one; otherwise, and without useMap, the bank number ("063/000").
    virtual std::string GetBankName(int bankKey, bool useMap) const = 0;
};

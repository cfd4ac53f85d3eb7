#pragma once

#include "base/Containers.h"
#include "device/IBankNames.h"

#include <string>

/// Bank key -> bank name, filled from the labels of the bank lists while they load (0x3F00 ->
/// "PRE1"). Names banks by the plain rule: the map's text with useMap, else the bank number.
class BankNameMap : public IBankNames
{
  public:
    BankNameMap() = default;
    ~BankNameMap() override = default;
    BankNameMap(const BankNameMap &) = default;
    BankNameMap &operator=(const BankNameMap &) = default;

    void Set(int bankKey, std::string name) { m_names.Set(bankKey, std::move(name)); }
    bool Lookup(int bankKey, std::string &out) const { return m_names.Lookup(bankKey, out); }
    std::size_t Size() const { return m_names.Size(); }
    void Clear() { m_names.Clear(); }

    std::string GetBankName(int bankKey, bool useMap) const override;

  private:
    BankKeyMap<std::string> m_names;
};

#pragma once

#include "device/BankInfo.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class BankNameMap;
class CIniFile;
struct Patch;

/// Names of the bank lists in the value-list store.
inline constexpr const char *kVoiceBanksList = "VOICES";
inline constexpr const char *kPerformanceBanksList = "PERFORMANCES";
inline constexpr const char *kMasterBanksList = "MASTERS";

/// An ordered list of banks that owns its BankInfo objects: clearing or destroying the list
/// deletes them. Access outside the list is a programming error (std::out_of_range).
class BankVector
{
  public:
    BankVector() = default;
    virtual ~BankVector() = default;
    BankVector(const BankVector &) = delete;
    BankVector &operator=(const BankVector &) = delete;
    BankVector(BankVector &&) noexcept = default;
    BankVector &operator=(BankVector &&) noexcept = default;

    void Clear() { m_banks.clear(); }
    std::size_t Size() const { return m_banks.size(); }
    bool Empty() const { return m_banks.empty(); }
    /// Appends a bank; the list takes ownership. Returns the stored bank.
    BankInfo &Add(std::unique_ptr<BankInfo> bank);
    BankInfo &GetAt(std::size_t index);
    const BankInfo &GetAt(std::size_t index) const;

    /// Index of the first bank whose key is bankKey, or -1. An invalid bank has the key 0xFFFF
    /// and is found by it.
    int IndexOfKey(int bankKey) const;
    /// The bank whose key is bankKey, or nullptr.
    BankInfo *FindKey(int bankKey);
    const BankInfo *FindKey(int bankKey) const;
    /// Sum of the program counts of all banks.
    int TotalPrograms() const;

    /// Rebuilds the list from the bank list listName of the value-list store (entries
    /// "MSB,LSB,label"); an absent list leaves it empty. An entry with a number above 127 is
    /// skipped. For each other entry, in order: bankNames maps its bank key to its label, and a
    /// bank of 128 programs is added whose names come from the store's names list of that label
    /// (built-in names) and then from the bank's names file in dataFolder, which replaces them.
    void Load(const CIniFile &store, const std::string &listName, BankNameMap &bankNames,
              const std::string &dataFolder);

  private:
    std::vector<std::unique_ptr<BankInfo>> m_banks;
};

/// Loads the bank lists every device has: voices from "VOICES", then performances from
/// "PERFORMANCES" (see BankVector::Load).
void LoadBanks(BankVector &voiceBanks, BankVector &performanceBanks, const CIniFile &store,
               BankNameMap &bankNames, const std::string &dataFolder);

/// Renames program patch.program of the patch's bank in banks and saves that bank's names file.
/// Returns false when the bank is not in the list, the program is outside it, or the file could
/// not be written (the name stays changed in memory).
bool SetPatchName(BankVector &banks, const Patch &patch, const std::string &name,
                  const std::string &dataFolder, const IBankNames &bankNames);

/*
 * Owns the banks of a list, finds them by key and fills them from the value-list store and the
 * names files. Load runs once per list and leaves earlier labels in the shared BankNameMap.
 * SetPatchName follows the same path backwards: it finds the bank, changes one name and writes
 * that bank's whole file.
 */
#include "device/BankVector.h"

#include "device/BankNameMap.h"
#include "device/Patch.h"
#include "templates/IniFile.h"
#include "templates/ValueList.h"

#include <algorithm>
#include <stdexcept>

BankInfo &BankVector::Add(std::unique_ptr<BankInfo> bank)
{
    m_banks.push_back(std::move(bank));
    return *m_banks.back();
}

BankInfo &BankVector::GetAt(std::size_t index)
{
    if (index >= m_banks.size()) {
        throw std::out_of_range("invalid vector<T> subscript");
    }
    return *m_banks[index];
}

const BankInfo &BankVector::GetAt(std::size_t index) const
{
    if (index >= m_banks.size()) {
        throw std::out_of_range("invalid vector<T> subscript");
    }
    return *m_banks[index];
}

int BankVector::IndexOfKey(int bankKey) const
{
    // A linear search, so with duplicate keys the earliest bank wins here, in both FindKey
    // overloads and in SetPatchName.
    for (std::size_t i = 0; i < m_banks.size(); ++i) {
        if (m_banks[i]->bank.GetBankKey() == bankKey) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

BankInfo *BankVector::FindKey(int bankKey)
{
    const int index = IndexOfKey(bankKey);
    return index < 0 ? nullptr : m_banks[static_cast<std::size_t>(index)].get();
}

const BankInfo *BankVector::FindKey(int bankKey) const
{
    const int index = IndexOfKey(bankKey);
    return index < 0 ? nullptr : m_banks[static_cast<std::size_t>(index)].get();
}

int BankVector::TotalPrograms() const
{
    int total = 0;
    for (const auto &bank : m_banks) {
        total += bank->programCount;
    }
    return total;
}

void BankVector::Load(const CIniFile &store, const std::string &listName, BankNameMap &bankNames,
                      const std::string &dataFolder)
{
    Clear();
    const CIniSection *list = store.FindSection(listName);
    if (list == nullptr) {
        return;
    }
    // The cap bounds the loop whatever the store says; a zero or negative total adds no banks.
    const int total = std::min(list->GetInteger("Total"), kMaxValueListEntries);
    for (int i = 0; i < total; ++i) {
        const MidiValue entry = ParseValueListEntry(*list, i);
        if (entry.high > 127 || entry.low > 127) {
            continue;
        }
        const int key = entry.GetBankKey();
        // Must come before the two loads below, because they look up their section by this label.
        bankNames.Set(key, entry.label);
        auto bank = std::make_unique<BankInfo>(key, kProgramsPerBank);
        bank->LoadNamesFromStore(store, bankNames);
        // Runs second so that the file's names win. Both results may be ignored: a failed load
        // changes nothing, so the bank keeps the built-in names or "---".
        bank->LoadNamesFile(dataFolder, bankNames);
        Add(std::move(bank));
    }
}

void LoadBanks(BankVector &voiceBanks, BankVector &performanceBanks, const CIniFile &store,
               BankNameMap &bankNames, const std::string &dataFolder)
{
    voiceBanks.Load(store, kVoiceBanksList, bankNames, dataFolder);
    performanceBanks.Load(store, kPerformanceBanksList, bankNames, dataFolder);
}

bool SetPatchName(BankVector &banks, const Patch &patch, const std::string &name,
                  const std::string &dataFolder, const IBankNames &bankNames)
{
    BankInfo *bank = banks.FindKey(patch.bank.GetBankKey());
    // The range is tested here because SetName ignores a bad program silently, and the file would
    // then be saved for nothing.
    if (bank == nullptr || patch.program < 0 || patch.program >= bank->programCount) {
        return false;
    }
    bank->SetName(patch.program, name);
    return bank->SaveNamesFile(dataFolder, bankNames);
}

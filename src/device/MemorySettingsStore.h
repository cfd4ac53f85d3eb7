#pragma once

#include "device/ISettingsStore.h"

#include <map>
#include <string>
#include <utility>

/// A settings store held in memory, for tests and for runs that must not touch the user's
/// settings. Values are kept as text the way a settings file keeps them, so an integer read
/// of a text that is not a whole decimal number gives the default, as it would from a file.
class CMemorySettingsStore final : public ISettingsStore
{
  public:
    int GetInt(const std::string &section, const std::string &name,
               int defaultValue) const override;
    bool WriteInt(const std::string &section, const std::string &name, int value) override;
    std::string GetString(const std::string &section, const std::string &name,
                          const std::string &defaultValue) const override;
    bool WriteString(const std::string &section, const std::string &name,
                     const std::string &value) override;

    /// True when `name` of `section` has been written (for checking what code stored).
    bool Contains(const std::string &section, const std::string &name) const;
    /// Number of values written so far, over all sections.
    std::size_t Size() const { return m_values.size(); }

  private:
    using Key = std::pair<std::string, std::string>; // section, name
    std::map<Key, std::string> m_values;
};

/*
 * Keeps every setting as text in one map keyed by section and name, so integers and strings share
 * the same slots and a later write of either kind replaces the earlier one. Nothing leaves memory,
 * so both writes report success.
 */
#include "device/MemorySettingsStore.h"

#include <charconv>

int CMemorySettingsStore::GetInt(const std::string &section, const std::string &name,
                                 int defaultValue) const
{
    const auto it = m_values.find({section, name});
    if (it == m_values.end())
        return defaultValue;
    const std::string &text = it->second;
    int value = 0;
    const char *end = text.data() + text.size();
    // from_chars accepts no leading blank or plus sign and stops at the first character that does
    // not fit: "12x" yields 12 but leaves ptr short of end, so the default is returned, as it is
    // for a number too large for int.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return defaultValue;
    return value;
}

bool CMemorySettingsStore::WriteInt(const std::string &section, const std::string &name, int value)
{
    m_values[{section, name}] = std::to_string(value);
    return true;
}

std::string CMemorySettingsStore::GetString(const std::string &section, const std::string &name,
                                            const std::string &defaultValue) const
{
    const auto it = m_values.find({section, name});
    return it == m_values.end() ? defaultValue : it->second;
}

bool CMemorySettingsStore::WriteString(const std::string &section, const std::string &name,
                                       const std::string &value)
{
    m_values[{section, name}] = value;
    return true;
}

bool CMemorySettingsStore::Contains(const std::string &section, const std::string &name) const
{
    return m_values.count({section, name}) != 0;
}

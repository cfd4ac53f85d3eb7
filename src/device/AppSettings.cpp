/*
 * Gives typed access to program settings kept in an ISettingsStore. Each getter reads the store
 * anew and supplies a default for missing values, and each setter passes on the store's success
 * result. Nothing is cached in these methods, so a getter reflects whatever the store currently
 * returns.
 */
#include "device/AppSettings.h"

#include "device/ISettingsStore.h"

#include <algorithm>
#include <cstdio>

// Pads to at least two digits, so role 3 is "color03". Reading and writing share this helper,
// which keeps their keys identical.
std::string CAppSettings::ColorValueName(int role)
{
    char name[16];
    std::snprintf(name, sizeof name, "color%02d", role);
    return name;
}

std::string CAppSettings::HistoryValueName(int index)
{
    return "History" + std::to_string(index);
}

std::string CAppSettings::MidiIn() const
{
    return m_store.GetString(kAppSection, kMidiIn, "");
}

std::string CAppSettings::MidiOut() const
{
    return m_store.GetString(kAppSection, kMidiOut, "");
}

// An unset auxiliary input reads as kNoPort, unlike the main ports, which read as an empty name.
std::string CAppSettings::Aux1In() const
{
    return m_store.GetString(kAppSection, kAux1In, kNoPort);
}

std::string CAppSettings::Aux2In() const
{
    return m_store.GetString(kAppSection, kAux2In, kNoPort);
}

int CAppSettings::CheckedDelayMs(int stored)
{
    // An out-of-range delay falls back to the default instead of the nearest limit; 0 and
    // kMaxDelayMs themselves are accepted.
    return stored >= 0 && stored <= kMaxDelayMs ? stored : kDefaultDelayMs;
}

int CAppSettings::DelayMs() const
{
    return CheckedDelayMs(m_store.GetInt(kAppSection, kDelay, kDefaultDelayMs));
}

bool CAppSettings::SetMidiIn(const std::string &name)
{
    return m_store.WriteString(kAppSection, kMidiIn, name);
}

bool CAppSettings::SetMidiOut(const std::string &name)
{
    return m_store.WriteString(kAppSection, kMidiOut, name);
}

bool CAppSettings::SetAux1In(const std::string &name)
{
    return m_store.WriteString(kAppSection, kAux1In, name);
}

bool CAppSettings::SetAux2In(const std::string &name)
{
    return m_store.WriteString(kAppSection, kAux2In, name);
}

bool CAppSettings::SetDelayMs(int delayMs)
{
    return m_store.WriteInt(kAppSection, kDelay, delayMs);
}

int CAppSettings::Color(int role, int defaultColor) const
{
    return m_store.GetInt(kColorsSection, ColorValueName(role), defaultColor);
}

bool CAppSettings::SetColor(int role, int color)
{
    return m_store.WriteInt(kColorsSection, ColorValueName(role), color);
}

std::vector<std::string> CAppSettings::History(const std::string &section) const
{
    std::vector<std::string> entries;
    for (int i = 0; i < kHistoryCount; ++i) {
        std::string entry = m_store.GetString(section, HistoryValueName(i), "");
        // The first empty or missing entry ends the list, so entries stored behind a gap are not
        // returned.
        if (entry.empty())
            break;
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool CAppSettings::SetHistory(const std::string &section, const std::vector<std::string> &entries)
{
    // Entries beyond kHistoryCount are left out, matching the number History reads.
    const int count = std::min(static_cast<int>(entries.size()), kHistoryCount);
    bool ok = true;
    // The write comes before "&& ok", so one failure does not stop the remaining entries from
    // being written, yet the result still reports it.
    for (int i = 0; i < count; ++i)
        ok = m_store.WriteString(section, HistoryValueName(i), entries[i]) && ok;
    return ok;
}

/*
 * Caches one direction's port names and finds their positions; indexes refer to the list as last
 * read, until Refresh replaces it.
 */
#include "midi/CMidiPorts.h"

#include <algorithm>

CMidiPorts::CMidiPorts(IMidiService &service, MidiDirection direction)
    : m_service(service), m_direction(direction)
{
    Refresh();
}

void CMidiPorts::Refresh()
{
    m_names = m_service.GetPortNames(m_direction);
}

int CMidiPorts::Find(const std::string &name) const
{
    const auto it = std::find(m_names.begin(), m_names.end(), name);
    return it == m_names.end() ? -1 : static_cast<int>(it - m_names.begin());
}

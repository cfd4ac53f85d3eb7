/*
 * Joins several services into one by appending their port lists and by forwarding an open call to
 * the first service that lists the name. The lists are asked for again on each call, so the set
 * keeps no names that could go stale.
 */
#include "midi/CMidiServiceSet.h"

#include <algorithm>

std::vector<std::string> CMidiServiceSet::GetPortNames(MidiDirection direction)
{
    std::vector<std::string> names;
    for (IMidiService *service : m_services) {
        // When the first service lists 2 ports, the second service's first port gets index 2.
        auto more = service->GetPortNames(direction);
        names.insert(names.end(), more.begin(), more.end());
    }
    return names;
}

IMidiService *CMidiServiceSet::FindService(MidiDirection direction, const std::string &name)
{
    // For a name listed twice the service added first wins.
    for (IMidiService *service : m_services) {
        const auto names = service->GetPortNames(direction);
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            return service;
        }
    }
    return nullptr;
}

std::unique_ptr<IMidiInConnection>
CMidiServiceSet::OpenIn(const std::string &name, MidiInputCallback callback, MidiResult &result)
{
    IMidiService *service = FindService(MidiDirection::In, name);
    if (service == nullptr) {
        // No service was asked to open, so the set has to fill in the result itself.
        result = MidiResult::Failure("No MIDI input port named \"" + name + "\"");
        return nullptr;
    }
    return service->OpenIn(name, std::move(callback), result);
}

std::unique_ptr<IMidiOutConnection> CMidiServiceSet::OpenOut(const std::string &name,
                                                             MidiResult &result)
{
    IMidiService *service = FindService(MidiDirection::Out, name);
    if (service == nullptr) {
        result = MidiResult::Failure("No MIDI output port named \"" + name + "\"");
        return nullptr;
    }
    return service->OpenOut(name, result);
}

/*
 * Builds the two services and registers them in one set, the system's first and the virtual
 * instrument's second; the factory passes its arguments on unchanged.
 */
#include "platform/MidiServices.h"

CMidiServices::CMidiServices(const std::string &clientName, const SimOptions &options,
                             SimDelivery delivery)
    : m_system(clientName), m_virtual(options, delivery)
{
    m_set.Add(m_system);
    m_set.Add(m_virtual.Service());
}

std::unique_ptr<CMidiServices> MakeMidiServices(const std::string &clientName,
                                                const SimOptions &options, SimDelivery delivery)
{
    return std::make_unique<CMidiServices>(clientName, options, delivery);
}

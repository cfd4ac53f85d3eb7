/*
 * Keeps what both port directions share: the chosen name and index, the check of that index
 * against the ports installed now, and the posting of error boxes.
 */
#include "midi/CMidiPort.h"

#include "midi/CMidiPorts.h"
#include "midi/IUiDispatcher.h"

CMidiPort::CMidiPort(IMidiService &service, IUiDispatcher &dispatcher, MidiErrorCallback onError)
    : m_service(service), m_dispatcher(dispatcher), m_onError(std::move(onError))
{}

void CMidiPort::SetName(const std::string &name, const CMidiPorts &names)
{
    if (name.empty()) {
        return;
    }
    m_name = name;
    m_deviceIndex = names.Find(name);
}

bool CMidiPort::HasValidIndex() const
{
    return m_deviceIndex >= 0 && m_deviceIndex < GetNumDevs();
}

void CMidiPort::ReportError(MidiErrorBox box) const
{
    if (!m_onError) {
        return;
    }
    // The task holds its own callback and box, so it does not need the port.
    m_dispatcher.Post([onError = m_onError, box = std::move(box)] { onError(box); });
}

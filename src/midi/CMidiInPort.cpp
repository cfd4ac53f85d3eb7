/*
 * Opens an input connection by name and routes each received message on the service's thread:
 * ClassifyInput decides, the bytes may go to the send queue, and an event or a copy may go to the
 * sink through the dispatcher. Start needs a successful Open before it. Both leave their outcome
 * in m_lastResult, which CheckError turns into an error box.
 */
#include "midi/CMidiInPort.h"

#include "midi/CSendQueue.h"
#include "midi/IMidiInputSink.h"
#include "midi/IUiDispatcher.h"
#include "midi/MidiMessages.h"

#include <vector>

CMidiInPort::CMidiInPort(IMidiService &service, IUiDispatcher &dispatcher,
                         MidiErrorCallback onError)
    : CMidiPort(service, dispatcher, std::move(onError))
{}

CMidiInPort::~CMidiInPort()
{
    Close();
}

int CMidiInPort::GetNumDevs() const
{
    return static_cast<int>(m_service.GetPortNames(MidiDirection::In).size());
}

bool CMidiInPort::CheckError()
{
    if (m_lastResult.Ok()) {
        return false;
    }
    ReportError({"Midi In Error", m_lastResult.errorText, true});
    return true;
}

bool CMidiInPort::Open(IMidiInputSink &sink, CSendQueue *passThrough)
{
    if (IsOpen() || !HasValidIndex()) {
        return false;
    }
    // Runs on the service's thread: filter, pass controller data through, and hand a copy of
    // what the device wants to the UI thread.
    IUiDispatcher *dispatcher = &m_dispatcher;
    // Capturing these pointers instead of this keeps the callback off the port's own members,
    // which the UI thread uses without a lock.
    IMidiInputSink *target = &sink;
    auto notify = [dispatcher, target, passThrough](std::span<const std::uint8_t> message) {
        const MidiInputAction action = ClassifyInput(message, passThrough != nullptr);
        if (action.passThrough && passThrough != nullptr) {
            passThrough->Send(std::vector<std::uint8_t>(message.begin(), message.end()));
        }
        if (action.sysex) {
            // The task may run after this callback has returned, so it owns its bytes instead of
            // holding the span.
            dispatcher->Post(
                [target, copy = std::vector<std::uint8_t>(message.begin(), message.end())] {
                    target->OnInputSysex(copy);
                });
        } else if (action.shortEvent) {
            dispatcher->Post([target, event = *action.shortEvent] { target->OnInputShort(event); });
        }
    };
    m_connection = m_service.OpenIn(m_name, std::move(notify), m_lastResult);
    // A null connection with a good result would pass CheckError, so it is recorded as a failure
    // first.
    if (m_connection == nullptr && m_lastResult.Ok()) {
        m_lastResult = MidiResult::Failure("");
    }
    if (CheckError()) {
        m_connection.reset();
        return false;
    }
    return true;
}

bool CMidiInPort::Start()
{
    if (!IsOpen()) {
        return false;
    }
    m_lastResult = m_connection->Start();
    return !CheckError();
}

void CMidiInPort::Close()
{
    m_connection.reset();
}

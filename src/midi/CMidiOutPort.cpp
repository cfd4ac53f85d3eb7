/*
 * Sends bytes to an output connection under one mutex, so a Close on the UI thread cannot cut into
 * a send on another thread. Short messages, including those built for control and program changes,
 * end in the SendShort that takes a span, which tells of failure only by its return value;
 * SendLong also stores its result and raises the error box. The mutex is not recursive, so code
 * that already holds it calls CheckErrorLocked, not CheckError.
 */
#include "midi/CMidiOutPort.h"

#include "midi/MidiMessages.h"

#include <vector>

CMidiOutPort::CMidiOutPort(IMidiService &service, IUiDispatcher &dispatcher,
                           MidiErrorCallback onError)
    : CMidiPort(service, dispatcher, std::move(onError))
{}

CMidiOutPort::~CMidiOutPort()
{
    Close();
}

bool CMidiOutPort::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_connection != nullptr;
}

int CMidiOutPort::GetNumDevs() const
{
    return static_cast<int>(m_service.GetPortNames(MidiDirection::Out).size());
}

bool CMidiOutPort::CheckError()
{
    std::lock_guard lock(m_mutex);
    return CheckErrorLocked();
}

bool CMidiOutPort::CheckErrorLocked()
{
    if (m_lastResult.Ok()) {
        return false;
    }
    ReportError({"MIDI Out Error", m_lastResult.errorText, false});
    return true;
}

bool CMidiOutPort::Open()
{
    // IsOpen takes the mutex itself, so it has to run before the lock below.
    if (IsOpen() || !HasValidIndex()) {
        return false;
    }
    // The service opens the port into locals without the mutex held, so IsOpen and the send
    // methods do not wait for it.
    MidiResult result;
    auto connection = m_service.OpenOut(m_name, result);
    if (connection == nullptr && result.Ok()) {
        result = MidiResult::Failure("");
    }
    std::lock_guard lock(m_mutex);
    m_lastResult = result;
    if (CheckErrorLocked()) {
        return false;
    }
    m_connection = std::move(connection);
    return true;
}

void CMidiOutPort::Close()
{
    // Declared outside the locked block, so the connection is destroyed after the mutex is
    // released.
    std::unique_ptr<IMidiOutConnection> closing;
    {
        std::lock_guard lock(m_mutex);
        closing = std::move(m_connection);
    }
    // A send in progress finished before the lock was taken; the connection closes here.
}

bool CMidiOutPort::SendShort(std::uint32_t packedMessage)
{
    const std::vector<std::uint8_t> bytes = UnpackShortMessage(packedMessage);
    return SendShort(std::span<const std::uint8_t>(bytes));
}

bool CMidiOutPort::SendShort(std::span<const std::uint8_t> message)
{
    std::lock_guard lock(m_mutex);
    if (m_connection == nullptr || message.empty()) {
        return false;
    }
    // The result is not stored, so a later CheckError still speaks of the last open or long send.
    return m_connection->SendShort(message).Ok();
}

void CMidiOutPort::SendControlChange(int controller, int value, int zeroBasedChannel)
{
    // The masks keep status and data bytes in range: channel 17 wraps to 1 and a value of 200
    // becomes 72.
    const std::uint8_t bytes[] = {
        static_cast<std::uint8_t>(kControlChangeChannel1 + (zeroBasedChannel & 0x0F)),
        static_cast<std::uint8_t>(controller & 0x7F), static_cast<std::uint8_t>(value & 0x7F)};
    SendShort(std::span<const std::uint8_t>(bytes));
}

void CMidiOutPort::SendProgramChange(int bankHigh, int bankLow, int program, int zeroBasedChannel)
{
    for (const auto &message :
         ProgramChangeMessages(bankHigh, bankLow, program, zeroBasedChannel)) {
        SendShort(std::span<const std::uint8_t>(message));
    }
}

std::size_t CMidiOutPort::SendLong(std::span<const std::uint8_t> message)
{
    std::lock_guard lock(m_mutex);
    if (m_connection == nullptr || message.empty()) {
        return 0;
    }
    m_lastResult = m_connection->SendLong(message);
    return CheckErrorLocked() ? 0 : message.size();
}

#pragma once

#include "midi/CMidiPort.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

/// The output port to the instrument. Open and Close run on the UI thread. The send operations
/// are synchronous and are meant for the send queue's worker (CSendQueue), which is how the rest
/// of the program sends; they may be called from any thread and are serialized by the port.
class CMidiOutPort final : public CMidiPort
{
  public:
    CMidiOutPort(IMidiService &service, IUiDispatcher &dispatcher, MidiErrorCallback onError = {});
    ~CMidiOutPort() override;

    /// Opens the port. Fails silently when the device index is not valid; a service error is
    /// reported in the "MIDI Out Error" box.
    bool Open();
    void Close();

    bool IsOpen() const override;
    int GetNumDevs() const override;
    bool CheckError() override;

    /// Sends a packed short message, status + (data 1 << 8) + (data 2 << 16), with as many bytes
    /// as the status calls for. Service errors are ignored; false when not sent.
    bool SendShort(std::uint32_t packedMessage);
    /// Sends the bytes of a short message as they stand. Service errors are ignored.
    bool SendShort(std::span<const std::uint8_t> message);
    /// Control change on a 0-based channel.
    void SendControlChange(int controller, int value, int zeroBasedChannel);
    /// Bank select and program change, see ProgramChangeMessages.
    void SendProgramChange(int bankHigh, int bankLow, int program, int zeroBasedChannel);
    /// Sends one System Exclusive message and returns when the service has finished with the
    /// bytes. Returns the number of bytes sent, or 0 when the port is closed, the message is empty
    /// or the service failed (which is reported in the "MIDI Out Error" box).
    std::size_t SendLong(std::span<const std::uint8_t> message);

  private:
    bool CheckErrorLocked();

    mutable std::mutex m_mutex; // guards m_connection and m_lastResult against the send thread
    std::unique_ptr<IMidiOutConnection> m_connection;
};

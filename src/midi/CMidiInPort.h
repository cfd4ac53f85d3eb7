#pragma once

#include "midi/CMidiPort.h"

#include <memory>

class CSendQueue;
class IMidiInputSink;

/// An input port: the instrument input or one of the controller inputs. Received messages are
/// filtered on the service's thread (see ClassifyInput) and handed to the sink on the UI thread in
/// arrival order; data of a controller input is also passed through to the output via the send
/// queue. Open, Start and Close run on the UI thread.
class CMidiInPort final : public CMidiPort
{
  public:
    CMidiInPort(IMidiService &service, IUiDispatcher &dispatcher, MidiErrorCallback onError = {});
    ~CMidiInPort() override;

    /// Opens the port. Fails silently when the device index is not valid; a service error is
    /// reported in the "Midi In Error" box. passThrough is the queue of the output port for a
    /// controller input, null for the instrument input. sink and passThrough must stay alive
    /// while the port is open, and the dispatcher as long as tasks it posted may run.
    bool Open(IMidiInputSink &sink, CSendQueue *passThrough = nullptr);
    /// Starts input; nothing is received before. A service error is reported and gives false.
    bool Start();
    /// Closes the port when open; no message is delivered from the service after it returns.
    void Close();

    bool IsOpen() const override { return m_connection != nullptr; }
    int GetNumDevs() const override;
    bool CheckError() override;

  private:
    std::unique_ptr<IMidiInConnection> m_connection;
};

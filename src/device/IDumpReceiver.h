#pragma once

class CMidiBuffer;
class CMidiDevice;

/// A running reader of bulk dumps as the device sees it: it attaches itself to its device
/// (CMidiDevice::AddDumpReader) while it runs and detaches itself before it is destroyed. It hears
/// every processed message, also while the device does not offer messages to its panels. Calls
/// come on the user-interface thread.
class IDumpReceiver
{
  public:
    virtual ~IDumpReceiver() = default;
    /// The device the reader works for; the device attaches only its own readers.
    virtual const CMidiDevice *GetMidiDevice() const = 0;
    /// A decoded parameter change or bulk block; the buffer lives only for the call.
    virtual void OnMessage(const CMidiBuffer &buffer) = 0;
};

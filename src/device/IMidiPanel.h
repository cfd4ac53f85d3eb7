#pragma once

class CMidiBuffer;
class IPanelDevice;

/// A panel of parameter controls as the device sees it. The panel attaches itself to its device
/// (CMidiDevice::AddPanel) while it exists and detaches itself before it is destroyed. All calls
/// come on the user-interface thread.
class IMidiPanel
{
  public:
    virtual ~IMidiPanel() = default;
    /// The device the panel was built for; the device attaches only its own panels.
    virtual const IPanelDevice *GetMidiDevice() const = 0;
    /// Offers a received message to every control; each picks out its own parameter.
    virtual void ReceiveAll(const CMidiBuffer &buffer) = 0;
    /// A note on (channel 1) for the controls that learn notes.
    virtual void LearnNote(int note, int velocity) = 0;
    /// A control change (channel 1, not bank select) for the controls bound to that controller.
    virtual void ControlChange(int controller, int value) = 0;
    /// Asks the instrument for the parameters of the controls of group (0 = all) and request id
    /// (0 = any).
    virtual void RequestAll(int group, int requestId) = 0;
    /// A key press the main window passes on.
    virtual void HotKeyAll(int keyCode) = 0;
};

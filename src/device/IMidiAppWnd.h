#pragma once

#include <string>

class CMidiBuffer;

/// Hears about every message the device has processed.
class IMidiReceiver
{
  public:
    virtual ~IMidiReceiver() = default;
    /// A decoded parameter change or bulk block from the instrument (or fed in from a file or the
    /// clipboard). The buffer lives only for the call.
    virtual void OnReceive(const CMidiBuffer &buffer) = 0;
};

/// What the device, its panels and its bank reader report to the main window. All calls come on
/// the user-interface thread. The operations the window ignores may be left as they are.
class IMidiAppWnd : public IMidiReceiver
{
  public:
    /// The instrument answered the identity request (connection state 3).
    virtual void OnConnected() {}
    /// The first edit after the device's modified flag was clear.
    virtual void OnModified() {}
    /// A text for the status bar: part 0 the connection state, part 1 the last parameter change
    /// sent, as hex text.
    virtual void SetStatusText(const std::string &text, int part) = 0;
    /// Asked before a patch control without a parameter address selects another program, which
    /// replaces the edit buffer: false keeps the current one.
    virtual bool MayReplacePerformance() { return true; }
    /// A patch control has sent a new selection; address -1 when it has no parameter address.
    virtual void OnPatchSelected(int address) { static_cast<void>(address); }
    /// An edit or combo control has sent a parameter change for this effective address.
    virtual void OnParameterSent(int address) { static_cast<void>(address); }
    /// A note on received on MIDI channel 1 (after the panels had it).
    virtual void OnNoteOn(int note, int velocity)
    {
        static_cast<void>(note);
        static_cast<void>(velocity);
    }
    /// A control change received on MIDI channel 1 (after the panels had it).
    virtual void OnController(int controller, int value)
    {
        static_cast<void>(controller);
        static_cast<void>(value);
    }
    /// The bank reader has read the name of one program (bankKey = bank select MSB * 256 + LSB).
    virtual void OnDumpProgress(int bankKey, int program, const std::string &name)
    {
        static_cast<void>(bankKey);
        static_cast<void>(program);
        static_cast<void>(name);
    }
    /// The bank reader has finished (done, timed out or cancelled).
    virtual void OnDumpFinished() {}
};

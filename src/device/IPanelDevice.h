#pragma once

class BankVector;
class IBankNames;
class IMidiPanel;
class ISettingsStore;
class MidiWord;

/// What panels, their controls and the dialogs they open use of the device besides parameter
/// changes and requests (IParameterSink): attaching a panel so that it hears the instrument,
/// selecting a program, the voice banks, the bank names and the settings store. The device
/// implements it; widgets and dialogs never see the concrete device. UI thread only.
class IPanelDevice
{
  public:
    virtual ~IPanelDevice() = default;

    /// Appends a panel when it is not null and was built for this device; not owned.
    virtual void AddPanel(IMidiPanel *panel) = 0;
    /// Removes the panel if attached.
    virtual void RemovePanel(IMidiPanel *panel) = 0;

    /// Bank select (on channel 1) and program change on the 0-based channel.
    virtual void SelectProgram(int program, const MidiWord &bank, int zeroBasedChannel) = 0;
    /// A patch selector has sent a new patch (-1: it selected a program instead); passed to the
    /// main window.
    virtual void OnPatchSelected(int effectiveAddress) = 0;
    /// Whether a patch selector without an address may select a program now (see IPatchSink).
    virtual bool MaySelectProgram() { return true; }

    /// The voice bank lists the part strips' patch selectors offer.
    virtual BankVector &GetVoiceBanks() = 0;
    /// The names of the banks.
    virtual const IBankNames &BankNames() const = 0;
    /// The per-user settings store (the dialogs keep their history there).
    virtual ISettingsStore &GetSettings() const = 0;
};

#pragma once

#include <string>

class CMidiDevice;
class DumpReader;
class IBankNames;
class MidiWord;

/// What a bulk dump reader needs from the device it reads for. The device implements it; the
/// reader keeps a reference, so the device must outlive the reader. All calls on the UI thread.
class IDumpReaderHost
{
  public:
    virtual ~IDumpReaderHost() = default;

    /// Asks the instrument for the bulk dump of one memory location (a program of a bank); sends
    /// nothing and returns false when the bank or program has no memory location.
    virtual bool RequestLocation(int program, const MidiWord &bank) = 0;

    /// Offers every received message to reader from now on (after the panels, before the main
    /// window), in the order the readers were added. Not owned.
    virtual void AddDumpReader(DumpReader *reader) = 0;
    /// Stops offering messages to reader; nothing when it was not added.
    virtual void RemoveDumpReader(DumpReader *reader) = 0;

    /// While off, received messages are not offered to the editor's panels; readers and the main
    /// window still get them.
    virtual void SetReceiveDispatch(bool on) = 0;

    /// Reloads the device's bank lists (and so the names files), so new names reach the menus.
    virtual void LoadBanks() = 0;

    /// The folder of the device's own files, where the bank-name files live.
    virtual const std::string &GetDataFolder() const = 0;
    /// Names banks for the section of a bank-name file (GetBankName with the map).
    virtual const IBankNames &GetBankNames() const = 0;

    /// Tells the main window, when one is attached, that a bank reading has ended.
    virtual void OnDumpFinished() = 0;

    /// The device this host is, so that the device accepts the reader as one of its own
    /// (IDumpReceiver::GetMidiDevice); null for a host that is not a device.
    virtual const CMidiDevice *GetMidiDevice() const { return nullptr; }
};

#pragma once

class MidiWord;

/// What a patch selector needs from the device besides parameter changes: selecting a program on
/// the instrument and telling the main window about a new selection. The panels reach the device
/// through it; tests use a fake. UI thread only.
class IPatchSink
{
  public:
    virtual ~IPatchSink() = default;
    /// Bank select and program change on the 0-based MIDI channel.
    virtual void SelectProgram(int program, const MidiWord &bank, int zeroBasedChannel) = 0;
    /// A patch selector has sent a new patch; effectiveAddress is -1 for a selector without a
    /// parameter address (it selected the program instead).
    virtual void OnPatchSelected(int effectiveAddress) = 0;
    /// Asked before a selector without a parameter address selects a program (which replaces
    /// what the instrument's edit buffer holds): false keeps the current one.
    virtual bool MaySelectProgram() { return true; }
};

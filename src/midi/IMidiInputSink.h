#pragma once

#include <cstdint>
#include <span>

/// A note-on or control-change event received on MIDI channel 1.
struct MidiShortEvent
{
    enum class Kind
    {
        NoteOn = 0,
        ControlChange = 1,
    };
    Kind kind = Kind::NoteOn;
    int number = 0; ///< note or controller number, 0..127
    int value = 0;  ///< velocity or controller value, 0..127
};

/// Receives what the input ports deliver, on the user-interface thread, in arrival order.
/// Implemented by the device.
class IMidiInputSink
{
  public:
    virtual ~IMidiInputSink() = default;
    /// A note on or a control change (controller not 0 or 32), both on channel 1 only.
    virtual void OnInputShort(const MidiShortEvent &event) = 0;
    /// One whole System Exclusive message, F0 ... F7; the bytes are valid during the call only.
    virtual void OnInputSysex(std::span<const std::uint8_t> message) = 0;
};

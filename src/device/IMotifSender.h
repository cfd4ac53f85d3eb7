#pragma once

#include "device/SysexTemplate.h"

#include <string>

class MidiBufferVector;

/// What the whole-performance operations (initial performance, voice copy) need from the Motif ES
/// device: its template properties, its two send operations and its capture vector. The device
/// implements it; tests and caldera-cli give a recording stand-in. UI thread only.
class IMotifSender
{
  public:
    virtual ~IMotifSender() = default;

    /// Manufacturer, model identifier and device number for BuildSysex, read at each call.
    virtual SysexDeviceProperties GetSysexProperties() const = 0;

    /// Sends one message given as hex text (blanks only as separators, up to its first F7) at once,
    /// without a pause after it. False when the send failed.
    virtual bool SendHex(const std::string &text) = 0;

    /// Cuts hex text into messages, keeps the parameter changes and bulk blocks and sends them in
    /// order, pausing the SysEx interval after each one.
    virtual void SendHexList(const std::string &text) = 0;

    /// The device's capture vector: received messages whose block address is in its capture
    /// address list are kept there in arrival order. Owned by the device.
    virtual MidiBufferVector &GetCaptureVector() = 0;
};

#pragma once

#include "device/IMotifSender.h"
#include "midi/MidiBufferVector.h"

#include <string>
#include <vector>

/// Records what the whole-performance operations send, in order; owns a capture vector.
class CFakeMotifSender final : public IMotifSender
{
  public:
    /// One send: which operation and its text.
    struct Sent
    {
        bool list; ///< SendHexList (paced run) rather than SendHex (single message)
        std::string text;
    };

    SysexDeviceProperties GetSysexProperties() const override { return properties; }
    bool SendHex(const std::string &text) override
    {
        sent.push_back({false, text});
        return true;
    }
    void SendHexList(const std::string &text) override { sent.push_back({true, text}); }
    MidiBufferVector &GetCaptureVector() override { return capture; }

    /// The texts sent with SendHex, in order.
    std::vector<std::string> SingleMessages() const
    {
        std::vector<std::string> texts;
        for (const Sent &s : sent) {
            if (!s.list) {
                texts.push_back(s.text);
            }
        }
        return texts;
    }

    SysexDeviceProperties properties;
    MidiBufferVector capture;
    std::vector<Sent> sent;
};

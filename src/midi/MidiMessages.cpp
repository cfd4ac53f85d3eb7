/*
 * Works out from the status byte how long a short message is and what becomes of a received one,
 * and builds the bytes of a program change. The functions keep no state and touch no port: they
 * return a length, bytes or a MidiInputAction, and the caller does the dispatching and sending.
 */
#include "midi/MidiMessages.h"

int ShortMessageLength(std::uint8_t status)
{
    if (status < 0x80) {
        return 0;
    }
    if (status < 0xF0) {
        // The low four bits hold the channel, so they are masked off: C5 becomes C0, which has one
        // data byte and gives 2.
        const int kind = status & 0xF0;
        return (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
    }
    switch (status) {
    case 0xF1: // time code quarter frame
    case 0xF3: // song select
        return 2;
    case 0xF2: // song position
        return 3;
    case kSysexStart:
    case kSysexEnd:
        return 0;
    default: // tune request, real-time messages, undefined system bytes
        return 1;
    }
}

std::vector<std::uint8_t> UnpackShortMessage(std::uint32_t packed)
{
    const auto status = static_cast<std::uint8_t>(packed & 0xFF);
    std::vector<std::uint8_t> bytes{status, static_cast<std::uint8_t>((packed >> 8) & 0xFF),
                                    static_cast<std::uint8_t>((packed >> 16) & 0xFF)};
    const int length = ShortMessageLength(status);
    // Starts from three bytes and cuts: 0x05C0 unpacks to C0 05 00 and ends as C0 05. A status of
    // length 0 still leaves its own byte, so the result is not empty.
    bytes.resize(length > 0 ? static_cast<std::size_t>(length) : 1);
    return bytes;
}

bool IsWholeSysex(std::span<const std::uint8_t> message)
{
    return message.size() >= 2 && message.front() == kSysexStart && message.back() == kSysexEnd;
}

MidiInputAction ClassifyInput(std::span<const std::uint8_t> message, bool fromControllerPort)
{
    MidiInputAction action;
    if (message.empty()) {
        return action;
    }
    const std::uint8_t status = message[0];
    if (status == kSysexStart) {
        // A fragment such as F0 43 is withheld from the device but still passed through from a
        // controller port.
        action.sysex = IsWholeSysex(message);
        action.passThrough = fromControllerPort;
        return action;
    }
    // Returning before passThrough is set keeps these two off the output even for a controller
    // port.
    if (status == kTimingClock || status == kActiveSensing) {
        return action;
    }
    // Missing data bytes count as 0, so a truncated message is not read past its end.
    const int data1 = message.size() > 1 ? message[1] : 0;
    const int data2 = message.size() > 2 ? message[2] : 0;
    // A velocity of 0 is not filtered out; it arrives as a NoteOn with value 0.
    if (status == kNoteOnChannel1) {
        action.shortEvent = MidiShortEvent{MidiShortEvent::Kind::NoteOn, data1, data2};
    } else if (status == kControlChangeChannel1 && data1 != kBankSelectMsb &&
               data1 != kBankSelectLsb) {
        action.shortEvent = MidiShortEvent{MidiShortEvent::Kind::ControlChange, data1, data2};
    }
    action.passThrough = fromControllerPort;
    return action;
}

std::vector<std::vector<std::uint8_t>> ProgramChangeMessages(int bankHigh, int bankLow, int program,
                                                             int zeroBasedChannel)
{
    std::vector<std::vector<std::uint8_t>> messages;
    // One negative argument drops the bank select pair: bank high -1 with program 5 on channel 0
    // yields just C0 05.
    if (bankHigh >= 0 && bankLow >= 0 && program >= 0) {
        // Bank select always goes on channel 1, whatever the program change's channel.
        messages.push_back(
            {kControlChangeChannel1, kBankSelectMsb, static_cast<std::uint8_t>(bankHigh & 0x7F)});
        messages.push_back(
            {kControlChangeChannel1, kBankSelectLsb, static_cast<std::uint8_t>(bankLow & 0x7F)});
    }
    if (program >= 0 && program <= 127) {
        // The mask keeps the status within C0..CF: channel 9 gives C9, and 16 wraps round to C0.
        messages.push_back(
            {static_cast<std::uint8_t>(kProgramChangeChannel1 + (zeroBasedChannel & 0x0F)),
             static_cast<std::uint8_t>(program)});
    }
    return messages;
}

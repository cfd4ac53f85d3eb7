#pragma once

#include "base/MidiWord.h"
#include "device/SysexTemplate.h"

#include <string>
#include <vector>

class IMotifSender;
class MidiBufferVector;

/// Location of the voice edit buffer (bulk request, header and footer 0E 0F 00 / 0F 0F 00).
constexpr int kVoiceEditBufferLocation = 0x0F00;

/// Voice edit buffer blocks read by the voice copy.
constexpr int kVoiceCommonBlock = 0x407000;       ///< name, category, arpeggio, quick-edit values
constexpr int kVoiceGeneralBlock = 0x400000;      ///< mono/poly, pitch bend, portamento, sends
constexpr int kVoiceGeneralExtraBlock = 0x400040; ///< captured with the voice, not copied
constexpr int kVoiceReverbBlock = 0x400100;
constexpr int kVoiceChorusBlock = 0x400200;
constexpr int kVoiceInsertionABlock = 0x400300;
constexpr int kVoiceInsertionBBlock = 0x400400;

/// What the voice copier copies, as chosen in its dialog. The defaults are the main window's
/// settings before the first copy: no voice, every option on, the first part.
struct VoiceCopyOptions
{
    int program = -1;                    ///< the chosen voice, 0..127
    MidiWord bank;                       ///< its bank select MSB (high) and LSB (low)
    bool importVoice = true;             ///< set the destination part to play the voice
    bool importVoiceName = true;         ///< copy the name and category into the performance
    bool importSystemEffects = true;     ///< copy the voice's reverb and chorus
    bool importArpeggios = true;         ///< copy the voice's arpeggio settings
    bool importInsertEffectsToAd = true; ///< copy the insertion effects, enable them on A/D input
    int zeroBasedPart = 0;               ///< destination part 0..3
};

/// One parameter change the voice copy sends: size data bytes of 7 bits, unsigned.
struct VoiceParameterChange
{
    int address;
    int size;
    long long value;

    bool operator==(const VoiceParameterChange &) const = default;
};

/// Empties the capture vector and sets its capture address list to the voice block list of
/// location hh ll (hh * 256 + ll): the bulk header 0E hh ll, 40 70 00, 40 00 00, 40 00 40,
/// 40 01 00, 40 02 00, 40 03 00, 40 04 00 and the bulk footer 0F hh ll.
void SetVoiceCaptureList(MidiBufferVector &capture, int location);
void SetVoiceCaptureList(IMotifSender &sender, int location);

/// The parameter changes that set up the performance from the voice captured in captured, in
/// sending order. Empty unless captured holds the bulk blocks 40 70 00, 40 00 00, 40 01 00,
/// 40 02 00, 40 03 00 and 40 04 00; the first bulk block of each address is read, and a voice
/// byte beyond the end of its block reads as 0xFF (sent as 7F).
std::vector<VoiceParameterChange> BuildVoiceCopy(const MidiBufferVector &captured,
                                                 const VoiceCopyOptions &options);

/// A voice copy change as a Motif ES parameter change, F0 43 1n 7F 00 ah am al data… F7.
std::string FormatVoiceParameterChange(const VoiceParameterChange &change,
                                       const SysexDeviceProperties &device);

/// Sends BuildVoiceCopy of the device's capture vector, each message at once with SendHex and no
/// pause between them. mode is the instrument mode the copy targets; it is always 1
/// (performance) and changes nothing.
void CopyVoiceToPart(IMotifSender &sender, const VoiceCopyOptions &options, int mode = 1);

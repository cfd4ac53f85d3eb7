#include "device/VoiceCopy.h"

#include "device/IMotifSender.h"
#include "device/MotifTemplates.h"
#include "device/ParameterAddress.h"
#include "midi/MidiBufferVector.h"

#include <array>
#include <span>

namespace {

constexpr int kBulkHeaderHigh = 0x0E0000;
constexpr int kBulkFooterHigh = 0x0F0000;
constexpr int kPerformanceCommon = 0x300000; // G
constexpr int kPerformancePart = 0x310000;   // P = 31 pp 00

/// A voice byte that lies beyond the end of its block.
constexpr int kMissingByte = 0xFF;

/// The first captured bulk block at address, or nullptr when there is none.
const CMidiBuffer *FindBlock(const MidiBufferVector &captured, int address)
{
    for (const auto &buffer : captured) {
        if (buffer->Kind() == MidiBufferKind::BulkBlock && buffer->Address() == address) {
            return buffer.get();
        }
    }
    return nullptr;
}

/// The captured voice: data byte i of each block it reads.
class CapturedVoice
{
  public:
    explicit CapturedVoice(const MidiBufferVector &captured)
    {
        for (std::size_t i = 0; i < kBlocks.size(); ++i) {
            m_blocks[i] = FindBlock(captured, kBlocks[i]);
        }
    }

    bool IsComplete() const
    {
        for (const CMidiBuffer *block : m_blocks) {
            if (block == nullptr) {
                return false;
            }
        }
        return true;
    }

    /// Data byte index of the block at address, kMissingByte beyond its end.
    int Byte(int address, int index) const
    {
        const std::span<const std::uint8_t> data = Block(address).Data();
        return index >= 0 && static_cast<std::size_t>(index) < data.size() ? data[index]
                                                                           : kMissingByte;
    }

    /// Bytes index and index + 1 as one 14-bit value, each taken as its 7 bits, so the two
    /// bytes go out as they were.
    long long Pair(int address, int index) const
    {
        return (Byte(address, index) & 0x7F) * 128LL + (Byte(address, index + 1) & 0x7F);
    }

  private:
    static constexpr std::array<int, 6> kBlocks = {
        kVoiceCommonBlock, kVoiceGeneralBlock,    kVoiceReverbBlock,
        kVoiceChorusBlock, kVoiceInsertionABlock, kVoiceInsertionBBlock,
    };

    const CMidiBuffer &Block(int address) const
    {
        for (std::size_t i = 0; i < kBlocks.size(); ++i) {
            if (kBlocks[i] == address) {
                return *m_blocks[i];
            }
        }
        return *m_blocks[0]; // not reached: every address read is in kBlocks
    }

    std::array<const CMidiBuffer *, 6> m_blocks{}; // not owned
};

class ChangeList
{
  public:
    void Add(int address, long long value, int size = 1)
    {
        m_changes.push_back({address, size, value});
    }

    std::vector<VoiceParameterChange> Take() { return std::move(m_changes); }

  private:
    std::vector<VoiceParameterChange> m_changes;
};

/// The destination part plays the voice with neutral part settings.
void AddPart(ChangeList &out, const CapturedVoice &voice, const VoiceCopyOptions &options)
{
    const int p = kPerformancePart + options.zeroBasedPart * 0x100;
    const int common = kVoiceCommonBlock;
    const int general = kVoiceGeneralBlock;
    out.Add(p + 0x00, options.bank.high); // Voice: bank MSB, bank LSB, program
    out.Add(p + 0x01, options.bank.low);
    out.Add(p + 0x02, options.program);
    out.Add(p + 0x04, voice.Byte(general, 3)); // Mono/Poly
    out.Add(p + 0x05, 1);                      // Velocity Range low, high
    out.Add(p + 0x06, 127);
    out.Add(p + 0x07, 0); // Key Range low, high
    out.Add(p + 0x08, 127);
    out.Add(p + 0x09, voice.Byte(general, 5)); // PB Upper, PB Lower
    out.Add(p + 0x0A, voice.Byte(general, 6));
    out.Add(p + 0x0B, 64); // VeloDepth, VeloOffset
    out.Add(p + 0x0C, 64);
    out.Add(p + 0x0D, 127);                     // Volume
    out.Add(p + 0x0E, voice.Byte(common, 53));  // Pan
    out.Add(p + 0x10, 1024, 2);                 // Detune 0 Hz
    out.Add(p + 0x12, voice.Byte(general, 11)); // Reverb, Chorus send
    out.Add(p + 0x13, voice.Byte(general, 12));
    out.Add(p + 0x15, 127); // Dry Level, Key
    out.Add(p + 0x16, 64);
    out.Add(p + 0x17, voice.Byte(common, 71)); // Cutoff, Reso
    out.Add(p + 0x18, voice.Byte(common, 72));
    out.Add(p + 0x1A, voice.Byte(general, 8)); // Portamento, PortaTime, PortaMode
    out.Add(p + 0x1B, voice.Byte(general, 9));
    out.Add(p + 0x1C, voice.Byte(general, 7));
    out.Add(p + 0x1E, 0); // Output
    // Receive switches: all on except Arp (bit 1), which follows the voice's arpeggio switch.
    out.Add(p + 0x1F, 0x7D | ((voice.Byte(common, 22) & 1) << 1));
    out.Add(p + 0x20, 127);
    out.Add(p + 0x21, 127);
    out.Add(p + 0x22, voice.Byte(common, 56)); // amplitude envelope Sustain, Attack
    out.Add(p + 0x23, voice.Byte(common, 73));
    out.Add(p + 0x24, 1);                      // Voice Pan
    out.Add(p + 0x25, voice.Byte(common, 55)); // amplitude envelope Decay, Release
    out.Add(p + 0x26, voice.Byte(common, 74));
    out.Add(p + 0x27, 64);                     // filter envelope Sustain
    out.Add(p + 0x28, voice.Byte(common, 57)); // filter envelope Attack, Decay, Release, Depth
    out.Add(p + 0x2A, voice.Byte(common, 58));
    out.Add(p + 0x2B, voice.Byte(common, 59));
    out.Add(p + 0x2C, voice.Byte(common, 61));
    out.Add(p + 0x2E, 54, 2); // part EQ: Low Freq, Low Gain
    out.Add(p + 0x30, 64);
    out.Add(p + 0x32, 141, 2); // Mid Freq, Mid Gain, Mid Reso
    out.Add(p + 0x34, 64);
    out.Add(p + 0x35, 0);
    out.Add(p + 0x36, 231, 2); // Hi Freq, Hi Gain
    out.Add(p + 0x38, 64);
}

/// The ten name characters, then the main and sub category.
void AddName(ChangeList &out, const CapturedVoice &voice)
{
    for (int i = 0; i < 10; ++i) {
        out.Add(kPerformanceCommon + i, voice.Byte(kVoiceCommonBlock, i));
    }
    out.Add(kPerformanceCommon + 0x0C, voice.Byte(kVoiceCommonBlock, 12));
    out.Add(kPerformanceCommon + 0x0D, voice.Byte(kVoiceCommonBlock, 13));
}

/// Arpeggio MIDI output off on channel 1, then the voice's arpeggio type, switches and
/// the nine two-byte settings from velocity rate to the five arpeggio types.
void AddArpeggio(ChangeList &out, const CapturedVoice &voice)
{
    const int g = kPerformanceCommon;
    out.Add(g + 0x11, 0);
    out.Add(g + 0x12, 0);
    out.Add(g + 0x14, voice.Pair(kVoiceCommonBlock, 20), 2);
    for (int i = 22; i <= 33; ++i) {
        out.Add(g + i, voice.Byte(kVoiceCommonBlock, i));
    }
    for (int k = 17; k <= 25; ++k) {
        out.Add(g + 2 * k, voice.Pair(kVoiceCommonBlock, 2 * k), 2);
    }
}

/// Quick-edit offsets centred, the voice's knob function and assignable controllers,
/// common levels, controller numbers and the insertion enable bits.
void AddCommon(ChangeList &out, const CapturedVoice &voice, const VoiceCopyOptions &options)
{
    const int g = kPerformanceCommon;
    const int common = kVoiceCommonBlock;
    out.Add(g + 0x34, voice.Byte(common, 52)); // Knob Function
    out.Add(g + 0x35, 64);                     // Pan
    for (int offset = 0x37; offset <= 0x3D; ++offset) {
        out.Add(g + offset, 64);
    }
    out.Add(g + 0x3E, voice.Byte(common, 62)); // AssignA, AssignB
    out.Add(g + 0x3F, voice.Byte(common, 63));
    for (int offset = 0x40; offset <= 0x44; ++offset) {
        out.Add(g + offset, 64);
    }
    out.Add(g + 0x45, voice.Byte(common, 69)); // Assign1, Assign2
    out.Add(g + 0x46, voice.Byte(common, 70));
    for (int offset = 0x47; offset <= 0x51; ++offset) {
        out.Add(g + offset, 64);
    }
    out.Add(g + 0x52, 127); // Volume
    out.Add(g + 0x53, 64);
    out.Add(g + 0x54, 1);
    out.Add(g + 0x55, 127); // Reverb send
    out.Add(g + 0x56, 127); // Chorus send
    constexpr int kControllers[] = {0x10, 0x11, 2, 4, 0x0B, 1, 0x16, 1};
    for (int i = 0; i < 8; ++i) {
        out.Add(g + 0x58 + i, kControllers[i]);
    }
    // Insertion enable bits: the destination part, plus bit 19 for the A/D input.
    long long enable = 1LL << options.zeroBasedPart;
    if (options.importInsertEffectsToAd) {
        enable += 1LL << 19;
    }
    out.Add(g + 0x60, enable, 4);
}

/// 17 two-byte values from the start of block to base, so the bytes arrive as they were.
void AddEffectPairs(ChangeList &out, const CapturedVoice &voice, int block, int base)
{
    for (int k = 0; k <= 16; ++k) {
        out.Add(base + 2 * k, voice.Pair(block, 2 * k), 2);
    }
}

/// Reverb (17 pairs, return, pan) and chorus (17 pairs, return, pan, send to reverb).
void AddSystemEffects(ChangeList &out, const CapturedVoice &voice)
{
    const int reverb = kPerformanceCommon + 0x0100;
    AddEffectPairs(out, voice, kVoiceReverbBlock, reverb);
    out.Add(reverb + 0x22, voice.Byte(kVoiceReverbBlock, 34));
    out.Add(reverb + 0x23, voice.Byte(kVoiceReverbBlock, 35));
    const int chorus = kPerformanceCommon + 0x0200;
    AddEffectPairs(out, voice, kVoiceChorusBlock, chorus);
    for (int i = 34; i <= 36; ++i) {
        out.Add(chorus + i, voice.Byte(kVoiceChorusBlock, i));
    }
}

/// A flat master equaliser, then the master effect off.
void AddMasterSettings(ChangeList &out)
{
    constexpr int kMasterEq[] = {0x40, 0x0C, 0x07, 0x00, 0x40, 0x14, 0x07, 0x00, 0x40, 0x1C,
                                 0x07, 0x00, 0x40, 0x2C, 0x07, 0x00, 0x40, 0x34, 0x07, 0x00};
    for (int i = 0; i < 20; ++i) {
        out.Add(kPerformanceCommon + 0x1000 + i, kMasterEq[i]);
    }
    out.Add(kPerformanceCommon + 0x1122, 0); // master effect switch
}

} // namespace

void SetVoiceCaptureList(MidiBufferVector &capture, int location)
{
    capture.Clear();
    Vector<std::uint32_t> &list = capture.CaptureAddresses();
    list.RemoveAll();
    const auto header = static_cast<std::uint32_t>(kBulkHeaderHigh | location);
    const auto footer = static_cast<std::uint32_t>(kBulkFooterHigh | location);
    list.Add(header);
    for (const int block :
         {kVoiceCommonBlock, kVoiceGeneralBlock, kVoiceGeneralExtraBlock, kVoiceReverbBlock,
          kVoiceChorusBlock, kVoiceInsertionABlock, kVoiceInsertionBBlock}) {
        list.Add(static_cast<std::uint32_t>(block));
    }
    list.Add(footer);
}

void SetVoiceCaptureList(IMotifSender &sender, int location)
{
    SetVoiceCaptureList(sender.GetCaptureVector(), location);
}

std::vector<VoiceParameterChange> BuildVoiceCopy(const MidiBufferVector &captured,
                                                 const VoiceCopyOptions &options)
{
    const CapturedVoice voice(captured);
    if (!voice.IsComplete()) {
        return {};
    }
    ChangeList out;
    if (options.importVoice) {
        AddPart(out, voice, options);
    }
    if (options.importVoiceName) {
        AddName(out, voice);
    }
    if (options.importArpeggios) {
        AddArpeggio(out, voice);
    }
    AddCommon(out, voice, options);
    if (options.importSystemEffects) {
        AddSystemEffects(out, voice);
    }
    if (options.importInsertEffectsToAd) {
        // Insertion A and B, to go with the enable bit of the A/D input.
        AddEffectPairs(out, voice, kVoiceInsertionABlock, kPerformanceCommon + 0x0300);
        AddEffectPairs(out, voice, kVoiceInsertionBBlock, kPerformanceCommon + 0x0400);
    }
    AddMasterSettings(out);
    return out.Take();
}

std::string FormatVoiceParameterChange(const VoiceParameterChange &change,
                                       const SysexDeviceProperties &device)
{
    return BuildSysex(kMotifParameterChangeTemplate,
                      {change.address, HexGroups(change.value, change.size, false, false)}, device);
}

void CopyVoiceToPart(IMotifSender &sender, const VoiceCopyOptions &options, int /*mode*/)
{
    const SysexDeviceProperties device = sender.GetSysexProperties();
    for (const VoiceParameterChange &change : BuildVoiceCopy(sender.GetCaptureVector(), options)) {
        sender.SendHex(FormatVoiceParameterChange(change, device));
    }
}

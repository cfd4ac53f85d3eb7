// Hex text, splitting, Motif ES decoding and template expansion over arbitrary input: nothing may
// crash, hang or read outside a buffer.
#include "device/CMotifES_Buffer.h"
#include "device/ParameterAddress.h"
#include "device/ParameterLocate.h"
#include "device/SysexTemplate.h"
#include "midi/HexText.h"
#include "midi/MidiBufferVector.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void CheckMessages(const MidiBufferVector &list)
{
    for (const auto &message : list) {
        // Only a framed Motif ES message (F0 43 .. 7F 00 .. F7) may decode as one.
        if (message->Kind() != MidiBufferKind::Other &&
            (message->Size() < 9 || message->GetByte(0) != 0xF0 || message->GetByte(1) != 0x43 ||
             message->GetByte(3) != 0x7F || message->GetByte(4) != 0x00 ||
             message->GetByte(message->Size() - 1) != 0xF7)) {
            __builtin_trap();
        }
        // Every decoded message must keep its data inside its bytes.
        if (message->DataStart() >= 0 &&
            message->DataStart() + message->DataLength() > message->Size()) {
            __builtin_trap();
        }
        ParameterRef parameter;
        parameter.address = message->Address();
        parameter.size = 2;
        (void)ReadParameterValue(parameter, *message);
        parameter.address = message->Address() + 1;
        parameter.nibble = true;
        (void)ReadParameterValue(parameter, *message);
        (void)message->SplitAddress(message->Address());
        (void)SysexChecksum(*message, message->ChecksumStart());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const CMotifESBufferFactory device;

    // The input as hex text.
    MidiBufferVector list;
    list.FromHexText(text, device);
    CheckMessages(list);
    (void)SendHexBytes(text);

    // The input as raw bytes, every piece kept.
    CBuffer raw;
    raw.SetData(data, static_cast<int>(size));
    list.Split(raw, device, true);
    CheckMessages(list);
    for (auto &message : list) {
        message->Relocate(0x310200);
        if (message->Kind() == MidiBufferKind::BulkBlock &&
            SysexChecksum(*message, message->ChecksumStart()) !=
                message->GetByte(message->Size() - 2)) {
            __builtin_trap(); // a relocated block always carries a valid checksum
        }
    }
    CBuffer joined;
    list.Concatenate(joined);
    if (joined.Size() != list.TotalSize()) {
        __builtin_trap();
    }

    // The input as a template, with a few arguments of each kind.
    const std::string hex = raw.GetHexText();
    const std::string result = BuildSysex(text, {0x300052, hex, -1, std::string("01 02"), 7});
    if (result.find("  ") != std::string::npos) {
        __builtin_trap();
    }
    return 0;
}

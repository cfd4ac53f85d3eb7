// Arbitrary bytes as a performance file (.syx / .prf) read the way dump, diff and Load from File
// read one: split into messages, each bulk block checked, the whole dump checked, then every
// parameter listed as the panels show it and compared with the initial performance. Nothing may
// crash or read outside a buffer, and every listed parameter carries at least one raw value.
#include "FuzzEditorData.h"
#include "binding/PerformanceDump.h"
#include "device/CMotifES_Buffer.h"
#include "device/PerformanceCapture.h"
#include "device/PerformanceInit.h"
#include "midi/CBuffer.h"
#include "midi/MidiBufferVector.h"

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzEditorData &editor = FuzzEditor();
    static const std::vector<DumpParameter> initial = [] {
        MidiBufferVector messages;
        messages.FromHexText(BuildInitialPerformanceText({}), CMotifESBufferFactory());
        return DumpPerformance(FuzzEditor().document, FuzzEditor().store, messages);
    }();

    CBuffer source;
    source.SetData(std::span<const std::uint8_t>(data, size));
    MidiBufferVector messages;
    messages.Split(source, CMotifESBufferFactory());
    for (std::size_t i = 0; i < messages.Size(); ++i) {
        const CMidiBuffer &message = *messages[i];
        if (message.Kind() == MidiBufferKind::BulkBlock) {
            (void)BlockDamage(message);
            (void)BlockName(i, message.Address());
        }
    }
    (void)CheckPerformanceDump(messages);

    // Listing every parameter builds every control of the panels, which costs some hundred times
    // more than reading the file; one input in eight (by the sum of its bytes) goes on to the
    // listing, so that the reading is tried often and the listing still sees every kind of file.
    if (std::accumulate(data, data + size, 0u) % 8 != 0) {
        return 0;
    }
    const std::vector<DumpParameter> dump =
        DumpPerformance(editor.document, editor.store, messages);
    for (const DumpParameter &parameter : dump) {
        if (parameter.raw.empty()) {
            __builtin_trap();
        }
        (void)FormatDumpLine(parameter);
    }
    (void)DumpToJson(dump);
    for (const DumpDifference &difference : DiffPerformances(initial, dump)) {
        (void)FormatDiffLine(difference);
    }
    return 0;
}

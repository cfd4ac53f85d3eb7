// Feeds arbitrary text to the INI store and the value-list reader: parsing, entry parsing, list
// loading and the text form must neither crash, hang nor read out of bounds.
#include "templates/IniFile.h"
#include "templates/ValueList.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);

    CIniFile store;
    store.LoadText(text);
    // A second pass exercises the carried-over current section and section replacement.
    store.LoadText(text);

    for (const auto &[name, section] : store) {
        for (int i = -1; i < 8; ++i) {
            (void)ParseValueListEntry(*section, i);
        }
        (void)section->GetInteger("Total");
        MidiValueVector values;
        LoadValueList(values, store, name);
        (void)section->GetText();
    }

    // The text form reads back to the same store (a section with an empty name writes "[]",
    // which reads as a key line, so such stores are left out).
    if (store.FindSection("") != nullptr) {
        return 0;
    }
    CIniFile copy;
    copy.LoadText(store.GetText());
    if (copy.GetText() != store.GetText()) {
        __builtin_trap();
    }
    return 0;
}

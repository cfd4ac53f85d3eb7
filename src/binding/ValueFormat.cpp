/*
 * Converts raw values to display text, through a list of labels when one is loaded and by
 * arithmetic otherwise. LoadValueList must run before GetDisplayText for labels to appear, because
 * an empty list selects the numeric path.
 */
#include "binding/ValueFormat.h"

#include "templates/ValueList.h"

#include <cstdio>

void ValueFormat::LoadValueList(const CIniFile *store)
{
    // Clearing first lets a repeated call replace the entries instead of appending to them.
    valueList.RemoveAll();
    if (items.empty()) {
        return;
    }
    if (items.find('|') == std::string::npos) {
        if (store != nullptr) {
            ::LoadValueList(valueList, *store, items);
        }
        return;
    }
    std::size_t start = 0;
    while (start < items.size()) {
        std::size_t end = items.find('|', start);
        if (end == std::string::npos) {
            end = items.size();
        }
        // Skips empty pieces, so "Off||On|" gives just Off at index 0 and On at index 1.
        if (end > start) {
            valueList.Add(MidiValue(-1, -1, items.substr(start, end - start)));
        }
        start = end + 1;
    }
}

std::string ValueFormat::GetDisplayText(int value) const
{
    if (value == -1) {
        return "";
    }
    std::string text;
    if (valueList.Empty()) {
        const int decimals = divide > 0 ? 1 : 0;
        // Single precision on purpose: the shown rounding of divided values follows from it.
        float x = static_cast<float>(offset) + static_cast<float>(value);
        if (divide != 0) {
            x /= static_cast<float>(divide);
        }
        if (multi != 0) {
            x *= static_cast<float>(multi);
        }
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(x));
        text = buffer + metric;
        if (offset < 0 && x > 0.0f) {
            text.insert(0, "+");
        }
    } else if (value >= 0 && static_cast<std::size_t>(value) < valueList.Size()) {
        const std::string &label = valueList[static_cast<std::size_t>(value)].label;
        text = label.empty() ? EntryText(valueList, value) : label + metric;
    }
    // This also applies when the value lies outside the list: with numbers 3, value 7 then shows
    // as "007 " alone.
    if (numbers > 0) {
        char prefix[64];
        std::snprintf(prefix, sizeof prefix, "%0*d ", numbers, value);
        text.insert(0, prefix);
    }
    return text;
}

std::string EntryText(const MidiValueVector &values, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= values.Size()) {
        return "";
    }
    const MidiValue &entry = values[static_cast<std::size_t>(index)];
    if (!entry.label.empty()) {
        return entry.label;
    }
    // Inline labels carry no number, so the index stands in for entries like them.
    return std::to_string(entry.IsValid() ? entry.Get14Bit() : index);
}

std::string UnknownValueText(long long raw, int byteCount)
{
    if (byteCount < 2) {
        return std::to_string(raw);
    }
    char text[32];
    // Only the low 14 bits are shown. Raw 300 splits into 300 >> 7 = 2 and 300 & 0x7F = 44, giving
    // "Unknown (02 2C)".
    std::snprintf(text, sizeof text, "Unknown (%02X %02X)",
                  static_cast<unsigned>((raw >> 7) & 0x7F), static_cast<unsigned>(raw & 0x7F));
    return text;
}

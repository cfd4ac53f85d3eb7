/*
 * Holds the stateless rules that tie template items to parameters: value limits, list lookup,
 * enabling, request matching, page opening, captions and hot keys. Each function works only from
 * its arguments. List entries play two roles: one with valid numbers stands for its high and low
 * pair, any other for its position in the list, and ComputePageOpening chooses between the two.
 */
#include "binding/BindingRules.h"

#include "binding/ItemInfo.h"
#include "binding/ItemReader.h"
#include "device/ParameterAddress.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

int DefaultMaximum(const ParameterRef &parameter)
{
    const long long max = parameter.MaxRaw();
    // Capped first, since a raw maximum above INT_MAX would not survive the cast.
    return max > INT_MAX ? INT_MAX : static_cast<int>(max);
}

int MaximumForList(int max, const ParameterRef &parameter, const MidiValueVector &values)
{
    const int defaultMax = DefaultMaximum(parameter);
    if (max == 0) {
        max = defaultMax;
    }
    // The list size replaces only a default maximum. With a default of 127 and five entries, 0 or
    // 127 becomes 4, while 63 stays 63.
    if (!values.Empty() && max == defaultMax) {
        max = static_cast<int>(values.Size()) - 1;
    }
    return max;
}

bool EntryCarriesNumbers(const MidiValue &entry)
{
    return entry.IsValid();
}

int ComboIndexFromRaw(const MidiValueVector &values, long long raw)
{
    // The same raw value can pack its pair in 7-bit or 8-bit halves: 0x0105 reads as (2, 5) or (1,
    // 5). The whole list is searched for the 7-bit reading first, so that one wins when both are
    // present.
    const int sevenBitPair = static_cast<int>(((raw >> 7) & 0x7F) * 256 + (raw & 0x7F));
    const int eightBitPair = static_cast<int>(((raw >> 8) & 0x3F) * 256 + (raw & 0x7F));
    for (int pair : {sevenBitPair, eightBitPair}) {
        for (std::size_t i = 0; i < values.Size(); ++i) {
            if (values[i].high * 256 + values[i].low == pair) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

long long ApplyMask(long long value, int mask, long long fullValue)
{
    if (mask == 0) {
        return value;
    }
    // Bits inside the mask come from value, the others from fullValue: value 0x05, mask 0x0F and
    // full 0x73 give 0x75. The mask is widened before the inversion so that the upper bits of
    // fullValue are kept.
    return (value & mask) | (fullValue & ~static_cast<long long>(mask));
}

std::vector<int> ParseEnableValues(const std::string &enableValues)
{
    // An empty list means enabled by the value 1.
    const std::string text = enableValues.empty() ? "1" : enableValues;
    std::vector<int> values;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('|', start);
        // For the last piece end is npos and the count becomes huge; substr cuts it at the end of
        // the text. "1|3" yields two pieces.
        values.push_back(ReadTemplateInt(text.substr(start, end - start)));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return values;
}

bool IsEnabledBy(const ItemInfo &dependent, int controllerValue)
{
    for (int value : ParseEnableValues(dependent.enableValues)) {
        if (value == controllerValue) {
            return true;
        }
    }
    return false;
}

bool PassesCondition(const std::string &condition, const std::string &conditionWord)
{
    return condition.empty() || condition == conditionWord;
}

bool MatchesRequest(const ItemInfo &info, int group, int requestId)
{
    // Zero is a wildcard only on the requesting side: an item of group 0 does not match a request
    // for group 5.
    if (group != 0 && group != info.group) {
        return false;
    }
    return requestId == 0 || requestId == info.requestId;
}

std::optional<PageOpening> ComputePageOpening(int selectorAddress, int currentValue,
                                              const MidiValueVector &values,
                                              int openerAddressOffset,
                                              const std::string &subsection)
{
    if (currentValue == -1) {
        return std::nullopt;
    }
    PageOpening page;
    // A selector without an address gives the page no base: adding the offset to "none" would
    // bind the page's parameters to unrelated low addresses.
    page.baseAddress =
        selectorAddress == kNoAddress ? kNoAddress : selectorAddress + openerAddressOffset;
    // The index itself is the fallback, used when it lies outside the list or its entry has no
    // valid numbers.
    int selector = currentValue;
    if (currentValue >= 0 && static_cast<std::size_t>(currentValue) < values.Size() &&
        EntryCarriesNumbers(values[static_cast<std::size_t>(currentValue)])) {
        const MidiValue &entry = values[static_cast<std::size_t>(currentValue)];
        selector = entry.high * 256 + entry.low;
    }
    char text[32];
    // An entry (63, 2) makes 16130, written "3F02" for "hex" and "16130" otherwise.
    if (subsection == "hex") {
        std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(selector));
    } else {
        std::snprintf(text, sizeof text, "%d", selector);
    }
    page.selectorText = text;
    return page;
}

std::string CaptionTitle(const std::string &title, const std::string &type, int part, bool gridMode)
{
    if (part == -1) {
        return title;
    }
    // Parts count from 0 but are shown from 1.
    const std::string number = std::to_string(part + 1);
    if (title.find("xx") != std::string::npos) {
        std::string text = title;
        // The search resumes behind the inserted number, so each "xx" is replaced once: "Part xx"
        // with part 2 gives "Part 3".
        for (std::size_t pos = text.find("xx"); pos != std::string::npos;
             pos = text.find("xx", pos + number.size())) {
            text.replace(pos, 2, number);
        }
        return text;
    }
    if (!gridMode) {
        return title;
    }
    // Type "Part", part 0 and title "Volume" give "Part 1: Volume".
    return type + " " + number + ": " + title;
}

int HotKeyCode(const std::string &key)
{
    if (!key.empty() && key[0] == 'F') {
        // "F5" gives 116.
        return 111 + std::atoi(key.c_str() + 1);
    }
    if (key.size() == 1) {
        // The cast keeps characters above 127 from turning negative where char is signed.
        return static_cast<unsigned char>(key[0]);
    }
    return 0;
}

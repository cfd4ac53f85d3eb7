/*
 * Reads the attributes of a template element into an ItemInfo record. Each reader for a kind of
 * control first calls ReadItemInfo for the common attributes, which also resolves the parameter's
 * address, and then adds the attributes of its own kind. Numbers pass through tolerant text
 * readers that give 0 instead of failing, so for many attributes 0 and "not given" mean the same
 * and a default is put in afterwards. The readers keep no state; part, base address, tab and
 * resolver come in with the ItemContext.
 */
#include "binding/ItemReader.h"

#include "binding/BindingRules.h"
#include "device/IParameterSink.h"
#include "templates/XmlElement.h"

#include <cctype>

namespace {

// The -1 for any other character is what ends the digit loops of the callers.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

int IntAttribute(const CXmlElement &element, const char *name)
{
    return ReadTemplateInt(element.GetAttribute(name));
}

} // namespace

// Text after the number is ignored, so "12px" is 12. No input is reported as an error; a caller
// that must tell "0" from an empty text has to look at the text itself.
int ReadTemplateInt(const std::string &text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) {
        ++i;
    }
    // Only a lower-case "x" marks hexadecimal: "0X10" falls through to the decimal branch, which
    // stops at the "X" and gives 0.
    if (text.compare(i, 2, "0x") == 0) {
        unsigned long long value = 0;
        for (i += 2; i < text.size() && HexDigit(text[i]) >= 0; ++i) {
            // The mask keeps the lowest 32 bits, so extra leading digits drop out and "0xFFFFFFFF"
            // comes back as -1.
            value = ((value << 4) | static_cast<unsigned>(HexDigit(text[i]))) & 0xFFFFFFFFull;
        }
        return static_cast<int>(static_cast<unsigned>(value));
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    // Clamping after each digit keeps the sum far below the limit of long long however long the
    // text is. "9999999999" ends as 2147483647, and with a minus sign as -2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 0x7FFFFFFF) {
            value = 0x7FFFFFFF;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

int ReadHexByte(const std::string &text)
{
    int value = 0;
    // No prefix is expected here: "0x7F" stops at the "x" and gives 0, while "7F" gives 7 * 16 +
    // 15 = 127.
    for (std::size_t i = 0; i < text.size() && i < 2 && HexDigit(text[i]) >= 0; ++i) {
        value = value * 16 + HexDigit(text[i]);
    }
    return value;
}

int ResolveItemAddress(const std::string &text, int part, int size, int index, int baseAddress,
                       const IAddressResolver *resolver)
{
    // The order matters: text that reads as a literal address never reaches the resolver, and the
    // base is used only when both fail. A panel without a part (-1) fills the placeholders as part
    // 0.
    int address = ParseAddress(text, part < 0 ? 0 : part);
    if (address == kNoAddress && resolver != nullptr && !text.empty()) {
        address = resolver->ResolveAddress(text);
    }
    if (address == kNoAddress && baseAddress != kNoAddress) {
        // With size 2, index 3 and base 0x100 the address is 0x106, so index counts parameters of
        // this size and not bytes.
        address = size * index + baseAddress;
    }
    return address;
}

// The record returned here is complete for the common attributes; the kind readers rely on its
// parameter, above all on the size, when they work out limits or further addresses.
ItemInfo ReadItemInfo(const CXmlElement &element, const ItemContext &context)
{
    ItemInfo info;
    info.condition = element.GetAttribute("condition");
    info.width = IntAttribute(element, "width");
    info.height = IntAttribute(element, "height");
    info.flag = element.GetAttribute("flag");
    info.addressOffset = IntAttribute(element, "address_offset");
    info.section = element.GetAttribute("section");
    info.subsection = element.GetAttribute("subsection");
    // A written 0 cannot be told from a missing number, so neither replaces the default of the
    // record. The same holds for the column width and for cols.
    if (const int rows = IntAttribute(element, "maxitems"); rows != 0) {
        info.rows = rows;
    }
    if (const int columnWidth = IntAttribute(element, "colwidth"); columnWidth != 0) {
        info.columnWidth = columnWidth;
    }
    info.noRequest = IntAttribute(element, "no_request");
    info.noTitle = IntAttribute(element, "no_title");
    info.cc = IntAttribute(element, "cc");
    info.request = IntAttribute(element, "request");
    info.group = IntAttribute(element, "group");
    info.y = IntAttribute(element, "y");
    if (const int cols = IntAttribute(element, "cols"); cols != 0) {
        info.cols = cols;
    }
    info.hidden = IntAttribute(element, "hidden");
    info.bold = IntAttribute(element, "bold");
    info.enable = element.GetAttribute("enable");
    info.enableValues = element.GetAttribute("enable_values");
    if (info.enableValues.empty() && !info.enable.empty()) {
        info.enableValues = "1";
    }
    info.title = element.GetAttribute("title");
    info.tip = element.GetAttribute("tip");
    info.part = context.part;
    info.requestId = IntAttribute(element, "request_id");
    info.parameter.signedValue = IntAttribute(element, "signed") != 0;
    info.parameter.nibble = IntAttribute(element, "nibbles") != 0;
    // Size and index have to be read before the address is resolved, because the fallback from the
    // base multiplies them. The lower limit of 1 keeps neighbouring indexes from falling on the
    // same address.
    info.parameter.size = IntAttribute(element, "size");
    if (info.parameter.size < 1) {
        info.parameter.size = 1;
    }
    info.index = IntAttribute(element, "index");
    info.parameter.addressText = element.GetAttribute("address");
    info.parameter.address =
        ResolveItemAddress(info.parameter.addressText, context.part, info.parameter.size,
                           info.index, context.baseAddress, context.resolver);
    info.tab = context.tab;
    return info;
}

ValueFormat ReadValueFormat(const CXmlElement &element)
{
    ValueFormat format;
    format.items = element.GetAttribute("items");
    format.metric = element.GetAttribute("metric");
    format.numbers = IntAttribute(element, "numbers");
    format.multi = IntAttribute(element, "multi");
    format.divide = IntAttribute(element, "divide");
    format.offset = IntAttribute(element, "offset");
    return format;
}

EditInfo ReadEditInfo(const CXmlElement &element, const ItemContext &context)
{
    ItemInfo info = ReadItemInfo(element, context);
    info.format = ReadValueFormat(element);
    info.combo = element.GetName() == "combo";
    info.mask = ReadHexByte(element.GetAttribute("mask"));
    info.tempo = IntAttribute(element, "tempo");
    info.note = IntAttribute(element, "note");
    info.velocity = IntAttribute(element, "velocity");
    const std::string defaultText = element.GetAttribute("default");
    // Kept apart from the number because "0" and no default at all both read as 0.
    info.hasDefault = !defaultText.empty();
    info.defaultValue = ReadTemplateInt(defaultText);
    info.max = IntAttribute(element, "max");
    // A maximum of 0 therefore cannot be requested by the template. The default is derived from
    // the parameter, which ReadItemInfo has already filled in.
    if (info.max == 0) {
        info.max = DefaultMaximum(info.parameter);
    }
    info.min = IntAttribute(element, "min");
    return info;
}

CheckInfo ReadCheckInfo(const CXmlElement &element, const ItemContext &context)
{
    ItemInfo info = ReadItemInfo(element, context);
    const int part = context.part < 0 ? 0 : context.part;
    // Both go through the address parser and not ReadTemplateInt, so they are hexadecimal without
    // a prefix and may depend on the part.
    info.bit = ParseAddress(element.GetAttribute("bit"), part);
    info.value = ParseAddress(element.GetAttribute("value"), part);
    info.use = IntAttribute(element, "use");
    info.key = element.GetAttribute("key");
    info.solo = IntAttribute(element, "solo");
    // With solo set, mute stays 0, so a box never carries both markers.
    if (info.solo == 0) {
        info.mute = IntAttribute(element, "mute");
    }
    return info;
}

RangeInfo ReadRangeInfo(const CXmlElement &element, const ItemContext &context)
{
    ItemInfo info = ReadItemInfo(element, context);
    // Each end begins as a copy of the common parameter to take over its size, nibble and sign
    // settings; then its text and address are replaced. Passing no base means an end that cannot
    // be resolved stays without an address even on a page that has one.
    for (auto [end, name] : {std::pair{&info.low, "low"}, std::pair{&info.high, "high"}}) {
        *end = info.parameter;
        end->addressText = element.GetAttribute(name);
        end->address = ResolveItemAddress(end->addressText, context.part, end->size, 0, kNoAddress,
                                          context.resolver);
    }
    info.min = IntAttribute(element, "min");
    info.max = IntAttribute(element, "max");
    if (info.max == 0) {
        // The low end can stand for both, since the two share the same size and format settings.
        info.max = DefaultMaximum(info.low);
    }
    info.space = IntAttribute(element, "space");
    info.note = IntAttribute(element, "note");
    info.velocity = IntAttribute(element, "velocity");
    info.keys = IntAttribute(element, "keys");
    info.classic = IntAttribute(element, "classic");
    info.format = ReadValueFormat(element);
    return info;
}

ButtonInfo ReadButtonInfo(const CXmlElement &element, const ItemContext &context)
{
    ItemInfo info = ReadItemInfo(element, context);
    info.data = IntAttribute(element, "data");
    info.sysex = element.GetAttribute("sysex");
    return info;
}

StringInfo ReadStringInfo(const CXmlElement &element, const ItemContext &context)
{
    ItemInfo info = ReadItemInfo(element, context);
    info.chars = IntAttribute(element, "chars");
    return info;
}

PatchInfo ReadPatchInfo(const CXmlElement &element, const ItemContext &context)
{
    ItemInfo info = ReadItemInfo(element, context);
    info.noNames = IntAttribute(element, "no_names");
    info.noBanks = IntAttribute(element, "no_banks");
    info.reverse = IntAttribute(element, "reverse");
    return info;
}

CaptionInfo ReadCaptionInfo(const CXmlElement &element, const ItemContext &context)
{
    ItemInfo info = ReadItemInfo(element, context);
    // Set after the common attributes, so it overrides whatever "bold" the element gives.
    info.bold = 1;
    info.type = element.GetAttribute("type");
    if (info.type.empty()) {
        info.type = "Part";
    }
    info.button = IntAttribute(element, "button");
    return info;
}

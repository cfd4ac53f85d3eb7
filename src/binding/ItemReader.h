#pragma once

#include "binding/ItemInfo.h"

#include <string>

class CXmlElement;
class IAddressResolver;

/// Where an element is read: the panel's part index (0-based, -1 for none), the panel's base
/// address (kNoAddress except on pages opened by value), the tab the element falls into, and the
/// device that may know symbolic addresses (may be null; not owned).
struct ItemContext
{
    int part = -1;
    int baseAddress = kNoAddress;
    int tab = -1;
    const IAddressResolver *resolver = nullptr; // not owned
};

/// An integer attribute text: "0x" followed by hex digits is hexadecimal; anything else is a
/// signed decimal that stops at the first non-digit (leading blanks skipped). Empty or
/// unreadable text is 0.
int ReadTemplateInt(const std::string &text);

/// Up to two leading hex digits ("0F" is 15, "7F" 127); 0 when there are none.
int ReadHexByte(const std::string &text);

/// The address of a parameter: the text with part placeholders read as hex; when that gives no
/// address, the name resolved by the device; when still none and the panel has a base, size *
/// index + base. A panel without a base leaves an unresolved parameter without an address.
int ResolveItemAddress(const std::string &text, int part, int size, int index, int baseAddress,
                       const IAddressResolver *resolver);

/// The common attributes of an element. The parameter is resolved at once; "size" below 1 is 1;
/// "maxitems" and "colwidth" of 0 keep their defaults; "enable_values" is "1" when empty while
/// "enable" is set.
ItemInfo ReadItemInfo(const CXmlElement &element, const ItemContext &context);

/// The display attributes "items", "metric", "numbers", "multi", "divide", "offset". The value
/// list is not loaded.
ValueFormat ReadValueFormat(const CXmlElement &element);

/// An "edit" or "combo" element (combo set for "combo"). A max of 0 becomes the parameter's
/// default maximum; the value list is not loaded yet (see CEditBinding::LoadValueList).
EditInfo ReadEditInfo(const CXmlElement &element, const ItemContext &context);

/// A "check" element, or a "section" with "button" (the caption's use box). "bit" and "value"
/// are hex with part placeholders, -1 when absent; "mute" counts only when "solo" is 0.
CheckInfo ReadCheckInfo(const CXmlElement &element, const ItemContext &context);

/// A "range" element: "low" and "high" resolved with index 0 and no base, sized like "address".
/// A max of 0 becomes the default maximum.
RangeInfo ReadRangeInfo(const CXmlElement &element, const ItemContext &context);

/// A "button" or "hyperlink" element.
ButtonInfo ReadButtonInfo(const CXmlElement &element, const ItemContext &context);

/// A "string" element.
StringInfo ReadStringInfo(const CXmlElement &element, const ItemContext &context);

/// A "patch" element.
PatchInfo ReadPatchInfo(const CXmlElement &element, const ItemContext &context);

/// A "section" element read as a caption: bold set, "type" "Part" when empty.
CaptionInfo ReadCaptionInfo(const CXmlElement &element, const ItemContext &context);

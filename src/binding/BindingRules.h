#pragma once

#include "base/MidiWord.h"

#include <optional>
#include <string>
#include <vector>

struct ItemInfo;
struct ParameterRef;

/// The largest raw value of a parameter: 2^(size * 4) - 1 with the nibble flag, else
/// 2^(size * 7) - 1 (127 for one byte, 16383 for two), capped to the int range.
int DefaultMaximum(const ParameterRef &parameter);

/// The maximum a control uses once its value list is loaded: with n > 0 entries and a maximum
/// that is 0 or the parameter's default maximum, n - 1; otherwise max unchanged (0 becomes the
/// default maximum).
int MaximumForList(int max, const ParameterRef &parameter, const MidiValueVector &values);

/// Whether a list entry carries numbers (a valid high/low pair) rather than just a label.
bool EntryCarriesNumbers(const MidiValue &entry);

/// The entry index of a received raw value for a combo whose list carries numbers: the first
/// entry whose high * 256 + low equals the value's two 7-bit groups, else the first whose pair
/// equals ((raw >> 8) & 0x3F, raw & 0x7F), else -1.
int ComboIndexFromRaw(const MidiValueVector &values, long long raw);

/// Keeps the bits outside mask as last reported: (value & mask) | (fullValue & ~mask). A mask of
/// 0 sends value unchanged.
long long ApplyMask(long long value, int mask, long long fullValue);

/// The values of an enable text, split at "|" and read as decimals ("1" when the text is empty).
std::vector<int> ParseEnableValues(const std::string &enableValues);

/// Whether a control with this item description is enabled while the control named by its enable
/// text has value controllerValue (a check box gives 1 or 0, an edit its current value).
bool IsEnabledBy(const ItemInfo &dependent, int controllerValue);

/// Whether an element with this condition is built on a page opened with conditionWord: the
/// condition is empty or equals the word.
bool PassesCondition(const std::string &condition, const std::string &conditionWord);

/// Whether a panel's RequestAll (group, requestId) asks this control: group 0 or the control's
/// group, and requestId 0 or the control's request id.
bool MatchesRequest(const ItemInfo &info, int group, int requestId);

/// The "value" of the page a selector opens while its value is unknown: a page that shows every
/// parameter by number, so the unknown kind stays editable.
inline constexpr const char *kUnknownPageValue = "unknown";

/// What a page opened by value gets: the panel's base address and the selector text that picks
/// the "section" child by its "value" attribute.
struct PageOpening
{
    int baseAddress = -1;
    std::string selectorText;
};

/// The page opened from a selecting control whose effective address is selectorAddress and
/// whose current value is currentValue (an index into values when it has a list): base =
/// selectorAddress + openerAddressOffset (none when the selector has no address); selector =
/// high * 256 + low of the current entry when it carries numbers, else the value, written "%04X"
/// for subsection "hex" and "%d" otherwise. nullopt while the value is -1.
std::optional<PageOpening> ComputePageOpening(int selectorAddress, int currentValue,
                                              const MidiValueVector &values,
                                              int openerAddressOffset,
                                              const std::string &subsection);

/// The caption text of a panel: with a part index, every "xx" of the title becomes the 1-based
/// part number; without "xx", in grid mode, "type N: title". Without a part index the title.
std::string CaptionTitle(const std::string &title, const std::string &type, int part,
                         bool gridMode);

/// The key code of a check box's key text: "F<n>" is 111 + n (a function key, "F8" is 119); any
/// other single character is its own code; anything else 0.
int HotKeyCode(const std::string &key);

/*
 * Checks how the attributes of a template element turn into the info structures of the controls.
 * The first tests cover the building blocks: decimal and prefixed integers, hex masks, and
 * addresses made from a part, a page base, an index and a size. The later ones parse a one-element
 * document and read it with a context that supplies part, page base and tab, first for the
 * attributes common to all items and then for edits, checks, ranges and the rest. Much of the
 * weight lies on absent attributes, whose results differ from field to field. The final table maps
 * tag names to control kinds.
 */
#include "binding/ItemReader.h"

#include "BindingFakes.h"
#include "CaseName.h"
#include "binding/ControlKind.h"
#include "templates/XmlElement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One text and the integer expected from it.
struct IntCase
{
    const char *name;
    std::string text;
    int value;
};

class TemplateIntTest : public testing::TestWithParam<IntCase>
{};

// Unreadable text yields 0 and no error, so a caller cannot tell it from a written "0".
TEST_P(TemplateIntTest, ReadsInteger)
{
    EXPECT_EQ(ReadTemplateInt(GetParam().text), GetParam().value);
}

// Reading stops at the first character that does not fit: "12px" gives 12, and "1F" gives 1
// because hexadecimal needs the 0x prefix. With the prefix, "0x1F" gives 31.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateIntTest,
    testing::Values(IntCase{"Empty", "", 0}, IntCase{"Decimal", "127", 127},
                    IntCase{"Negative", "-64", -64}, IntCase{"StopsAtNonDigit", "12px", 12},
                    IntCase{"LeadingBlanks", "  5", 5}, IntCase{"HexPrefix", "0x1F", 31},
                    IntCase{"HexWithoutPrefixIsDecimal", "1F", 1}, IntCase{"Word", "yes", 0}),
    CaseName());

// One mask text, written in hexadecimal without a prefix, and its value.
struct MaskCase
{
    const char *name;
    std::string text;
    int mask;
};

class HexByteTest : public testing::TestWithParam<MaskCase>
{};

// Unlike ReadTemplateInt(), this reader takes the digits as hexadecimal without any prefix.
TEST_P(HexByteTest, ReadsAtMostTwoDigits)
{
    EXPECT_EQ(ReadHexByte(GetParam().text), GetParam().mask);
}

// A third digit is left unread instead of shifting the others: "0F0" gives 0F, not F0. An absent
// mask reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexByteTest,
    testing::Values(MaskCase{"LowNibble", "0F", 0x0F}, MaskCase{"HighBits", "70", 0x70},
                    MaskCase{"LowerCase", "7f", 0x7F}, MaskCase{"OneDigit", "3", 3},
                    MaskCase{"ThirdDigitIgnored", "0F0", 0x0F}, MaskCase{"Absent", "", 0}),
    CaseName());

// The inputs of one address resolution and its result; kNoAddress serves both as "no page base"
// and as "no address found".
struct AddressCase
{
    const char *name;
    std::string text;
    int part;
    // Bytes per parameter, which is the step between two indexes.
    int size;
    int index;
    int base;
    int address;
};

class AddressResolutionTest : public testing::TestWithParam<AddressCase>
{};

// The log shared with the fake sink must stay empty, so resolving an address leaves no trace there
// even when the text is a symbolic name.
TEST_P(AddressResolutionTest, ResolvesOnce)
{
    const AddressCase &c = GetParam();
    CBindingLog log;
    const CFakeSink device(log);
    EXPECT_EQ(ResolveItemAddress(c.text, c.part, c.size, c.index, c.base, &device), c.address);
    EXPECT_TRUE(log.Take().empty());
}

// Placeholders take the part as hex digits: part 15 turns "31xx0D" into 310F0D, and part 3 turns
// "30006x" into 300063. Without an address text, or with "-1", the result is base + index * size:
// 0x300100 + 15 * 2 = 0x30011E. A written address wins over base and index, so "300052" is
// unaffected by index 4. With neither a usable text nor a base the result is kNoAddress.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressResolutionTest,
    testing::Values(AddressCase{"PartZero", "31xx0D", 0, 1, 0, kNoAddress, 0x31000D},
                    AddressCase{"PartFifteen", "31xx0D", 15, 1, 0, kNoAddress, 0x310F0D},
                    AddressCase{"OneDigitPlaceholder", "30006x", 3, 1, 0, kNoAddress, 0x300063},
                    AddressCase{"PlainAddressIgnoresBase", "300052", 0, 1, 4, 0x300100, 0x300052},
                    AddressCase{"IndexOnPage", "", 0, 2, 3, 0x300100, 0x300106},
                    AddressCase{"NoIndexOnPageIsBase", "", 0, 1, 0, 0x300100, 0x300100},
                    AddressCase{"ReverbFifteenthParameter", "", 0, 2, 15, 0x300100, 0x30011E},
                    AddressCase{"MinusOneCountsFromBase", "-1", 0, 1, 2, 0x300100, 0x300102},
                    AddressCase{"SymbolicName", "VOLUME", 0, 1, 0, kNoAddress, 0x310D0E},
                    AddressCase{"UnknownNameWithoutBase", "Q", 0, 1, 0, kNoAddress, kNoAddress},
                    AddressCase{"NoBaseNoAddress", "", 0, 2, 3, kNoAddress, kNoAddress}),
    CaseName());

// Reads one element given as text. The document is held in a local variable because the root
// element must stay alive while it is read; the info is returned by value.
ItemInfo ReadOne(const std::string &text, const ItemContext &context = {})
{
    const auto document = ElementDocument(text);
    return ReadItemInfo(*document->GetRoot(), context);
}

// Several defaults are not zero, so a field cannot be assumed empty just because its attribute is
// missing. Part and tab come from the context, not from the element.
TEST(ItemReaderTest, AbsentAttributesKeepTheDefaults)
{
    const ItemInfo info = ReadOne("<label/>", {2, kNoAddress, 1, nullptr});
    EXPECT_EQ(info.rows, 24);
    EXPECT_EQ(info.columnWidth, 100);
    EXPECT_EQ(info.cols, 1);
    EXPECT_EQ(info.parameter.size, 1);
    EXPECT_EQ(info.parameter.address, kNoAddress);
    EXPECT_EQ(info.part, 2);
    EXPECT_EQ(info.tab, 1);
    // Empty here because there is no enable attribute either; with one, the default is "1".
    EXPECT_EQ(info.enableValues, "");
    EXPECT_EQ(info.cc, 0);
}

TEST(ItemReaderTest, ReadsEveryCommonAttribute)
{
    // The raw string pieces join into one element text. Each piece but the last ends in a blank,
    // which keeps the neighbouring attributes apart.
    const ItemInfo info = ReadOne(
        // The reader takes only the first "name=" of an attribute text, so "title" and
        // "request" come before "no_title" and "no_request".
        R"(<edit title="Volume" request="1" condition="insfx" width="40" height="30" flag="f" )"
        R"(address_offset="0x10" section="S" subsection="hex" maxitems="12" colwidth="80" )"
        R"(no_request="1" no_title="1" cc="7" group="2" y="-3" cols="2" hidden="1" bold="1" )"
        R"(enable="Sw" enable_values="0|2" tip="Level" request_id="5" signed="1" )"
        R"(nibbles="1" size="4" index="1" address="31xx0E"/>)",
        {3, kNoAddress, -1, nullptr});
    EXPECT_EQ(info.condition, "insfx");
    EXPECT_EQ(info.width, 40);
    EXPECT_EQ(info.height, 30);
    EXPECT_EQ(info.flag, "f");
    // The 0x prefix makes this hexadecimal, as in ReadTemplateInt().
    EXPECT_EQ(info.addressOffset, 16);
    EXPECT_EQ(info.section, "S");
    EXPECT_EQ(info.subsection, "hex");
    // The attribute is called maxitems but fills rows.
    EXPECT_EQ(info.rows, 12);
    EXPECT_EQ(info.columnWidth, 80);
    EXPECT_EQ(info.noRequest, 1);
    EXPECT_EQ(info.noTitle, 1);
    EXPECT_EQ(info.cc, 7);
    EXPECT_EQ(info.request, 1);
    EXPECT_EQ(info.group, 2);
    EXPECT_EQ(info.y, -3);
    EXPECT_EQ(info.cols, 2);
    EXPECT_EQ(info.hidden, 1);
    EXPECT_EQ(info.bold, 1);
    EXPECT_EQ(info.enable, "Sw");
    EXPECT_EQ(info.enableValues, "0|2");
    EXPECT_EQ(info.title, "Volume");
    EXPECT_EQ(info.tip, "Level");
    EXPECT_EQ(info.requestId, 5);
    EXPECT_TRUE(info.parameter.signedValue);
    EXPECT_TRUE(info.parameter.nibble);
    EXPECT_EQ(info.parameter.size, 4);
    EXPECT_EQ(info.index, 1);
    // The text keeps its placeholder; the resolved number is held separately in address.
    EXPECT_EQ(info.parameter.addressText, "31xx0E");
    EXPECT_EQ(info.parameter.address, 0x31030E);
    // Index 1, size 4 and the address offset of 16 leave the written address as it is; the offset
    // is merely stored in the info.
    EXPECT_EQ(info.parameter.EffectiveAddress(), 0x31030E);
}

// A control that names a switch but no values is enabled by the value "1".
TEST(ItemReaderTest, EnableWithoutValuesMeansOne)
{
    EXPECT_EQ(ReadOne(R"(<edit enable="Switch"/>)").enableValues, "1");
}

// Zero and negative sizes are raised to 1. The size is the step per index, so with 0 all indexes
// would land on the same address.
TEST(ItemReaderTest, SizeBelowOneIsOne)
{
    EXPECT_EQ(ReadOne(R"(<edit size="0"/>)").parameter.size, 1);
    EXPECT_EQ(ReadOne(R"(<edit size="-2"/>)").parameter.size, 1);
}

// No address attribute, so the page base counts: 0x300100 + 3 * 2 = 0x300106.
TEST(ItemReaderTest, IndexAndSizeCountFromThePageBase)
{
    const ItemInfo info = ReadOne(R"(<edit index="3" size="2"/>)", {0, 0x300100, -1, nullptr});
    EXPECT_EQ(info.parameter.EffectiveAddress(), 0x300106);
}

TEST(EditInfoTest, ReadsItsOwnAttributes)
{
    const auto document = ElementDocument(
        R"(<combo address="300052" mask="0F" tempo="1" note="1" velocity="1" default="127" )"
        R"(min="1" max="100" items="PAN" offset="-64" divide="10" multi="2" metric="dB" )"
        R"(numbers="3"/>)");
    const EditInfo info = ReadEditInfo(*document->GetRoot(), {});
    // Set by the tag name: the same reader leaves it false for an edit element.
    EXPECT_TRUE(info.combo);
    // The mask is read as hexadecimal although it has no prefix, whereas the other numbers here
    // are decimal.
    EXPECT_EQ(info.mask, 0x0F);
    EXPECT_EQ(info.tempo, 1);
    EXPECT_EQ(info.note, 1);
    EXPECT_EQ(info.velocity, 1);
    EXPECT_TRUE(info.hasDefault);
    EXPECT_EQ(info.defaultValue, 127);
    EXPECT_EQ(info.min, 1);
    EXPECT_EQ(info.max, 100);
    EXPECT_EQ(info.format.items, "PAN");
    EXPECT_EQ(info.format.offset, -64);
    EXPECT_EQ(info.format.divide, 10);
    EXPECT_EQ(info.format.multi, 2);
    EXPECT_EQ(info.format.metric, "dB");
    EXPECT_EQ(info.format.numbers, 3);
    // The items attribute is kept as a name in format.items; reading it does not fill the value
    // list.
    EXPECT_TRUE(info.format.valueList.Empty());
}

// An element with the maximum and the default flag expected from it.
struct DefaultMaxCase
{
    const char *name;
    std::string element;
    int max;
    bool hasDefault;
};

class EditDefaultsTest : public testing::TestWithParam<DefaultMaxCase>
{};

// Covers the values worked out from other attributes when max or default is not written.
TEST_P(EditDefaultsTest, MaximumAndDefault)
{
    const auto document = ElementDocument(GetParam().element);
    const EditInfo info = ReadEditInfo(*document->GetRoot(), {});
    EXPECT_EQ(info.max, GetParam().max);
    EXPECT_EQ(info.hasDefault, GetParam().hasDefault);
    EXPECT_FALSE(info.combo);
}

// The maximum follows from the size: seven bits per byte give 128 * 128 - 1 = 16383 for two bytes,
// and four bits per nibble give 16 * 16 - 1 = 255 for two. A written max replaces this. A default
// of "0" must still count as present, which is why hasDefault exists beside the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditDefaultsTest,
    testing::Values(DefaultMaxCase{"OneByte", "<edit/>", 127, false},
                    DefaultMaxCase{"TwoBytes", R"(<edit size="2"/>)", 16383, false},
                    DefaultMaxCase{"TwoNibbles", R"(<edit size="2" nibbles="1"/>)", 255, false},
                    DefaultMaxCase{"FourNibbles", R"(<edit size="4" nibbles="1"/>)", 65535, false},
                    DefaultMaxCase{"ExplicitMax", R"(<edit max="24"/>)", 24, false},
                    DefaultMaxCase{"DefaultZeroIsPresent", R"(<edit default="0"/>)", 127, true}),
    CaseName());

// For both bit and value, -1 means that none is given.
struct BitCase
{
    const char *name;
    std::string element;
    int part;
    int bit;
    int value;
};

class CheckInfoTest : public testing::TestWithParam<BitCase>
{};

// The part comes in through the context, so one template element can serve several parts.
TEST_P(CheckInfoTest, BitAndValueReadLikeAddresses)
{
    const BitCase &c = GetParam();
    const auto document = ElementDocument(c.element);
    const CheckInfo info = ReadCheckInfo(*document->GetRoot(), {c.part, kNoAddress, -1, nullptr});
    EXPECT_EQ(info.bit, c.bit);
    EXPECT_EQ(info.value, c.value);
}

// Both attributes are hexadecimal and take the part at each x: "13" is 19, "1x" for part 2 is
// 0x12, and "xx" for part 10 is 0x0A. A written "-1" gives the same result as an absent attribute.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckInfoTest,
    testing::Values(BitCase{"Absent", "<check/>", 3, -1, -1},
                    BitCase{"PartPlaceholder", R"(<check bit="xx"/>)", 10, 0x0A, -1},
                    BitCase{"HighNibbleAndPart", R"(<check bit="1x"/>)", 2, 0x12, -1},
                    BitCase{"Hexadecimal", R"(<check bit="13"/>)", 0, 19, -1},
                    BitCase{"MinusOne", R"(<check bit="-1" value="-1"/>)", 0, -1, -1},
                    BitCase{"ValueWithPart", R"(<check value="x"/>)", 5, -1, 5}),
    CaseName());

TEST(CheckInfoTest, MuteOnlyWithoutSolo)
{
    const auto both = ElementDocument(R"(<check solo="1" mute="1" key="F8" use="1"/>)");
    const CheckInfo solo = ReadCheckInfo(*both->GetRoot(), {});
    EXPECT_EQ(solo.solo, 1);
    // Solo wins when both attributes are set; the element below shows that mute alone is kept.
    EXPECT_EQ(solo.mute, 0);
    EXPECT_EQ(solo.key, "F8");
    EXPECT_EQ(solo.use, 1);
    const auto mute = ElementDocument(R"(<check mute="1"/>)");
    EXPECT_EQ(ReadCheckInfo(*mute->GetRoot(), {}).mute, 1);
}

// The index of 4 and the page base are present on purpose: neither may shift the two ends, which
// resolve from their own texts and part 1 to 0x310108 and 0x310109.
TEST(RangeInfoTest, EndsResolveWithoutIndexOrBase)
{
    const auto document =
        ElementDocument(R"(<range low="31xx08" high="31xx09" index="4" size="1" min="1" )"
                        R"(space="10" note="1" keys="1" classic="1" items="NOTE"/>)");
    const RangeInfo info = ReadRangeInfo(*document->GetRoot(), {1, 0x300100, -1, nullptr});
    EXPECT_EQ(info.low.EffectiveAddress(), 0x310108);
    EXPECT_EQ(info.high.EffectiveAddress(), 0x310109);
    EXPECT_EQ(info.min, 1);
    // No max is written, so the one-byte maximum applies.
    EXPECT_EQ(info.max, 127);
    EXPECT_EQ(info.space, 10);
    EXPECT_EQ(info.note, 1);
    EXPECT_EQ(info.keys, 1);
    EXPECT_EQ(info.classic, 1);
    EXPECT_EQ(info.format.items, "NOTE");

    const auto unbound = ElementDocument(R"(<range index="4"/>)");
    const RangeInfo none = ReadRangeInfo(*unbound->GetRoot(), {1, 0x300100, -1, nullptr});
    // If index and base counted here, this would be 0x300104; an end without a text stays unbound
    // instead.
    EXPECT_EQ(none.low.EffectiveAddress(), kNoAddress);
    EXPECT_EQ(none.high.EffectiveAddress(), kNoAddress);
}

TEST(OtherInfoTest, ButtonStringPatchAndCaption)
{
    const auto button = ElementDocument(R"(<button data="3" sysex="F0 43 F7"/>)");
    const ButtonInfo buttonInfo = ReadButtonInfo(*button->GetRoot(), {});
    EXPECT_EQ(buttonInfo.data, 3);
    // Kept as text; reading the element does not turn it into bytes.
    EXPECT_EQ(buttonInfo.sysex, "F0 43 F7");

    const auto text = ElementDocument(R"(<string chars="20"/>)");
    EXPECT_EQ(ReadStringInfo(*text->GetRoot(), {}).chars, 20);

    const auto patch = ElementDocument(R"(<patch no_names="1" no_banks="1" reverse="1"/>)");
    const PatchInfo patchInfo = ReadPatchInfo(*patch->GetRoot(), {});
    EXPECT_EQ(patchInfo.noNames, 1);
    EXPECT_EQ(patchInfo.noBanks, 1);
    EXPECT_EQ(patchInfo.reverse, 1);

    const auto caption = ElementDocument(R"(<section title="xx" button="1"/>)");
    const CaptionInfo captionInfo = ReadCaptionInfo(*caption->GetRoot(), {});
    // Neither type nor bold is written in this element, so both values come from the reader. A
    // written type is kept, as the second caption shows.
    EXPECT_EQ(captionInfo.type, "Part");
    EXPECT_EQ(captionInfo.bold, 1);
    EXPECT_EQ(captionInfo.button, 1);
    const auto typed = ElementDocument(R"(<section title="T" type="PLG"/>)");
    EXPECT_EQ(ReadCaptionInfo(*typed->GetRoot(), {}).type, "PLG");
}

// A tag name and the kind of control it leads to.
struct KindCase
{
    const char *name;
    std::string tag;
    ControlKind kind;
};

class ControlKindTest : public testing::TestWithParam<KindCase>
{};

// The lookup works on the tag name alone, without an element or a context.
TEST_P(ControlKindTest, KindOfTag)
{
    EXPECT_EQ(ControlKindOfTag(GetParam().tag), GetParam().kind);
}

// Several tags share a kind: header, separator and column are labels, and edit and combo are both
// edits. The whole name has to match, including its case, so "edit1" and "Edit" give None, the
// result for a tag without a control.
INSTANTIATE_TEST_SUITE_P(Cases, ControlKindTest,
                         testing::Values(KindCase{"Section", "section", ControlKind::Caption},
                                         KindCase{"Header", "header", ControlKind::Label},
                                         KindCase{"Separator", "separator", ControlKind::Label},
                                         KindCase{"Column", "column", ControlKind::Label},
                                         KindCase{"Button", "button", ControlKind::Button},
                                         KindCase{"Hyperlink", "hyperlink", ControlKind::Hyperlink},
                                         KindCase{"Edit", "edit", ControlKind::Edit},
                                         KindCase{"Combo", "combo", ControlKind::Edit},
                                         KindCase{"Range", "range", ControlKind::Range},
                                         KindCase{"String", "string", ControlKind::String},
                                         KindCase{"Check", "check", ControlKind::Check},
                                         KindCase{"Patch", "patch", ControlKind::Patch},
                                         KindCase{"Envelope", "eg", ControlKind::Envelope},
                                         KindCase{"Edit1Ignored", "edit1", ControlKind::None},
                                         KindCase{"Tab", "tab", ControlKind::None},
                                         KindCase{"CaseSensitive", "Edit", ControlKind::None}),
                         CaseName());

} // namespace

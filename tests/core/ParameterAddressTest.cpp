/*
 * Checks the number handling beneath the device parameters. Address text is turned into an integer
 * with the part put in; values are cut into 7-bit or 4-bit groups, high group first, and put
 * together again. ParameterRef joins both: its address is the parsed text plus an offset, and its
 * range follows from size and group width. The last tests cover the bank word and the containers.
 */
#include "device/ParameterAddress.h"

#include "CaseName.h"
#include "base/MidiWord.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct AddressCase
{
    const char *name;
    const char *text;
    int part;
    int expected;
};

class ParseAddressTest : public testing::TestWithParam<AddressCase>
{};

TEST_P(ParseAddressTest, SubstitutesPartAndReadsHex)
{
    const AddressCase &c = GetParam();
    EXPECT_EQ(ParseAddress(c.text, c.part), c.expected);
}

// A pair "xx" takes two hex digits of the part and a lone "x" takes one. The pair goes first:
// "3x6xx0" with part 1 becomes 316010, while replacing x by x would give 316110. Reading stops at
// the first character that is not hex, so "3000G1" is 0x3000, and "name" has no digits to give.
INSTANTIATE_TEST_SUITE_P(Cases, ParseAddressTest,
                         testing::Values(AddressCase{"DoubleXPart0", "31xx0D", 0, 0x31000D},
                                         AddressCase{"DoubleXPart3", "31xx0D", 3, 0x31030D},
                                         AddressCase{"NoAddress", "-1", 2, kNoAddress},
                                         AddressCase{"SingleXPart2", "3x0000", 2, 0x320000},
                                         AddressCase{"DoubleBeforeSingle", "3x6xx0", 1, 0x316010},
                                         AddressCase{"LowerCaseHex", "30000c", 0, 0x30000C},
                                         AddressCase{"NotANumber", "name", 0, kNoAddress},
                                         AddressCase{"Empty", "", 0, kNoAddress},
                                         AddressCase{"StopsAtNonHex", "3000G1", 0, 0x3000}),
                         CaseName());

struct CodingCase
{
    const char *name;
    long long value;
    int size;
    bool nibble;
    bool signedValue;
    std::vector<std::uint8_t> bytes;
    const char *text;
};

class ValueCodingTest : public testing::TestWithParam<CodingCase>
{};

TEST_P(ValueCodingTest, EncodesAndDecodesBothWays)
{
    const CodingCase &c = GetParam();
    EXPECT_EQ(EncodeGroups(c.value, c.size, c.nibble, c.signedValue), c.bytes);
    EXPECT_EQ(HexGroups(c.value, c.size, c.nibble, c.signedValue), c.text);
    EXPECT_EQ(ValueFromGroups(c.bytes, c.size, c.nibble, c.signedValue), c.value);
}

// 300 is 2 * 128 + 44, hence 02 2C. Signed values are stored with half the range added: -64 + 64
// gives 00, and -1 in four nibbles is 32768 - 1 = 0x7FFF.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueCodingTest,
    testing::Values(
        CodingCase{"TwoSevenBitGroups", 300, 2, false, false, {0x02, 0x2C}, "02 2C "},
        CodingCase{"SignedMinimum", -64, 1, false, true, {0x00}, "00 "},
        CodingCase{"SignedZero", 0, 1, false, true, {0x40}, "40 "},
        CodingCase{"Nibbles", 0xAB, 2, true, false, {0x0A, 0x0B}, "0A 0B "},
        CodingCase{"SizeZeroCountsAsOne", 5, 0, false, false, {0x05}, "05 "},
        CodingCase{
            "FourNibblesSigned", -1, 4, true, true, {0x07, 0x0F, 0x0F, 0x0F}, "07 0F 0F 0F "}),
    CaseName());

TEST(ValueCoding, DecodingMasksEachByteAndTreatsMissingBytesAsZero)
{
    const std::vector<std::uint8_t> bytes{0x82, 0xAC};
    EXPECT_EQ(ValueFromGroups(bytes, 2, false), 300);
    const std::vector<std::uint8_t> one{0x01};
    // The missing byte is the low group: 1 * 128 + 0.
    EXPECT_EQ(ValueFromGroups(one, 2, false), 128);
}

TEST(ParameterRef, RangeAndEffectiveAddress)
{
    ParameterRef ref;
    ref.SetAddressText("31xx0D", 2);
    ref.addressOffset = 0x10;
    ref.size = 2;
    EXPECT_EQ(ref.EffectiveAddress(), 0x31021D);
    // Two 7-bit groups give 128 * 128 - 1; with nibbles the same size gives 16 * 16 - 1.
    EXPECT_EQ(ref.MaxRaw(), 16383);
    EXPECT_EQ(ref.HalfRange(), 8192);
    ref.nibble = true;
    EXPECT_EQ(ref.MaxRaw(), 255);

    ParameterRef none;
    none.SetAddressText("-1");
    none.addressOffset = 5;
    // The offset is not added to a missing address, so it cannot turn into a real one.
    EXPECT_EQ(none.EffectiveAddress(), kNoAddress);
}

TEST(MidiWord, BankKeysAndValidity)
{
    MidiWord word;
    EXPECT_FALSE(word.IsValid());
    EXPECT_EQ(word.GetBankKey(), kInvalidBankKey);

    word.SetBankKey(0x3F01);
    EXPECT_EQ(word, MidiWord(0x3F, 0x01));
    EXPECT_EQ(word.GetBankKey(), 0x3F01);

    // Both halves become -1, so the word reads back as 0xFFFF and not as the key put in.
    word.SetBankKey(0x8000);
    EXPECT_EQ(word, MidiWord(-1, -1));
    EXPECT_EQ(word.GetBankKey(), 0xFFFF);

    // The 14-bit form shifts the high half by 7, the bank key by 8: 8197 is 0x40 * 128 + 5.
    word.SetFrom14Bit(8192 + 5);
    EXPECT_EQ(word, MidiWord(0x40, 0x05));
    EXPECT_EQ(word.Get14Bit(), 8197);

    MidiValue value(1, 8, "Large Hall");
    MidiValue copy = value;
    EXPECT_EQ(copy.label, "Large Hall");
    EXPECT_EQ(copy.GetBankKey(), 0x0108);
}

TEST(Containers, VectorChecksBoundsAndPointerMapOwns)
{
    Vector<int> v{1, 2};
    EXPECT_EQ(v[1], 2);
    EXPECT_THROW(v.At(2), std::out_of_range);

    PointerMap<std::string> map;
    map.Set("b", std::make_unique<std::string>("B"));
    map.Set("10", std::make_unique<std::string>("ten"));
    map.Set("2", std::make_unique<std::string>("two"));
    std::vector<std::string> keys;
    for (const auto &[key, value] : map) {
        keys.push_back(key);
    }
    // Keys sort as text, so "10" comes before "2".
    EXPECT_EQ(keys, (std::vector<std::string>{"10", "2", "b"}));
    EXPECT_EQ(map.Remove("2"), 1);
    EXPECT_EQ(map.Remove("2"), 0);
    EXPECT_EQ(map.Find("2"), nullptr);
    map.Clear();
    EXPECT_TRUE(map.Empty());

    BankKeyMap<int> bases;
    bases.Set(0x3F01, 0x400000);
    int out = 7;
    EXPECT_FALSE(bases.Lookup(0x3F02, out));
    // A failed lookup must leave the caller's value alone.
    EXPECT_EQ(out, 7);
    EXPECT_TRUE(bases.Lookup(0x3F01, out));
    EXPECT_EQ(out, 0x400000);
}

} // namespace

/*
 * Checks how a template text and its arguments become a MIDI system exclusive message, as hex text
 * and as bytes. BuildSysex uses up the arguments in the order of the % tokens, and BuildSysexBytes
 * has to give the bytes that this text stands for. The number encoders, the 8-bit decoder and the
 * checksum functions below that step have suites of their own, so a failing template case can be
 * narrowed down. The expected results sit in the case tables, and the parameterised bodies feed
 * them through.
 */
#include "device/SysexTemplate.h"

#include "CaseName.h"
#include "midi/CBuffer.h"
#include "midi/HexText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each round adds one byte and a blank, so 3 gives "01 01 01 " with its trailing blank; 0 or less
// gives an empty text.
std::string DataText(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "01 ";
    }
    return text;
}

struct BuildCase
{
    const char *name;
    std::string templateText;
    SysexArgs args;
    int deviceNumber;
    std::string expected;
};

class BuildSysexTest : public testing::TestWithParam<BuildCase>
{};

TEST_P(BuildSysexTest, ExpandsTheTemplate)
{
    const BuildCase &c = GetParam();
    SysexDeviceProperties device;
    device.deviceNumber = c.deviceNumber;
    const std::string result = BuildSysex(c.templateText, c.args, device);
    EXPECT_EQ(result, c.expected);
    // An encoder ends its output with a blank and the template has one after the token, so "30 00
    // 52 " and the blank behind %B3 must merge into one.
    EXPECT_EQ(result.find("  "), std::string::npos) << "never two blanks in a row";
    EXPECT_EQ(BuildSysexBytes(c.templateText, c.args, device), SendHexBytes(result))
        << "the bytes sent are the bytes the text stands for";
}

// A leading N writes F0 and the manufacturer byte and also adds F7 at the end. The digit before n
// is the upper half of a byte and the device number the lower half, so 1n with device 10 gives 1A.
const char *const kChange = "N 1n M %B3 %s";
const char *const kRequest = "N 3n M %B3";
const char *const kDumpRequest = "N 2n M %B3";
// #2 writes the length of the %s data as two 7-bit groups, and X5 a checksum that starts at byte
// 5, counting F0 as 0, which is the first count byte. For the data 01 02 03 the sum
// 00+03+0E+4F+00+01+02+03 is 102, and 128 - 102 gives 1A.
const char *const kBulk = "N 0n M #2 %B3 %s X5";

// The editor's own messages.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, BuildSysexTest,
    testing::Values(
        BuildCase{
            "ParameterChange", kChange, {0x300052, "7F "}, 0, "F0 43 10 7F 00 30 00 52 7F F7"},
        BuildCase{"ParameterChangeDevice10",
                  kChange,
                  {0x300052, "7F "},
                  10,
                  "F0 43 1A 7F 00 30 00 52 7F F7"},
        BuildCase{"ParameterRequest", kRequest, {0x300052}, 0, "F0 43 30 7F 00 30 00 52 F7"},
        BuildCase{"DumpRequest", kDumpRequest, {0x0E4F00}, 0, "F0 43 20 7F 00 0E 4F 00 F7"},
        BuildCase{"BulkDumpThreeBytes",
                  kBulk,
                  {0x0E4F00, "01 02 03"},
                  0,
                  "F0 43 00 7F 00 00 03 0E 4F 00 01 02 03 1A F7"},
        BuildCase{
            "Unframed7And4BitGroups", "F0 43 %b2 %n2 F7", {300, 0x3C}, 0, "F0 43 02 2C 03 0C F7"}),
    CaseName());

// N frames the message as the first character; later on it vanishes, even between the 1 and the n.
// The count of # covers %s data placed after it, so neither the bytes of %B3 nor an earlier %s add
// to it.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, BuildSysexTest,
    testing::Values(
        BuildCase{"BulkHeaderWithoutData",
                  kBulk,
                  {0x0E4003, ""},
                  0,
                  "F0 43 00 7F 00 00 00 0E 40 03 2F F7"},
        // 00 01 + 30 00 00 + 4F sums to 128: the checksum is 00, not 80.
        BuildCase{"ChecksumOfMultipleOf128",
                  kBulk,
                  {0x300000, "4F"},
                  0,
                  "F0 43 00 7F 00 00 01 30 00 00 4F 00 F7"},
        BuildCase{"LaterNIsNotFramingAndEmitsNothing", "F0 N43 F7", {}, 0, "F0 43 F7"},
        BuildCase{"NBeforeDeviceToken", " 1Nn", {}, 3, " 13"},
        BuildCase{"PercentOtherEmitsNothingAndTakesNoArgument", "F0 %x%b1 F7", {5}, 0, "F0 05 F7"},
        BuildCase{"UnframedKeepsEncoderTrailingBlank", "%B2", {0x1234}, 0, "12 34 "},
        BuildCase{"NegativeValue8Bit", "%B2", {-2}, 0, "FF FE "},
        BuildCase{"NegativeValue7Bit", "%b2", {-1}, 0, "7F 7F "},
        BuildCase{"ZeroCountWritesNothing", "A%B0B", {7}, 0, "AB"},
        // A missing digit reads the terminating character: a negative count writes nothing.
        BuildCase{"MissingDigitAtEnd", "F0 %B", {7}, 0, "F0 "},
        BuildCase{"MissingByteCountDigitRemovesPlaceholder", "F0 %s #", {"01 02"}, 0, "F0 01 02 "},
        BuildCase{
            "MissingChecksumDigitGivesZero", "N 0n %s X", {"01 02"}, 0, "F0 43 00 01 02 00 F7"},
        BuildCase{
            "ByteCountWithoutTextIsZero", "N #2 %B3", {0x010203}, 0, "F0 43 00 00 01 02 03 F7"},
        BuildCase{
            "ByteCountOnlyOfTextAfterHash", "%s #1 %s", {"01 02 03", "04"}, 0, "01 02 03 01 04"},
        BuildCase{"ModelIdUnchanged", "M", {}, 0, "7F 00"},
        BuildCase{"MissingArgumentsReadAsEmptyOrZero",
                  "N 1n M %B3 %s",
                  {},
                  0,
                  "F0 43 10 7F 00 00 00 00 F7"},
        BuildCase{"Empty", "", {}, 0, ""}, BuildCase{"OnlyN", "N", {}, 0, "F0 43 F7"}),
    CaseName());

struct LongBlockCase
{
    const char *name;
    int dataBytes;
    std::uint8_t countHigh;
    std::uint8_t countLow;
};

class LongBlockTest : public testing::TestWithParam<LongBlockCase>
{};

// Byte counts above 127 need both 7-bit groups; the text and the bytes carry the same message
// however long it is.
TEST_P(LongBlockTest, CarriesCountDataAndChecksum)
{
    const LongBlockCase &c = GetParam();
    const Bytes fromText = ParseHexText(BuildSysex(kBulk, {0x300000, DataText(c.dataBytes)}));
    const Bytes bytes = BuildSysexBytes(kBulk, {0x300000, DataText(c.dataBytes)});
    EXPECT_EQ(bytes, fromText);
    // The other 12 bytes are F0, manufacturer, device, two of model id, two of count, three of
    // address, checksum and F7. The check is fatal because the indexing below relies on the size.
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(c.dataBytes) + 12u);
    EXPECT_EQ(bytes[5], c.countHigh);
    EXPECT_EQ(bytes[6], c.countLow);
    CBuffer block;
    block.SetData(bytes);
    // The sum stops before the last two bytes, so the stored checksum is not part of what it is
    // compared with.
    EXPECT_EQ(SysexChecksum(block, 5), bytes[bytes.size() - 2]);
    EXPECT_EQ(bytes.back(), 0xF7);
}

// 200 is 1 * 128 + 72, hence 01 48; 300 is 2 * 128 + 44, hence 02 2C.
INSTANTIATE_TEST_SUITE_P(Sizes, LongBlockTest,
                         testing::Values(LongBlockCase{"Bytes200", 200, 0x01, 0x48},
                                         LongBlockCase{"Bytes300", 300, 0x02, 0x2C}),
                         CaseName());

// A plain TEST does not use the parameterised class of the same name. The model id goes in as
// text, the manufacturer as a number written in hex.
TEST(BuildSysexTest, UsesTheManufacturerAndModelOfTheDevice)
{
    SysexDeviceProperties device;
    device.manufacturerId = 0x41;
    device.modelId = "00 01";
    EXPECT_EQ(BuildSysex("N 1n M", {}, device), "F0 41 10 00 01 F7");
}

TEST(SysexArgumentKindsTest, ListsTheArgumentTokensInOrder)
{
    using K = SysexArgKind;
    EXPECT_EQ(SysexArgumentKinds(kBulk), (std::vector<K>{K::Integer, K::Text}));
    // %x and a % before a blank take no argument, so they must not add an entry and shift the
    // kinds behind them.
    EXPECT_EQ(SysexArgumentKinds("F0 %b2 %x %n1 %s N% %B1"),
              (std::vector<K>{K::Integer, K::Integer, K::Text, K::Integer}));
    EXPECT_TRUE(SysexArgumentKinds("F0 43 N X5 #2 F7").empty());
}

struct EncoderCase
{
    const char *name;
    std::int32_t value;
    int count;
    std::string bytes8;
    std::string groups7;
    std::string nibbles;
};

class GroupEncoderTest : public testing::TestWithParam<EncoderCase>
{};

TEST_P(GroupEncoderTest, WritesGroupsMostSignificantFirst)
{
    const EncoderCase &c = GetParam();
    EXPECT_EQ(HexBytes8(c.value, c.count), c.bytes8);
    EXPECT_EQ(HexGroupsText(c.value, c.count, false), c.groups7);
    EXPECT_EQ(HexGroupsText(c.value, c.count, true), c.nibbles);
}

// In 7-bit groups the top of 0x300052 is C0 after a shift by 14 bits, and its low seven bits are
// 40. A count of -48 is what a missing digit yields, character code 0 minus '0'. Five 8-bit groups
// are wider than the 32-bit value, so for -1 the extra group must come from the sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupEncoderTest,
    testing::Values(EncoderCase{"Address", 0x300052, 3, "30 00 52 ", "40 00 52 ", "00 05 02 "},
                    EncoderCase{"Value300", 300, 2, "01 2C ", "02 2C ", "02 0C "},
                    EncoderCase{"TruncatesHighBits", 0x1FF, 1, "FF ", "7F ", "0F "},
                    EncoderCase{"Zero", 0, 2, "00 00 ", "00 00 ", "00 00 "},
                    EncoderCase{"ZeroCount", 5, 0, "", "", ""},
                    EncoderCase{"NegativeCount", 5, -48, "", "", ""},
                    EncoderCase{"NegativeSignFills", -1, 5, "FF FF FF FF FF ", "7F 7F 7F 7F 7F ",
                                "0F 0F 0F 0F 0F "}),
    CaseName());

TEST(GroupDecoderTest, DecodesWhatTheEncodersWrite)
{
    EXPECT_EQ(ValueFromBytes8(ParseHexText(HexBytes8(0x300052, 3)), 3), 0x300052);
    EXPECT_EQ(ValueFromBytes8(Bytes{0xFF, 0x01}, 2), 0xFF01) << "8-bit bytes are not masked";
    EXPECT_EQ(ValueFromBytes8(Bytes{0x12}, 2), 0x1200) << "missing bytes read as 0";
    EXPECT_EQ(ValueFromBytes8(Bytes{0x12}, 0), 0);
}

struct ChecksumCase
{
    const char *name;
    std::string hex;
    int start;
    int checksum;
};

class SysexChecksumTest : public testing::TestWithParam<ChecksumCase>
{};

TEST_P(SysexChecksumTest, CoversStartUpToTheChecksumByte)
{
    const ChecksumCase &c = GetParam();
    CBuffer buffer;
    buffer.SetHexText(c.hex);
    EXPECT_EQ(SysexChecksum(buffer, c.start), c.checksum);

    UpdateChecksum(buffer, c.start);
    // With one byte or none there is no place before the last, and Size() - 2 would not be a valid
    // index.
    if (buffer.Size() >= 2) {
        EXPECT_EQ(buffer.GetByte(buffer.Size() - 2), c.checksum);
    }
}

// Something is covered when the size is at least start + 3. F0 01 00 F7 with start 1 just meets
// this and gives 128 - 1 = 7F, while F0 43 00 F7 with start 2 falls short and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SysexChecksumTest,
    testing::Values(
        ChecksumCase{"WorkedBulkBlock", "F0 43 00 7F 00 00 03 0E 4F 00 01 02 03 00 F7", 5, 0x1A},
        ChecksumCase{"OldChecksumByteIsNotCovered", "F0 43 00 7F 00 00 03 0E 4F 00 01 02 03 55 F7",
                     5, 0x1A},
        ChecksumCase{"SumMultipleOf128", "F0 43 00 7F 00 00 01 30 00 00 4F 00 F7", 5, 0},
        ChecksumCase{"OneCoveredByte", "F0 01 00 F7", 1, 0x7F},
        ChecksumCase{"ShorterThanStartPlus3", "F0 43 00 F7", 2, 0},
        ChecksumCase{"NegativeStart", "F0 43 01 00 F7", -1, 0},
        ChecksumCase{"StartPastEnd", "F0 43 01 00 F7", 10, 0}, ChecksumCase{"OneByte", "F7", 0, 0},
        ChecksumCase{"Empty", "", 0, 0}),
    CaseName());

TEST(SysexChecksumTest, SetChecksumByteNeedsTwoBytes)
{
    CBuffer one;
    one.SetHexText("F7");
    SetChecksumByte(one, 0x11);
    EXPECT_EQ(one.GetHexText(), "F7");

    CBuffer two;
    two.SetHexText("00 F7");
    SetChecksumByte(two, 0x11);
    EXPECT_EQ(two.GetHexText(), "11 F7");
}

} // namespace

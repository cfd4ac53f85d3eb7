/*
 * Pins how hex text becomes bytes and back. ParseHexText takes a whole text with blanks, tabs and
 * line breaks between tokens, while SendHexBytes splits at blanks alone and ends with the first
 * F7. HexText writes a form that ParseHexText reads back unchanged.
 */
#include "midi/HexText.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct ParseCase
{
    const char *name;
    std::string text;
    Bytes bytes;
};

class ParseHexTextTest : public testing::TestWithParam<ParseCase>
{};

TEST_P(ParseHexTextTest, ReadsTokensBetweenAnySeparators)
{
    EXPECT_EQ(ParseHexText(GetParam().text), GetParam().bytes);
}

// A token is read up to its first character that is not a hex digit, and the low 8 bits are kept:
// 1FF gives FF and 4G gives 04. A token without a leading digit still yields a byte, so zz gives
// 00, and 0x1F stops at the x and gives 00.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseHexTextTest,
    testing::Values(
        ParseCase{"MixedSeparatorsAndCase", "f0 43\t10\r\n7f", {0xF0, 0x43, 0x10, 0x7F}},
        ParseCase{"RunsOfSeparators", "  F0 \t\t 43  ", {0xF0, 0x43}},
        ParseCase{"LongTokenKeepsLow8Bits", "1FF", {0xFF}},
        ParseCase{"VeryLongToken", "123456789ABCDEF0", {0xF0}},
        ParseCase{"ReadingStopsAtNonHex", "4G 7x", {0x04, 0x07}},
        ParseCase{"TokenWithoutLeadingDigitIsZero", "zz F7", {0x00, 0xF7}},
        ParseCase{"PrefixIsNotHex", "0x1F", {0x00}}, ParseCase{"SingleDigit", "7", {0x07}},
        ParseCase{"Empty", "", {}}, ParseCase{"BlanksOnly", " \t\r\n ", {}}),
    CaseName());

// The text holds ten tokens more than the limit, and the surplus is dropped.
TEST(HexTextTest, StopsAfterTheByteLimit)
{
    std::string text;
    for (std::size_t i = 0; i < kMaxHexTextBytes + 10; ++i) {
        text += "01 ";
    }
    EXPECT_EQ(ParseHexText(text).size(), kMaxHexTextBytes);
}

struct WriteCase
{
    const char *name;
    Bytes bytes;
    std::string text;
};

class HexTextWriteTest : public testing::TestWithParam<WriteCase>
{};

TEST_P(HexTextWriteTest, WritesUpperCaseWithSingleBlanksAndReadsBack)
{
    EXPECT_EQ(HexText(GetParam().bytes), GetParam().text);
    EXPECT_EQ(ParseHexText(GetParam().text), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HexTextWriteTest,
    testing::Values(WriteCase{"ThreeBytesNoTrailingBlank", {0xF0, 0x43, 0x10}, "F0 43 10"},
                    WriteCase{"Empty", {}, ""},
                    WriteCase{"LowAndHighValues", {0x00, 0x0A, 0xFF}, "00 0A FF"}),
    CaseName());

struct SendCase
{
    const char *name;
    std::string text;
    Bytes bytes;
};

class SendHexBytesTest : public testing::TestWithParam<SendCase>
{};

TEST_P(SendHexBytesTest, ReadsOneMessageWithBlanksAsOnlySeparator)
{
    EXPECT_EQ(SendHexBytes(GetParam().text), GetParam().bytes);
}

// Bytes behind the first F7 are left out. Since a line break does not end a token here, the F7
// after one is lost with the rest of its token.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendHexBytesTest,
    testing::Values(SendCase{"TwoMessagesSendOnlyTheFirst",
                             "F0 43 10 7F 00 30 00 52 7F F7 F0 43 30 7F 00 30 00 52 F7",
                             {0xF0, 0x43, 0x10, 0x7F, 0x00, 0x30, 0x00, 0x52, 0x7F, 0xF7}},
                    SendCase{"NoF7SendsAll", "F0 43 10", {0xF0, 0x43, 0x10}},
                    // A tab is not a separator here: "43\t10" is one token read as 43.
                    SendCase{"TabIsPartOfToken", "F0 43\t10 F7", {0xF0, 0x43, 0xF7}},
                    SendCase{"LineBreakIsPartOfToken", "F0\r\nF7", {0xF0}},
                    SendCase{"Empty", "", {}}),
    CaseName());

// F0, 300 data bytes and F7 make 302; the 02 behind the F7 must not be counted.
TEST(SendHexBytesTest, ReadsAMessageLongerThan256BytesWhole)
{
    std::string text = "F0 ";
    for (int i = 0; i < 300; ++i) {
        text += "01 ";
    }
    text += "F7 02";
    const Bytes bytes = SendHexBytes(text);
    ASSERT_EQ(bytes.size(), 302u);
    EXPECT_EQ(bytes.back(), 0xF7) << "the message ends at its F7, however long it is";
}

// begin and end come from two calls, which works because the result refers to the bytes passed in
// and holds no copy. An F7 alone is a message of one byte.
TEST(FirstMessageTest, CutsAfterTheFirstF7Only)
{
    const Bytes bytes{0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7};
    EXPECT_EQ(Bytes(FirstMessage(bytes).begin(), FirstMessage(bytes).end()),
              (Bytes{0xF0, 0x01, 0xF7}));
    const Bytes lone{0xF7};
    EXPECT_EQ(FirstMessage(lone).size(), 1u);
    EXPECT_TRUE(FirstMessage({}).empty());
}

} // namespace

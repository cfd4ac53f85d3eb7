/*
 * Checks how a sysex message is decoded into a kind, an address and a data range, and how
 * parameter addresses map onto messages. Buffers are built from hex text and their header fields
 * compared; these fields must follow whenever the bytes change. SplitAddress is pinned down
 * separately as the rule that turns a full address into a block address plus an offset. One layer
 * up, a ParameterRef is looked up in a decoded message, and its value is either put together from
 * the data bytes or comes back empty.
 */
#include "device/CMotifES_Buffer.h"

#include "CaseName.h"
#include "device/ParameterAddress.h"
#include "device/ParameterLocate.h"
#include "device/SysexTemplate.h"
#include "midi/HexText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One message and the header expected from it, with positions counted from the F0 at index 0. A
// message that is not decoded expects kind Other, -1 for the address and both starts, and a data
// length of 0.
struct DecodeCase
{
    const char *name;
    std::string hex;
    MidiBufferKind kind;
    int address;
    int dataStart;
    int dataLength;
    // Index where the checksummed range begins, -1 without a checksum. In a bulk block it runs
    // from the byte count at index 5 to the last data byte, and the checksum brings the sum to a
    // multiple of 128: 05+30+01+02+03+04+05 is 0x44, and 0x80 - 0x44 gives the 3C before F7.
    int checksumStart;
};

class DecodeTest : public testing::TestWithParam<DecodeCase>
{};

TEST_P(DecodeTest, ReadsTheHeader)
{
    const DecodeCase &c = GetParam();
    const CMotifES_Buffer buffer(ParseHexText(c.hex));
    EXPECT_EQ(buffer.Kind(), c.kind);
    EXPECT_EQ(buffer.Address(), c.address);
    EXPECT_EQ(buffer.DataStart(), c.dataStart);
    EXPECT_EQ(buffer.DataLength(), c.dataLength);
    EXPECT_EQ(buffer.ChecksumStart(), c.checksumStart);
    EXPECT_EQ(static_cast<int>(buffer.Data().size()), c.dataLength);
}

constexpr auto kOther = MidiBufferKind::Other;
constexpr auto kChange = MidiBufferKind::ParameterChange;
constexpr auto kBulk = MidiBufferKind::BulkBlock;

// The short rows mark the minimum sizes. A bulk block needs 12 bytes: ten of header, the checksum
// and F7. A parameter change needs 9: eight of header and F7. With one byte less, F7 would be
// taken for the checksum or for an address byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTest,
    testing::Values(
        DecodeCase{"BulkBlockFiveDataBytes", "F0 43 00 7F 00 00 05 30 00 00 01 02 03 04 05 3C F7",
                   kBulk, 0x300000, 10, 5, 5},
        DecodeCase{"BulkHeaderWithoutData", "F0 43 00 7F 00 00 00 0E 4F 00 23 F7", kBulk, 0x0E4F00,
                   10, 0, 5},
        DecodeCase{"ParameterChange", "F0 43 10 7F 00 30 00 52 7F F7", kChange, 0x300052, 8, 1, -1},
        DecodeCase{"ParameterChangeWithoutData", "F0 43 10 7F 00 31 02 0D F7", kChange, 0x31020D, 8,
                   0, -1},
        DecodeCase{"DeviceNumberOneNotDecoded", "F0 43 11 7F 00 30 00 52 7F F7", kOther, -1, -1, 0,
                   -1},
        DecodeCase{"ParameterRequestNotDecoded", "F0 43 30 7F 00 30 00 52 F7", kOther, -1, -1, 0,
                   -1},
        DecodeCase{"BulkOneByteTooShort", "F0 43 00 7F 00 00 00 0E 4F 00 F7", kOther, -1, -1, 0,
                   -1},
        DecodeCase{"ParameterChangeOneByteTooShort", "F0 43 10 7F 00 30 00 F7", kOther, -1, -1, 0,
                   -1},
        DecodeCase{"TwoBytes", "F0 F7", kOther, -1, -1, 0, -1},
        DecodeCase{"OneByte", "F7", kOther, -1, -1, 0, -1},
        // Only F0 43 .. 7F 00 .. F7 is a Motif ES message, whatever its third byte says.
        DecodeCase{"NoSysexStart", "12 34 10 7F 00 30 00 0E 40 F7", kOther, -1, -1, 0, -1},
        DecodeCase{"OtherManufacturer", "F0 41 10 7F 00 30 00 52 7F F7", kOther, -1, -1, 0, -1},
        DecodeCase{"OtherModel", "F0 43 10 7F 01 30 00 52 7F F7", kOther, -1, -1, 0, -1},
        DecodeCase{"NoSysexEnd", "F0 43 00 7F 00 00 00 0E 4F 00 23 00", kOther, -1, -1, 0, -1},
        DecodeCase{"IdentityReply", "F0 7E 7F 06 02 43 00 41 6A 05 00 00 00 7F F7", kOther, -1, -1,
                   0, -1},
        // A status byte inside was a broken message: 80 instead of 00 even keeps the checksum.
        DecodeCase{"StatusByteInBulkData", "F0 43 00 7F 00 00 05 30 00 00 81 02 03 04 05 3C F7",
                   kOther, -1, -1, 0, -1},
        DecodeCase{"StatusByteAsParameterValue", "F0 43 10 7F 00 30 00 52 80 F7", kOther, -1, -1, 0,
                   -1},
        DecodeCase{"SysexStartInside", "F0 43 10 7F 00 30 00 F0 43 10 7F 00 30 00 52 7F F7", kOther,
                   -1, -1, 0, -1}),
    CaseName());

TEST(CMotifES_BufferTest, NewBufferIsUndecoded)
{
    const CMotifES_Buffer buffer;
    EXPECT_EQ(buffer.Kind(), MidiBufferKind::Other);
    EXPECT_EQ(buffer.Address(), -1);
    EXPECT_EQ(buffer.DataStart(), -1);
    EXPECT_EQ(buffer.ChecksumStart(), -1);
    EXPECT_TRUE(buffer.Data().empty());
}

// The third byte 30 makes the second message one that is not decoded. Without a reset on new
// bytes, the address 0x300000 and the checksum start 5 of the first message would survive.
TEST(CMotifES_BufferTest, NewBytesForgetTheOldHeader)
{
    CMotifES_Buffer buffer;
    buffer.SetHexText("F0 43 00 7F 00 00 01 30 00 00 05 4A F7");
    ASSERT_EQ(buffer.Kind(), MidiBufferKind::BulkBlock);
    buffer.SetHexText("F0 43 30 7F 00 30 00 52 F7");
    EXPECT_EQ(buffer.Kind(), MidiBufferKind::Other);
    EXPECT_EQ(buffer.Address(), -1);
    EXPECT_EQ(buffer.ChecksumStart(), -1);
}

TEST(CMotifES_BufferTest, RelocateMovesABulkBlockAndRepairsItsChecksum)
{
    const std::string data = "01 02 03 ";
    CMotifES_Buffer buffer;
    buffer.SetHexText(BuildSysex("N 0n M #2 %B3 %s X5", {0x310000, data}));
    ASSERT_EQ(buffer.Kind(), MidiBufferKind::BulkBlock);

    // The address bytes lie inside the checksummed range, so rewriting them alone would leave an
    // inconsistent block. Here the middle address byte grows by 2, so the checksum must drop by 2.
    buffer.Relocate(0x310200);
    EXPECT_EQ(buffer.GetHexText(), BuildSysex("N 0n M #2 %B3 %s X5", {0x310200, data}));
    EXPECT_EQ(buffer.Address(), 0x310200);
    // The checksum is the last byte before F7, hence Size() - 2.
    EXPECT_EQ(SysexChecksum(buffer, 5), buffer.GetByte(buffer.Size() - 2));
}

TEST(CMotifES_BufferTest, RelocateLeavesOtherKindsAlone)
{
    // A parameter change has an address too, yet it must stay untouched. The lone F0 shows that
    // nothing is written at address positions the buffer does not have.
    for (const char *hex : {"F0 43 10 7F 00 30 00 52 7F F7", "F0 43 30 7F 00 30 00 52 F7", "F0"}) {
        CMotifES_Buffer buffer(ParseHexText(hex));
        buffer.Relocate(0x310200);
        EXPECT_EQ(buffer.GetHexText(), hex);
    }
}

struct SplitAddressCase
{
    const char *name;
    int address;
    int blockAddress;
    int offset;
};

class SplitAddressTest : public testing::TestWithParam<SplitAddressCase>
{};

TEST_P(SplitAddressTest, FindsTheBlockAndOffset)
{
    const SplitAddressCase &c = GetParam();
    const BlockPosition position = CMotifES_Buffer().SplitAddress(c.address);
    EXPECT_EQ(position.blockAddress, c.blockAddress);
    EXPECT_EQ(position.offset, c.offset);
}

// By default the low byte is the offset and the rest is the block. The exceptions are blocks that
// start further in: 40 00 40-43, 41 mm 20-3D for mm 0 to 3, 44 mm 40-47 and 44 mm 50-53. Their
// first and last addresses are tested, as are neighbours that fall back to the default. Block
// address plus offset always gives the address back: 0x410220 + 5 is 0x410225.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitAddressTest,
    testing::Values(SplitAddressCase{"PerformanceCommon", 0x300052, 0x300000, 0x52},
                    SplitAddressCase{"Part3", 0x31030D, 0x310300, 0x0D},
                    SplitAddressCase{"VoiceCommonRowFirst", 0x400040, 0x400040, 0},
                    SplitAddressCase{"VoiceCommonRowLast", 0x400043, 0x400040, 3},
                    SplitAddressCase{"VoiceCommonBelowRow", 0x40003F, 0x400000, 0x3F},
                    SplitAddressCase{"VoiceCommonAboveRow", 0x400044, 0x400000, 0x44},
                    SplitAddressCase{"VoiceCommonOtherMiddle", 0x400140, 0x400100, 0x40},
                    SplitAddressCase{"ElementAmplitude", 0x410225, 0x410220, 5},
                    SplitAddressCase{"ElementAmplitudeElement0First", 0x410020, 0x410020, 0},
                    SplitAddressCase{"ElementAmplitudeElement3Last", 0x41033D, 0x410320, 0x1D},
                    SplitAddressCase{"ElementBelowAmplitude", 0x41021F, 0x410200, 0x1F},
                    SplitAddressCase{"ElementAboveAmplitude", 0x41023E, 0x410200, 0x3E},
                    SplitAddressCase{"Element4IsNoElement", 0x410425, 0x410400, 0x25},
                    SplitAddressCase{"Block44First", 0x440140, 0x440140, 0},
                    SplitAddressCase{"Block44Last", 0x440347, 0x440340, 7},
                    SplitAddressCase{"Block44Gap", 0x440148, 0x440100, 0x48},
                    SplitAddressCase{"Block44SecondFirst", 0x440250, 0x440250, 0},
                    SplitAddressCase{"Block44SecondLast", 0x440053, 0x440050, 3},
                    SplitAddressCase{"Block44AfterSecond", 0x440054, 0x440000, 0x54}),
    CaseName());

struct LocateCase
{
    const char *name;
    std::string message;
    int address;
    int size;
    bool nibble;
    // A signed value has its zero point at 0x40, so the data byte 40 reads as 64 unsigned and as 0
    // signed.
    bool signedValue;
    // Empty when the message does not carry the whole parameter, which keeps a missing value
    // distinct from a received 0.
    std::optional<long long> value;
};

class LocateParameterTest : public testing::TestWithParam<LocateCase>
{};

TEST_P(LocateParameterTest, ReadsTheValueWhenTheMessageCarriesIt)
{
    const LocateCase &c = GetParam();
    ParameterRef parameter;
    parameter.address = c.address;
    parameter.size = c.size;
    parameter.nibble = c.nibble;
    parameter.signedValue = c.signedValue;
    const CMotifES_Buffer message(ParseHexText(c.message));
    EXPECT_EQ(ReadParameterValue(parameter, message), c.value);
}

// Bulk block 30 00 00 with five data bytes 01 02 03 04 05.
const std::string kCommonBlock = "F0 43 00 7F 00 00 05 30 00 00 01 02 03 04 05 3C F7";
// Bulk block 41 02 20 (element 2 amplitude) with data 10 20 30.
const std::string kElementBlock = "F0 43 00 7F 00 00 03 41 02 20 10 20 30 00 F7";

// Multi-byte values are joined seven bits at a time: 02 2C is 2 * 128 + 44 = 300. Nibble values
// take four bits per byte, so 03 04 gives 0x34. Reading must stop at the end of the data:
// BulkPastData would otherwise return the checksum 3C, and ChangeTooShortForSize would draw F7
// into the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocateParameterTest,
    testing::Values(
        LocateCase{"ChangeOfSameAddress", "F0 43 10 7F 00 31 02 0D 40 F7", 0x31020D, 1, false,
                   false, 0x40},
        LocateCase{"ChangeSignedValue", "F0 43 10 7F 00 31 02 0D 40 F7", 0x31020D, 1, false, true,
                   0},
        LocateCase{"ChangeTwoBytes", "F0 43 10 7F 00 30 00 10 02 2C F7", 0x300010, 2, false, false,
                   300},
        LocateCase{"ChangeOfOtherAddress", "F0 43 10 7F 00 31 02 0E 40 F7", 0x31020D, 1, false,
                   false, std::nullopt},
        LocateCase{"ChangeTooShortForSize", "F0 43 10 7F 00 30 00 10 02 F7", 0x300010, 2, false,
                   false, std::nullopt},
        LocateCase{"ChangeWithoutData", "F0 43 10 7F 00 30 00 10 F7", 0x300010, 1, false, false,
                   std::nullopt},
        LocateCase{"BulkFirstByte", kCommonBlock, 0x300000, 1, false, false, 1},
        LocateCase{"BulkLastByte", kCommonBlock, 0x300004, 1, false, false, 5},
        LocateCase{"BulkNibbles", kCommonBlock, 0x300002, 2, true, false, 0x34},
        LocateCase{"BulkPastData", kCommonBlock, 0x300005, 1, false, false, std::nullopt},
        LocateCase{"BulkValueCrossesEnd", kCommonBlock, 0x300004, 2, false, false, std::nullopt},
        LocateCase{"BulkOtherBlock", kCommonBlock, 0x310000, 1, false, false, std::nullopt},
        LocateCase{"BulkOwnRowBlock", kElementBlock, 0x410222, 1, false, false, 0x30},
        LocateCase{"BulkOwnRowOtherElement", kElementBlock, 0x410322, 1, false, false,
                   std::nullopt},
        LocateCase{"NoAddress", kCommonBlock, kNoAddress, 1, false, false, std::nullopt},
        LocateCase{"UndecodedMessage", "F0 43 30 7F 00 30 00 00 F7", 0x300000, 1, false, false,
                   std::nullopt}),
    CaseName());

// The table-driven tests are registered as Cases/LocateParameterTest, so this plain test forms a
// suite of its own and does not clash with their fixture.
TEST(LocateParameterTest, UsesTheAddressOffset)
{
    ParameterRef parameter;
    parameter.address = 0x310000;
    parameter.addressOffset = 0x0200;
    const CMotifES_Buffer message(ParseHexText("F0 43 10 7F 00 31 02 00 11 F7"));
    // 0x310000 + 0x0200 matches the 31 02 00 of the message. The result counts from the start of
    // the data, not of the message, hence 0 although the value stands at byte 8.
    EXPECT_EQ(LocateParameter(parameter, message), 0);
    EXPECT_EQ(ReadParameterValue(parameter, message), 0x11);
}

} // namespace

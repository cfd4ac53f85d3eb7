/*
 * Checks the hex text of the initial performance against a table of expected blocks. Messages()
 * cuts the text into device messages, and the tests then compare each block's framing, address,
 * data and checksum with kBlocks, whose order is the expected sending order. Another test sends
 * the same blocks through a fake sender and expects a header and a footer around them. The last
 * one builds single blocks with and without data, which pins the checksum arithmetic.
 */
#include "CaseName.h"
#include "FakeMotifSender.h"
#include "device/CMotifES_Buffer.h"
#include "device/PerformanceInit.h"
#include "midi/HexText.h"
#include "midi/MidiBufferVector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Yields one "00 " token per byte, so Zeros(34) stands for 34 data bytes; a count of zero or less
// gives an empty text.
std::string Zeros(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "00 ";
    }
    return text;
}

/// The messages of a hex text as the device cuts them (decoded messages only).
std::vector<Bytes> Messages(const std::string &text)
{
    MidiBufferVector messages;
    messages.FromHexText(text, CMotifESBufferFactory());
    std::vector<Bytes> out;
    for (const auto &message : messages) {
        // The bytes are copied out because the buffers die with the local list when the function
        // returns.
        out.push_back(message->Bytes());
    }
    return out;
}

/// True when byte count + address + data + checksum add up to 0 in the low seven bits.
bool ChecksumAddsUp(const Bytes &message)
{
    int sum = 0;
    // Starts at the byte count (index 5) and stops before the closing F7. For 00 05 30 00 00 01 02
    // 03 04 05 3C the sum is 5 + 48 + 15 + 60 = 128, so the low seven bits are 0.
    for (std::size_t i = 5; i + 1 < message.size(); ++i) {
        sum += message[i];
    }
    return sum % 128 == 0;
}

int BlockAddress(const Bytes &message)
{
    // The three address bytes are packed eight bits apart, so 30 01 00 becomes 0x300100. A message
    // too short to hold an address gives -1, which equals no address in the table.
    return message.size() < 10 ? -1 : (message[7] << 16) | (message[8] << 8) | message[9];
}

struct BlockCase
{
    std::string name;
    // Packed the way BlockAddress() returns it, so the two compare directly.
    int address;
    // Number of data bytes, without the 12 framing bytes; it has to match the number of tokens in
    // data.
    int size;
    std::string data;
};

const std::string kPart1 =
    "3F 00 00 7F 01 01 7F 00 7F 42 3E 40 40 64 40 40 08 00 0C 00 00 7F 40 40 40 40 00 40 01 00 "
    "00 7F 7F 7F 40 40 01 40 40 40 40 40 40 40 40 00 00 36 40 00 01 0D 40 00 01 67 40 00";
// Differs from kPart1 in one byte, number 31 counted from zero: 7C in place of 7F.
const std::string kParts2To4 =
    "3F 00 00 7F 01 01 7F 00 7F 42 3E 40 40 64 40 40 08 00 0C 00 00 7F 40 40 40 40 00 40 01 00 "
    "00 7C 7F 7F 40 40 01 40 40 40 40 40 40 40 40 00 00 36 40 00 01 0D 40 00 01 67 40 00";
// The last 56 of the 58 bytes. The leading blank separates them from the two bytes that each PLG
// entry puts in front.
const std::string kPlgTail =
    " 00 7F 01 01 7F 00 7F 42 3E 40 40 64 40 40 08 00 0C 00 00 7F 40 40 40 40 00 40 01 00 00 7C "
    "7F 7F 40 40 01 40 40 40 40 40 40 40 40 00 00 00 00 00 00 00 00 00 00 00 00 00";
const std::string kAdInput = "03 64 40 00 00 00 7F 00";

// The order of the entries is itself tested, so a new block belongs at its place in the sending
// order. The strings used here must stay defined above, since globals of one source file are
// initialised from top to bottom. A changed table also affects the totals of 20 blocks and 811
// data bytes below.
const std::vector<BlockCase> kBlocks = {
    {"Common", 0x300000, 101,
     "49 6E 69 74 20 50 65 72 66 20 00 00 00 00 00 00 10 00 00 00 00 00 00 01 03 00 7F 01 "
     "7F 00 00 00 02 00 00 64 00 64 01 00 00 5A 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 02 40 40 40 "
     "40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 00 7F 40 "
     "01 7F 7F 00 10 11 02 04 0B 01 16 01 00 00 00 0F 7F"},
    {"Reverb", 0x300100, 36,
     "01 02 00 15 00 0A 00 1D 00 17 00 2B 00 00 00 00 00 00 00 00 00 28 00 2D 00 04 00 49 00 09 "
     "00 40 00 00 40 40"},
    {"Chorus", 0x300200, 37,
     "05 00 00 06 00 36 00 4D 00 6A 00 00 00 1C 00 40 00 2E 00 40 00 40 00 2E 00 40 00 0A 00 00 "
     "00 00 00 00 60 40 00"},
    {"InsertionA", 0x300300, 34, Zeros(34)},
    {"InsertionB", 0x300400, 34, Zeros(34)},
    {"MasterEq", 0x301000, 20, "40 0C 07 00 40 14 07 01 40 1C 07 00 40 2C 07 00 40 34 07 00"},
    {"MasterEffect", 0x301100, 35,
     "02 48 06 20 00 14 00 2A 00 05 00 37 00 16 00 40 00 2E 00 40 00 1A 00 00 00 00 00 00 00 00 "
     "00 00 00 00 00"},
    {"Block302000", 0x302000, 68, Zeros(68)},
    {"Part1", 0x310000, 58, kPart1},
    {"Part2", 0x310100, 58, kParts2To4},
    {"Part3", 0x310200, 58, kParts2To4},
    {"Part4", 0x310300, 58, kParts2To4},
    {"PlgPart1", 0x316000, 58, "3F 46" + kPlgTail},
    {"PlgPart2", 0x316100, 58, "3F 49" + kPlgTail},
    {"PlgPart3", 0x316200, 58, "3F 4C" + kPlgTail},
    {"AdInput1", 0x344000, 8, kAdInput},
    {"AdInput2", 0x344100, 8, kAdInput},
    {"AdInput3", 0x344200, 8, kAdInput},
    {"AdInput4", 0x344300, 8, kAdInput},
    {"AdInput5", 0x344400, 8, kAdInput},
};

class InitialBlockTest : public testing::TestWithParam<BlockCase>
{};

// Collects all messages with the address instead of stopping at the first, so a block sent twice
// fails as well as a missing one.
TEST_P(InitialBlockTest, IsAFramedBulkBlockWithTheNeutralData)
{
    const BlockCase &c = GetParam();
    std::vector<Bytes> found;
    for (const Bytes &message : Messages(BuildInitialPerformance({}))) {
        if (BlockAddress(message) == c.address) {
            found.push_back(message);
        }
    }
    ASSERT_EQ(found.size(), 1u);
    const Bytes &message = found[0];

    // The fixed offsets below rely on this length, hence the assertion. The 12 extra bytes are
    // five of prefix, two of count, three of address, the checksum and F7; the Common block has
    // 101 + 12 = 113.
    ASSERT_EQ(message.size(), static_cast<std::size_t>(c.size + 12));
    EXPECT_EQ(HexText(std::span(message).first(5)), "F0 43 00 7F 00");
    // The count is split into two seven-bit bytes: 00 65 gives 0 * 128 + 101.
    EXPECT_EQ(message[5] * 128 + message[6], c.size) << "byte count";
    // Data begins after the ten leading bytes and ends before the checksum and F7.
    EXPECT_EQ(Bytes(message.begin() + 10, message.end() - 2), ParseHexText(c.data));
    EXPECT_TRUE(ChecksumAddsUp(message)) << HexText(message);
    EXPECT_EQ(message.back(), 0xF7);
}

INSTANTIATE_TEST_SUITE_P(Blocks, InitialBlockTest, testing::ValuesIn(kBlocks), CaseName());

// Comparing the whole address lists also catches an extra block, which the test of single blocks
// would not notice.
TEST(InitialPerformanceTest, BlocksGoInTheListedOrder)
{
    std::vector<int> sent;
    for (const Bytes &message : Messages(BuildInitialPerformance({}))) {
        sent.push_back(BlockAddress(message));
    }
    std::vector<int> listed;
    for (const BlockCase &c : kBlocks) {
        listed.push_back(c.address);
    }
    EXPECT_EQ(sent, listed);
}

TEST(InitialPerformanceTest, TextHoldsTwentyBlocksEachEndingInF7AndABlank)
{
    const std::string text = BuildInitialPerformance({});
    std::size_t endings = 0;
    // The table's data bytes stay at or below 7F, so a match can only be an end byte. Each search
    // resumes three characters on, just past the token found.
    for (std::size_t pos = text.find("F7 "); pos != std::string::npos;
         pos = text.find("F7 ", pos + 3)) {
        ++endings;
    }
    EXPECT_EQ(endings, 20u);
    EXPECT_EQ(text.substr(text.size() - 3), "F7 ");
    // The count above looks at text alone; this one shows that all 20 pieces also decode.
    EXPECT_EQ(Messages(text).size(), 20u);
    // The first block names the performance "Init Perf" padded to ten characters.
    EXPECT_EQ(text.substr(0, 60), "F0 43 00 7F 00 00 65 30 00 00 49 6E 69 74 20 50 65 72 66 20 ");
}

TEST(InitialPerformanceTest, SendsHeaderBlocksAndFooterAsOnePacedRun)
{
    CFakeMotifSender sender;
    SendInitialPerformance(sender);

    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_TRUE(sender.sent[0].list) << "the blocks need the interval after each message";
    const std::vector<Bytes> messages = Messages(sender.sent[0].text);
    // Header, 20 blocks and footer; the assertion also guards front() and back().
    ASSERT_EQ(messages.size(), 22u);
    // A block without data: 0E + 4F + 00 is 93, and 128 - 93 = 35, the checksum 23. The footer's
    // address is one higher in its first byte, so its checksum is one lower.
    EXPECT_EQ(HexText(messages.front()), "F0 43 00 7F 00 00 00 0E 4F 00 23 F7");
    EXPECT_EQ(HexText(messages.back()), "F0 43 00 7F 00 00 00 0F 4F 00 22 F7");
    const std::vector<Bytes> blocks = Messages(BuildInitialPerformance({}));
    // Without its first and last message the run must equal the separately built performance byte
    // for byte.
    EXPECT_EQ(std::vector<Bytes>(messages.begin() + 1, messages.end() - 1), blocks);

    std::size_t total = 0;
    for (const Bytes &message : messages) {
        total += message.size();
    }
    EXPECT_EQ(total, 1075u); // 20 blocks of 12 framing bytes plus 811 data bytes, header, footer
}

TEST(InitialPerformanceTest, BulkBlockOfEmptyDataIsAHeader)
{
    // With no data the count is 00 00 and the checksum covers the address alone: 14 + 64 + 3 = 81,
    // and 128 - 81 = 47, which is 2F.
    EXPECT_EQ(BuildBulkBlockText(0x0E4003, "", {}), "F0 43 00 7F 00 00 00 0E 40 03 2F F7");
    EXPECT_EQ(BuildBulkBlockText(0x300000, "01 02 03 04 05", {}),
              "F0 43 00 7F 00 00 05 30 00 00 01 02 03 04 05 3C F7");
}

} // namespace

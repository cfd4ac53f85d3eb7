/*
 * Drives the simulated instrument with raw MIDI messages and checks the replies, the counters and
 * the stored memory against byte sequences the tests build themselves. Small builders frame
 * parameter changes, requests and bulk blocks, and matching readers take address, count, data and
 * name out of a reply, so most tests build a message, pass it to Receive and compare. Later tests
 * rely on one block table, because the position of a block in a dump follows from it. Each test
 * makes its own instrument, so changes do not carry over between tests, while the order of
 * messages within a test matters: modes, bank selects and dump headers affect what follows them.
 */
#include "CaseName.h"
#include "sim/CVirtualMotifES.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Message builders of the test itself, written from the byte layouts so that they do not share
// code with the model they check.
Bytes ParameterChange(std::uint32_t address, const Bytes &data, int device = 0)
{
    // The address constants hold one MIDI byte in every eight bits, not packed sevens, so 0x31020D
    // goes out as 31 02 0D. The shift binds tighter than the mask. The device number is added to
    // 0x10, which gives 0x13 for device 3.
    Bytes m{0xF0,
            0x43,
            static_cast<std::uint8_t>(0x10 + device),
            0x7F,
            0x00,
            static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 8 & 0x7F),
            static_cast<std::uint8_t>(address & 0x7F)};
    // Values are copied without a mask, so callers have to pass bytes below 0x80; a larger one
    // would break the SysEx framing.
    m.insert(m.end(), data.begin(), data.end());
    m.push_back(0xF7);
    return m;
}

Bytes ParameterRequest(std::uint32_t address, int device = 0)
{
    // The request has the address layout of ParameterChange but carries no length. The model
    // therefore has to know by itself how many bytes belong to the parameter at that address.
    return {0xF0,
            0x43,
            static_cast<std::uint8_t>(0x30 + device),
            0x7F,
            0x00,
            static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 8 & 0x7F),
            static_cast<std::uint8_t>(address & 0x7F),
            0xF7};
}

Bytes DumpRequest(std::uint32_t location, int device = 0)
{
    // The location takes the two lower address bytes behind a fixed 0E, the same high byte as the
    // header block that opens the answer. Location 0x4F00 becomes 0E 4F 00.
    return {0xF0,
            0x43,
            static_cast<std::uint8_t>(0x20 + device),
            0x7F,
            0x00,
            0x0E,
            static_cast<std::uint8_t>(location >> 8),
            static_cast<std::uint8_t>(location & 0x7F),
            0xF7};
}

Bytes Block(std::uint32_t address, const Bytes &data, int device = 0)
{
    // The byte count covers the data alone and is split into two seven-bit halves: 101 bytes give
    // 00 65, 200 would give 01 48. With empty data the count is 00 00, and that is how the tests
    // write headers, footers and the store command.
    Bytes m{0xF0,
            0x43,
            static_cast<std::uint8_t>(device),
            0x7F,
            0x00,
            static_cast<std::uint8_t>(data.size() >> 7),
            static_cast<std::uint8_t>(data.size() & 0x7F),
            static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 8 & 0x7F),
            static_cast<std::uint8_t>(address & 0x7F)};
    m.insert(m.end(), data.begin(), data.end());
    // The sum starts at index 5, the first count byte, and so leaves out F0, the maker byte, the
    // device number and the two model bytes. A block for another device number therefore has the
    // same checksum.
    unsigned sum = 0;
    for (std::size_t i = 5; i < m.size(); ++i) {
        sum += m[i];
    }
    // The outer modulo handles a sum that is already a multiple of 128, where 128 - 0 would give
    // 128, which is no valid data byte. For the empty header 0E 4F 00 the sum is 14 + 79 = 93 and
    // the checksum 35, or 0x23.
    m.push_back(static_cast<std::uint8_t>((128 - sum % 128) % 128));
    m.push_back(0xF7);
    return m;
}

std::uint32_t AddressOf(const Bytes &block)
{
    // Puts the three bytes back at eight-bit spacing so that the result compares directly with the
    // address constants. The block must be at least ten bytes long, as nothing here checks its
    // size.
    return block[7] << 16 | block[8] << 8 | block[9];
}
std::size_t CountOf(const Bytes &block)
{
    // Joins the two seven-bit halves, so 00 65 reads as 101. This is what the block claims to
    // hold, which can differ from DataOf(block).size() when a block has been cut short.
    return std::size_t{block[5]} << 7 | block[6];
}
Bytes DataOf(const Bytes &block)
{
    // Ten bytes stand before the data and two after it, the checksum and F7. A message shorter
    // than twelve bytes would give an invalid iterator range, so callers pass complete bulk
    // blocks.
    return Bytes(block.begin() + 10, block.end() - 2);
}

bool ChecksumHolds(const Bytes &block)
{
    // The loop ends one byte before F7 but takes in the checksum itself, so no expected value has
    // to be worked out: a correct checksum brings the total to a multiple of 128.
    unsigned sum = 0;
    for (std::size_t i = 5; i + 1 < block.size(); ++i) {
        sum += block[i]; // byte count, address, data and checksum add up to a multiple of 128
    }
    return sum % 128 == 0;
}

std::vector<Bytes> BytesOf(const std::vector<SimReply> &replies)
{
    // Drops the delays, so that whole answers can be compared by content whatever the timing
    // settings are. The order of the replies is kept.
    std::vector<Bytes> out;
    for (const SimReply &r : replies) {
        out.push_back(r.bytes);
    }
    return out;
}

std::string NameOf(const Bytes &data)
{
    // A name is the first ten bytes of its block, with trailing spaces kept, which is why the
    // expected strings are padded. The data must hold at least ten bytes.
    return std::string(data.begin(), data.begin() + 10);
}

// Address and data size of the blocks in a performance dump, in the order they are sent; the order
// is not ascending, since 30 03 00 and 30 04 00 follow the parts. Entry i arrives as message i + 1
// behind the header. The 19 entries with header and footer make the 21 messages that many tests
// expect, so a change here also shifts the fixed indices used below.
const std::vector<std::pair<std::uint32_t, std::size_t>> kPerformanceDump{
    {0x300000, 101}, {0x300100, 36}, {0x300200, 37}, {0x301000, 20}, {0x301100, 35},
    {0x310000, 58},  {0x310100, 58}, {0x310200, 58}, {0x310300, 58}, {0x316000, 58},
    {0x316100, 58},  {0x316200, 58}, {0x300300, 34}, {0x300400, 34}, {0x344000, 8},
    {0x344100, 8},   {0x344200, 8},  {0x344300, 8},  {0x344400, 8}};

// --- framing helpers ---------------------------------------------------------------------------

TEST(SimSysexTest, ChecksumOfWorkedExample)
{
    // F0 43 00 7F 00 00 03 0E 4F 00 01 02 03 cs F7: 00+03+0E+4F+00+01+02+03 = 102, 128-102 = 0x1A
    const Bytes data{0x01, 0x02, 0x03};
    // The expected bytes are written out by hand instead of coming from Block(), so the model's
    // framing is checked against a fixed sequence.
    const Bytes block = SimBulkBlock(0, 0x0E4F00, data);
    EXPECT_EQ(block, (Bytes{0xF0, 0x43, 0x00, 0x7F, 0x00, 0x00, 0x03, 0x0E, 0x4F, 0x00, 0x01, 0x02,
                            0x03, 0x1A, 0xF7}));
}

TEST(SimSysexTest, ChecksumEdges)
{
    // covered bytes summing to a multiple of 128 give 00; too short a message gives 0
    EXPECT_EQ(
        SimChecksum(
            Bytes{0xF0, 0x43, 0x00, 0x7F, 0x00, 0x00, 0x01, 0x30, 0x00, 0x00, 0x4F, 0x00, 0xF7}, 5),
        0x00);
    // The start index 5 lies past the end of this two-byte message, so there is nothing to sum and
    // the function has to return without reading beyond it.
    EXPECT_EQ(SimChecksum(Bytes{0xF0, 0xF7}, 5), 0);
}

TEST(SimSysexTest, SplitKeepsMessagesAndReportsStrayBytes)
{
    // Starts as true so that the check for false proves the function wrote the flag; a call that
    // left it alone would fail here.
    bool stray = true;
    auto parts = SimSplitSysex(Bytes{0xF0, 0x01, 0xF7, 0xF0, 0x02, 0x03, 0xF7}, &stray);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1], (Bytes{0xF0, 0x02, 0x03, 0xF7}));
    EXPECT_FALSE(stray);
    // Two things are out of place in this input: a 00 before the first F0, and a last message that
    // never reaches its F7. The complete F0 01 F7 between them is still returned.
    parts = SimSplitSysex(Bytes{0x00, 0xF0, 0x01, 0xF7, 0xF0, 0x05}, &stray);
    EXPECT_EQ(parts.size(), 1u);
    EXPECT_TRUE(stray);
}

// --- identity ----------------------------------------------------------------------------------

struct IdentityCase
{
    const char *name;
    SimModel model;
    // Ninth byte of the identity reply, the one in which the three models differ.
    std::uint8_t member;
};

class SimIdentityTest : public testing::TestWithParam<IdentityCase>
{};

// The reply carries 7F in the device position although the request named device 00, so the
// expected bytes do not echo the request.
TEST_P(SimIdentityTest, ReplyNamesTheModel)
{
    SimOptions options;
    options.model = GetParam().model;
    CVirtualMotifES sim(options);
    const auto replies = sim.Receive(Bytes{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes, (Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x41,
                                       GetParam().member, 0x05, 0x00, 0x00, 0x00, 0x7F, 0xF7}));
    EXPECT_EQ(replies[0].delayMicros, 0u);
    // an all-call is answered the same way
    EXPECT_EQ(sim.Receive(Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SimIdentityTest,
                         testing::Values(IdentityCase{"ES6", SimModel::ES6, 0x69},
                                         IdentityCase{"ES7", SimModel::ES7, 0x6A},
                                         IdentityCase{"ES8", SimModel::ES8, 0x6B}),
                         CaseName());

// Covers the default options first and then a second instrument with device number 5, to show that
// the number in the options decides which requests are answered, not a fixed zero. The all-call
// number 7F is answered as well.
TEST(VirtualMotifESTest, DefaultModelIsES7AndAnswersIdentityRequestsForItsDeviceNumberOnly)
{
    CVirtualMotifES sim;
    EXPECT_EQ(sim.GetModelName(), "Motif ES7");
    // the editor asks device 00 and then 10; only the request naming device number 0 is answered
    EXPECT_EQ(sim.Receive(Bytes{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}).size(), 1u);
    EXPECT_TRUE(sim.Receive(Bytes{0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7}).empty());
    EXPECT_TRUE(sim.Receive(Bytes{0xF0, 0x7E, 0x05, 0x06, 0x01, 0xF7}).empty());
    EXPECT_EQ(sim.Receive(Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}).size(), 1u);
    SimOptions options;
    options.deviceNumber = 5;
    CVirtualMotifES five(options);
    EXPECT_EQ(five.Receive(Bytes{0xF0, 0x7E, 0x05, 0x06, 0x01, 0xF7}).size(), 1u);
    EXPECT_TRUE(five.Receive(Bytes{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}).empty());
    // other universal messages are not
    EXPECT_TRUE(sim.Receive(Bytes{0xF0, 0x7E, 0x00, 0x06, 0x02, 0xF7}).empty());
    // One extra byte before F7 is enough for the message not to count as an identity request, so
    // matching its beginning does not suffice.
    EXPECT_TRUE(sim.Receive(Bytes{0xF0, 0x7E, 0x00, 0x06, 0x01, 0x00, 0xF7}).empty());
}

// --- parameters --------------------------------------------------------------------------------

struct ParameterCase
{
    const char *name;
    // Address of the first byte of the parameter; a value of several bytes occupies the addresses
    // that follow.
    std::uint32_t address;
    Bytes value; // as many bytes as the editor's template reads there
};

class ParameterTest : public testing::TestWithParam<ParameterCase>
{};

// Sends a value, asks for it, and reads it once more directly from the model. The answer to a
// request is itself a parameter change, so the message sent first is also the expected reply.
// Because a request names no length, the equality also proves that the model knows the size of the
// parameter.
TEST_P(ParameterTest, ChangeThenRequestReturnsTheValue)
{
    const ParameterCase &c = GetParam();
    CVirtualMotifES sim;
    EXPECT_TRUE(sim.Receive(ParameterChange(c.address, c.value)).empty());
    const auto replies = sim.Receive(ParameterRequest(c.address));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes, ParameterChange(c.address, c.value));
    EXPECT_EQ(sim.ReadParameter(c.address, c.value.size()), c.value);
    // A change can be silently set aside as well as stored, so the list of unhandled messages has
    // to be empty too.
    EXPECT_TRUE(sim.GetUnhandled().empty());
}

// The cases mix one, two and four byte values and touch the edges of blocks. 0x300064 is offset
// 100, the last byte of the 101-byte common block, and the four switch bytes at 0x300060 end just
// before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterTest,
    testing::Values(ParameterCase{"CommonVolume", 0x300052, {0x55}},
                    ParameterCase{"NameFirstCharacter", 0x300000, {0x41}},
                    ParameterCase{"LastCommonByte", 0x300064, {0x11}},
                    ParameterCase{"ArpTypeTwoBytes", 0x300014, {0x0D, 0x7A}},
                    ParameterCase{"TempoTwoBytes", 0x300028, {0x01, 0x2C}},
                    ParameterCase{"InsertionSwitchesFourBytes", 0x300060, {0x00, 0x20, 0x00, 0x05}},
                    ParameterCase{"ReverbTypeTwoBytes", 0x300100, {0x01, 0x08}},
                    ParameterCase{"ReverbParameterTwoBytes", 0x300102, {0x00, 0x33}},
                    ParameterCase{"ReverbReturnOneByte", 0x300122, {0x50}},
                    ParameterCase{"ChorusSendToReverb", 0x300224, {0x10}},
                    ParameterCase{"MasterEffectSwitch", 0x301122, {0x01}},
                    ParameterCase{"MasterEqGain", 0x301000, {0x46}},
                    ParameterCase{"Part3Volume", 0x31020D, {0x20}},
                    ParameterCase{"Part2DetuneNibbles", 0x310110, {0x0A, 0x0B}},
                    ParameterCase{"Part4HiFreq", 0x310336, {0x01, 0x67}},
                    ParameterCase{"PlgPart2Pan", 0x31610E, {0x30}},
                    ParameterCase{"PlgPart3Detune", 0x316210, {0x07, 0x0F}},
                    ParameterCase{"PluginNativeBlock", 0x302043, {0x02}},
                    ParameterCase{"InputVolume", 0x344001, {0x64}},
                    ParameterCase{"Mlan4OutputPort", 0x344407, {0x05}},
                    ParameterCase{"SystemVolume", 0x000000, {0x30}},
                    ParameterCase{"SystemFootSwitch", 0x000031, {0x07}},
                    ParameterCase{"VoiceName", 0x407005, {0x5A}}),
    CaseName());

// Offset 0x23 is 35, the last one in a block of 36 bytes. A reply reading two bytes from there
// would run into addresses outside the block.
TEST(VirtualMotifESTest, RequestAtTheEndOfABlockIsCutToTheBlock)
{
    CVirtualMotifES sim;
    // 30 01 22 is a one-byte parameter; 30 01 23 the last byte of the 36-byte reverb block
    const auto replies = sim.Receive(ParameterRequest(0x300123));
    ASSERT_EQ(replies.size(), 1u);
    // Eight bytes up to the address, one data byte and F7 make ten; a second data byte would make
    // eleven.
    EXPECT_EQ(replies[0].bytes.size(), 10u);
}

struct UnknownCase
{
    const char *name;
    std::uint32_t address;
};

class UnknownAddressTest : public testing::TestWithParam<UnknownCase>
{};

// The change and the request are both ignored, which accounts for the count of 2. Comparing the
// saved state shows that the write did not land at some other address either.
TEST_P(UnknownAddressTest, NoAnswerAndNoChange)
{
    CVirtualMotifES sim;
    const Bytes before = sim.SaveState();
    EXPECT_TRUE(sim.Receive(ParameterChange(GetParam().address, {0x01})).empty());
    EXPECT_TRUE(sim.Receive(ParameterRequest(GetParam().address)).empty());
    EXPECT_EQ(sim.SaveState(), before);
    EXPECT_EQ(sim.GetStatistics().ignored, 2u);
}

// Several cases sit directly behind a valid block: 0x300065 is offset 101 of a 101-byte block, and
// 0x31003A is offset 58 of a 58-byte part. The master and drum voice areas do occur in dumps of
// stored memories, yet they cannot be reached as parameters.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnknownAddressTest,
    testing::Values(UnknownCase{"PastCommonBlock", 0x300065},
                    UnknownCase{"PastPartBlock", 0x31003A}, UnknownCase{"NoSuchPart", 0x310400},
                    UnknownCase{"NoSuchEffectBlock", 0x300500},
                    UnknownCase{"PastSystemBlock", 0x000032}, UnknownCase{"MasterArea", 0x330000},
                    UnknownCase{"DrumVoiceArea", 0x467000}, UnknownCase{"FarAway", 0x7F7F7F}),
    CaseName());

// The change starts at offset 99 of the common block, so its three bytes would reach offset 101,
// one past the end. It is refused as a whole: the two bytes that would have fitted keep their
// initial values 0F 7F.
TEST(VirtualMotifESTest, ParameterChangeRunningPastTheBlockIsIgnored)
{
    CVirtualMotifES sim;
    EXPECT_TRUE(sim.Receive(ParameterChange(0x300063, {0x01, 0x02, 0x03})).empty());
    EXPECT_EQ(sim.ReadParameter(0x300063, 2), (Bytes{0x0F, 0x7F}));
    EXPECT_EQ(sim.GetStatistics().ignored, 1u);
}

// --- bulk dumps --------------------------------------------------------------------------------

TEST(VirtualMotifESTest, EditBufferDumpHasHeaderEveryBlockAndFooter)
{
    CVirtualMotifES sim;
    const auto blocks = BytesOf(sim.Receive(DumpRequest(0x4F00)));
    // Must stop the test on a mismatch, because the loop and the fixed indices below read the
    // vector without checking its size.
    ASSERT_EQ(blocks.size(), kPerformanceDump.size() + 2);
    EXPECT_EQ(blocks.front(), Block(0x0E4F00, {}));
    EXPECT_EQ(blocks.back(), Block(0x0F4F00, {}));
    for (std::size_t i = 0; i < kPerformanceDump.size(); ++i) {
        // Index 0 is the header, so table entry i is compared with message i + 1.
        const Bytes &block = blocks[i + 1];
        SCOPED_TRACE(i);
        EXPECT_EQ(block[0], 0xF0);
        EXPECT_EQ(block[2], 0x00);
        EXPECT_EQ(AddressOf(block), kPerformanceDump[i].first);
        EXPECT_EQ(CountOf(block), kPerformanceDump[i].second);
        // Twelve framing bytes surround the data: ten up to the end of the address, then the
        // checksum and F7.
        EXPECT_EQ(block.size(), kPerformanceDump[i].second + 12);
        EXPECT_TRUE(ChecksumHolds(block));
        EXPECT_EQ(block.back(), 0xF7);
    }
    EXPECT_EQ(NameOf(DataOf(blocks[1])), "Init Perf ");
    // part 1 plays with Use and Arp on, parts 2-4 without; PLG parts select their slot's bank
    EXPECT_EQ(DataOf(blocks[6])[0x1F], 0x7F);
    // By the table, index 6 is part 1 and index 7 is part 2. 0x7F and 0x7C differ in the two
    // lowest bits, the ones that are set for part 1 alone.
    EXPECT_EQ(DataOf(blocks[7])[0x1F], 0x7C);
    EXPECT_EQ(DataOf(blocks[11])[1], 0x49);
    // Index 15 is the block at 34 40 00, the first of the five that close the dump.
    EXPECT_EQ(DataOf(blocks[15]), (Bytes{0x03, 0x64, 0x40, 0x00, 0x00, 0x00, 0x7F, 0x00}));
}

TEST(VirtualMotifESTest, DumpShowsEarlierParameterChanges)
{
    CVirtualMotifES sim;
    sim.Receive(ParameterChange(0x31020D, {0x21}));
    const auto blocks = BytesOf(sim.Receive(DumpRequest(0x4F00)));
    ASSERT_EQ(blocks.size(), 21u);
    // Address 31 02 0D is offset 0x0D in the block at 31 02 00, which is entry 7 of the table and
    // so message 8.
    EXPECT_EQ(DataOf(blocks[8])[0x0D], 0x21);
}

TEST(VirtualMotifESTest, VoiceDumpFollowsTheVoiceBlockList)
{
    CVirtualMotifES sim;
    const auto blocks = BytesOf(sim.Receive(DumpRequest(0x0F00)));
    const std::vector<std::uint32_t> expected{0x0E0F00, 0x407000, 0x400000, 0x400040, 0x400100,
                                              0x400200, 0x400300, 0x400400, 0x0F0F00};
    // Guards the loop, which indexes blocks by the length of the expected list.
    ASSERT_EQ(blocks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(AddressOf(blocks[i]), expected[i]);
        EXPECT_TRUE(ChecksumHolds(blocks[i]));
        // The declared count is held against the real length, because the table of expected
        // addresses here has no sizes.
        EXPECT_EQ(CountOf(blocks[i]), blocks[i].size() - 12);
    }
    // the voice copy reads up to byte 74 of the common block and byte 12 of 40 00 00
    EXPECT_GE(CountOf(blocks[1]), 75u);
    EXPECT_GE(CountOf(blocks[2]), 13u);
    EXPECT_EQ(CountOf(blocks[3]), 4u);
    EXPECT_EQ(CountOf(blocks[4]), 36u);
    EXPECT_EQ(CountOf(blocks[5]), 37u);
    EXPECT_EQ(CountOf(blocks[6]), 34u);
}

struct NameCase
{
    const char *name;
    // Bank in the high byte and number in the low byte, counted from zero.
    std::uint32_t location;
    // Address of the block whose first ten bytes are the name; it depends on the kind of memory.
    std::uint32_t nameBlock;
    const char *expected;
};

class StoredNameTest : public testing::TestWithParam<NameCase>
{};

// Header and footer have to name the location that was asked for, while the blocks between them
// carry their edit buffer addresses. The name block is therefore searched for by address, not by
// position, since its place in the dump is not the same for every kind of memory.
TEST_P(StoredNameTest, DumpOfALocationCarriesItsName)
{
    const NameCase &c = GetParam();
    CVirtualMotifES sim;
    const auto blocks = BytesOf(sim.Receive(DumpRequest(c.location)));
    ASSERT_GE(blocks.size(), 3u);
    // The low sixteen bits of 0x0E0000 are zero, so the OR simply inserts the location: 0x407F
    // gives 0E 40 7F.
    EXPECT_EQ(blocks.front(), Block(0x0E0000 | c.location, {}));
    EXPECT_EQ(blocks.back(), Block(0x0F0000 | c.location, {}));
    // Without this flag a dump that lacked the name block would pass, since the comparison in the
    // loop would never run.
    bool found = false;
    for (const Bytes &block : blocks) {
        if (AddressOf(block) == c.nameBlock) {
            EXPECT_EQ(NameOf(DataOf(block)), c.expected);
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

// First and last numbers are covered for several banks. Locations count from zero and names from
// one: 0x281F is number 31 and is called UserDrum32, 0x1A3F is number 63 and is called PLG3 V064.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredNameTest,
    testing::Values(NameCase{"UserPerformance1", 0x4000, 0x300000, "Perf 001  "},
                    NameCase{"UserPerformance128", 0x407F, 0x300000, "Perf 128  "},
                    NameCase{"User1Voice1", 0x0800, 0x407000, "User1 V001"},
                    NameCase{"User2Voice128", 0x097F, 0x407000, "User2 V128"},
                    NameCase{"UserDrum32", 0x281F, 0x467000, "UserDrum32"},
                    NameCase{"Plg1Voice1", 0x1800, 0x4C7000, "PLG1 V001 "},
                    NameCase{"Plg3Voice64", 0x1A3F, 0x4C7000, "PLG3 V064 "},
                    NameCase{"Master5", 0x7004, 0x330000, "Master 005"},
                    NameCase{"Preset2Voice3", 0x0102, 0x407000, "PRE2 V003 "},
                    NameCase{"GmVoice1", 0x0600, 0x407000, "GM V001   "}),
    CaseName());

TEST(VirtualMotifESTest, UserMemoriesHaveDistinctCategories)
{
    CVirtualMotifES sim;
    const auto first = sim.ReadBlock(0x4000, 0x300000);
    const auto second = sim.ReadBlock(0x4001, 0x300000);
    // ReadBlock returns an optional, so both have to hold a value before the lines below
    // dereference them.
    ASSERT_TRUE(first && second);
    // Byte 12 is the category. Neighbouring memories must differ in it, otherwise a mix-up of two
    // memories could go unnoticed by a test that looks at categories.
    EXPECT_NE((*first)[12], (*second)[12]);
    EXPECT_LT((*first)[12], 17);
}

struct MissingLocationCase
{
    const char *name;
    std::uint32_t location;
};

class MissingLocationTest : public testing::TestWithParam<MissingLocationCase>
{};

TEST_P(MissingLocationTest, NoAnswer)
{
    CVirtualMotifES sim;
    EXPECT_TRUE(sim.Receive(DumpRequest(GetParam().location)).empty());
}

// The PastLast cases are one step beyond valid locations: drum 0x281F exists and 0x2820 does not,
// and plug-in voices end at 0x183F. The edit buffer has a single location, 0x4F00, so 0x4F01 gets
// no answer.
INSTANTIATE_TEST_SUITE_P(Cases, MissingLocationTest,
                         testing::Values(MissingLocationCase{"User3OfTheRack", 0x0A00},
                                         MissingLocationCase{"MultiOfTheRack", 0x4100},
                                         MissingLocationCase{"DrumPastLast", 0x2820},
                                         MissingLocationCase{"PlgPastLast", 0x1840},
                                         MissingLocationCase{"EditBufferSecond", 0x4F01},
                                         MissingLocationCase{"Unused", 0x5500}),
                         CaseName());

// A dump as the store command sends it: header naming the location, the blocks with their
// edit-buffer addresses, footer.
std::vector<Bytes> StoreSequence(std::uint32_t location, const std::vector<Bytes> &blocks)
{
    // The header is what directs the blocks: their own addresses are the same whether they are
    // meant for a memory or for the edit buffer. Leaving it out or sending it later would change
    // where they end up.
    std::vector<Bytes> sequence{Block(0x0E0000 | location, {})};
    sequence.insert(sequence.end(), blocks.begin(), blocks.end());
    sequence.push_back(Block(0x0F0000 | location, {}));
    return sequence;
}

// Fills a memory block by block, sends the store command and asks for the same location again. The
// answer has to equal the sent sequence in order, addresses, data and checksums, while the edit
// buffer and the next memory stay as they were.
TEST(VirtualMotifESTest, DumpIntoUserPerformanceFiveReadsBackIdentically)
{
    CVirtualMotifES sim;
    std::vector<Bytes> blocks;
    for (const auto &[address, size] : kPerformanceDump) {
        Bytes data(size);
        for (std::size_t i = 0; i < size; ++i) {
            // The middle address byte shifts the pattern, so blocks next to each other in the
            // table start at different values and a swap would show. For 31 02 00 and i = 5 the
            // result is 2 + 15 = 17. The mask keeps the bytes valid as SysEx data.
            data[i] = static_cast<std::uint8_t>(((address >> 8) + i * 3) & 0x7F);
        }
        blocks.push_back(Block(address, data));
    }
    const Bytes editBefore = *sim.ReadBlock(0x4F00, 0x300000);
    const Bytes sixBefore = *sim.ReadBlock(0x4005 + 1, 0x300000);
    for (const Bytes &m : StoreSequence(0x4005, blocks)) {
        EXPECT_TRUE(sim.Receive(m).empty());
    }
    // An empty block at 11 00 00 is the store command. It gets no reply, so the counter below is
    // the sign that it was recognised.
    EXPECT_TRUE(sim.Receive(Block(0x110000, {})).empty());
    EXPECT_EQ(sim.GetStatistics().storeCommands, 1u);

    const auto answer = BytesOf(sim.Receive(DumpRequest(0x4005)));
    EXPECT_EQ(answer, StoreSequence(0x4005, blocks));
    // A write meant for a memory must not pass through the edit buffer, although the blocks carry
    // the edit buffer's addresses.
    EXPECT_EQ(*sim.ReadBlock(0x4F00, 0x300000), editBefore);
    EXPECT_EQ(*sim.ReadBlock(0x4006, 0x300000), sixBefore);
    EXPECT_TRUE(sim.GetUnhandled().empty());
}

TEST(VirtualMotifESTest, BlocksFramedForTheEditBufferReplaceIt)
{
    CVirtualMotifES sim;
    Bytes part(58, 0x11);
    for (const Bytes &m : StoreSequence(0x4F00, {Block(0x310100, part)})) {
        sim.Receive(m);
    }
    // The optional is compared with the plain vector, so a block that could not be read counts as
    // unequal and fails the check.
    EXPECT_EQ(sim.ReadBlock(0x4F00, 0x310100), part);
    // a voice sent to the voice edit buffer
    Bytes common(*sim.ReadBlock(0x0F00, 0x407000));
    common[0] = 'Z';
    for (const Bytes &m : StoreSequence(0x0F00, {Block(0x407000, common)})) {
        sim.Receive(m);
    }
    EXPECT_EQ(sim.ReadBlock(0x0F00, 0x407000), common);
    EXPECT_TRUE(sim.GetUnhandled().empty());
}

struct BadBlockCase
{
    const char *name;
    Bytes message;
};

class BadBlockTest : public testing::TestWithParam<BadBlockCase>
{};

Bytes WithChecksumOff(Bytes block)
{
    // Flipping the lowest bit always changes the checksum and keeps it below 0x80, so the message
    // remains well-formed SysEx and fails for this one reason.
    block[block.size() - 2] ^= 0x01;
    return block;
}

Bytes WithCountOff(Bytes block)
{
    // Raises the count by one without adding a data byte, then lowers the checksum by one to make
    // up for it; adding 127 under the mask is the same as subtracting 1 modulo 128. For 58 bytes
    // of 01 at 31 00 00 the count goes from 3A to 3B and the checksum from 5B to 5A. The checksum
    // still holds, so the wrong count alone must cause the rejection.
    block[6] += 1;
    block[block.size() - 2] = static_cast<std::uint8_t>((block[block.size() - 2] + 127) & 0x7F);
    return block;
}

// The bad block travels between a valid header and footer, which must not be counted as rejected
// themselves. That makes both the counter and the list of unhandled messages exactly one, and the
// listed message must be the unaltered original bytes.
TEST_P(BadBlockTest, IsRejectedAndChangesNothing)
{
    CVirtualMotifES sim;
    const Bytes before = sim.SaveState();
    for (const Bytes &m : StoreSequence(0x4005, {GetParam().message})) {
        sim.Receive(m);
    }
    EXPECT_EQ(sim.SaveState(), before);
    EXPECT_EQ(sim.GetStatistics().rejectedBlocks, 1u);
    ASSERT_EQ(sim.GetUnhandled().size(), 1u);
    EXPECT_EQ(sim.GetUnhandled()[0].bytes, GetParam().message);
}

// From ShortBlock on, the messages have correct counts and checksums and are wrong in what they
// address. The last case would end exactly at the end of the part, as 1 + 57 = 58, but a block has
// to begin at offset 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBlockTest,
    testing::Values(BadBlockCase{"BadChecksum", WithChecksumOff(Block(0x310000, Bytes(58, 1)))},
                    BadBlockCase{"ByteCountDisagrees", WithCountOff(Block(0x310000, Bytes(58, 1)))},
                    BadBlockCase{"ShortBlock", Block(0x310000, Bytes(57, 1))},
                    BadBlockCase{"LongBlock", Block(0x300100, Bytes(37, 1))},
                    BadBlockCase{"NotAPerformanceBlock", Block(0x407000, Bytes(80, 1))},
                    BadBlockCase{"NotABlockStart", Block(0x310001, Bytes(57, 1))}),
    CaseName());

TEST(VirtualMotifESTest, PresetVoicesCannotBeOverwritten)
{
    CVirtualMotifES sim;
    const Bytes before = *sim.ReadBlock(0x0005, 0x407000);
    // The data has the size of the existing block, so the preset location is the only reason left
    // for refusing it.
    for (const Bytes &m : StoreSequence(0x0005, {Block(0x407000, Bytes(before.size(), 1))})) {
        sim.Receive(m);
    }
    EXPECT_EQ(sim.ReadBlock(0x0005, 0x407000), before);
}

// --- modes, device numbers, program changes ----------------------------------------------------

TEST(VirtualMotifESTest, VoiceModeHidesThePerformanceEditBuffer)
{
    // Voice mode blocks dumps, requests and changes for the performance edit buffer but does not
    // erase it. The change to 30 00 52 sent meanwhile must be lost, not kept for later: after the
    // return to performance mode the byte still reads 7F.
    CVirtualMotifES sim;
    EXPECT_TRUE(sim.Receive(ParameterChange(0x0A0001, {0x00})).empty());
    EXPECT_EQ(sim.GetMode(), SimMode::Voice);
    EXPECT_TRUE(sim.Receive(DumpRequest(0x4F00)).empty());
    EXPECT_TRUE(sim.Receive(ParameterRequest(0x300052)).empty());
    sim.Receive(ParameterChange(0x300052, {0x01}));
    // memories and the voice edit buffer still answer
    EXPECT_EQ(sim.Receive(DumpRequest(0x4005)).size(), 21u);
    EXPECT_EQ(sim.Receive(DumpRequest(0x0F00)).size(), 9u);

    // Mode value 1 brings the performance edit buffer back, and value 0 above selected voice mode.
    sim.Receive(ParameterChange(0x0A0001, {0x01}));
    EXPECT_EQ(sim.Receive(DumpRequest(0x4F00)).size(), 21u);
    EXPECT_EQ(sim.ReadParameter(0x300052, 1), Bytes{0x7F});
}

TEST(VirtualMotifESTest, ModeAndMasterParametersAreKept)
{
    CVirtualMotifES sim;
    sim.Receive(ParameterChange(0x0A0000, {0x05}));
    EXPECT_EQ(sim.GetMasterNumber(), 5);
    sim.Receive(ParameterChange(0x0A0001, {0x04}));
    EXPECT_EQ(sim.GetMode(), SimMode::Master);
    // The mode can be asked for like any other parameter, and the reply has the same form.
    EXPECT_EQ(BytesOf(sim.Receive(ParameterRequest(0x0A0001))),
              std::vector<Bytes>{ParameterChange(0x0A0001, {0x04})});
    // An invalid value must leave the mode as it was instead of falling back to a default, so
    // master mode is set first to tell the two apart.
    sim.Receive(ParameterChange(0x0A0001, {0x09})); // no such mode
    EXPECT_EQ(sim.GetMode(), SimMode::Master);
}

struct ForeignDeviceCase
{
    const char *name;
    Bytes message;
};

class ForeignDeviceTest : public testing::TestWithParam<ForeignDeviceCase>
{};

// Being ignored is different from being rejected: nothing is answered, the state stays the same
// and the ignored counter goes up by one.
TEST_P(ForeignDeviceTest, IsIgnored)
{
    CVirtualMotifES sim;
    const Bytes before = sim.SaveState();
    EXPECT_TRUE(sim.Receive(GetParam().message).empty());
    EXPECT_EQ(sim.SaveState(), before);
    EXPECT_EQ(sim.GetStatistics().ignored, 1u);
}

// The messages addressed to devices 1, 2 and 15 are valid apart from the device number. The last
// two cases differ from a valid request for device 0 in one byte each, the model byte 01 and the
// maker byte 41.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignDeviceTest,
    testing::Values(ForeignDeviceCase{"ParameterChange", ParameterChange(0x300052, {0x01}, 1)},
                    ForeignDeviceCase{"ParameterRequest", ParameterRequest(0x300052, 1)},
                    ForeignDeviceCase{"DumpRequest", DumpRequest(0x4F00, 15)},
                    ForeignDeviceCase{"BulkBlock", Block(0x310000, Bytes(58, 1), 2)},
                    ForeignDeviceCase{"ModeChange", ParameterChange(0x0A0001, {0x00}, 1)},
                    ForeignDeviceCase{"OtherModelId",
                                      Bytes{0xF0, 0x43, 0x30, 0x7F, 0x01, 0x30, 0x00, 0x52, 0xF7}},
                    ForeignDeviceCase{"OtherMaker",
                                      Bytes{0xF0, 0x41, 0x30, 0x7F, 0x00, 0x30, 0x00, 0x52, 0xF7}}),
    CaseName());

// The number in the options must show up in the replies too: device 3 answers with 13 as the third
// byte of a parameter change and with 03 in a bulk block. The default number 0 then counts as
// foreign.
TEST(VirtualMotifESTest, AnswersOnItsOwnDeviceNumber)
{
    SimOptions options;
    options.deviceNumber = 3;
    CVirtualMotifES sim(options);
    EXPECT_TRUE(sim.Receive(ParameterRequest(0x300052)).empty());
    EXPECT_EQ(BytesOf(sim.Receive(ParameterRequest(0x300052, 3))),
              std::vector<Bytes>{ParameterChange(0x300052, {0x7F}, 3)});
    const auto blocks = sim.Receive(DumpRequest(0x4F00, 3));
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0].bytes, Block(0x0E4F00, {}, 3));
}

TEST(VirtualMotifESTest, ProgramChangeLoadsAUserPerformance)
{
    CVirtualMotifES sim;
    // Controllers 0 and 0x20 are the high and low halves of a MIDI bank select. They pick the bank
    // for the program change that follows, so they have to be sent first; program 5 counts from
    // zero and loads Perf 006.
    sim.Receive(Bytes{0xB0, 0x00, 63});
    sim.Receive(Bytes{0xB0, 0x20, 64});
    sim.Receive(Bytes{0xC0, 0x05});
    EXPECT_EQ(NameOf(*sim.ReadBlock(0x4F00, 0x300000)), "Perf 006  ");
    EXPECT_EQ(sim.ReadBlock(0x4F00, 0x310000), sim.ReadBlock(0x4005, 0x310000));
    // editing the edit buffer leaves the stored performance alone
    sim.Receive(ParameterChange(0x300000, {'X'}));
    EXPECT_EQ(NameOf(*sim.ReadBlock(0x4005, 0x300000)), "Perf 006  ");
}

// Copies share their memories until one of them writes: a write never shows in the other.
TEST(VirtualMotifESTest, ACopyIsAnInstrumentOfItsOwn)
{
    CVirtualMotifES original;
    CVirtualMotifES copy(original);
    // The two instruments write different bytes of the same name, starting from "In". The original
    // must end as "IO" and the copy as "Cn"; a shared write would put both letters into both
    // names. The fresh instrument shows that the initial contents were not altered either.
    copy.Receive(ParameterChange(0x300000, {'C'}));
    original.Receive(ParameterChange(0x300001, {'O'}));
    EXPECT_EQ(NameOf(*original.ReadBlock(0x4F00, 0x300000)).substr(0, 2), "IO");
    EXPECT_EQ(NameOf(*copy.ReadBlock(0x4F00, 0x300000)).substr(0, 2), "Cn");
    EXPECT_EQ(NameOf(*CVirtualMotifES().ReadBlock(0x4F00, 0x300000)).substr(0, 2), "In");
}

TEST(VirtualMotifESTest, ProgramChangeInVoiceModeLoadsAVoice)
{
    CVirtualMotifES sim;
    sim.Receive(ParameterChange(0x0A0001, {0x00}));
    sim.Receive(Bytes{0xB0, 0x00, 63});
    sim.Receive(Bytes{0xB0, 0x20, 9});
    sim.Receive(Bytes{0xC0, 0x02});
    EXPECT_EQ(NameOf(*sim.ReadBlock(0x0F00, 0x407000)), "User2 V003");
    // Only the low half of the bank changes here, so the 63 sent before must still be in force for
    // the next program change.
    sim.Receive(Bytes{0xB0, 0x20, 3});
    sim.Receive(Bytes{0xC0, 0x00});
    EXPECT_EQ(NameOf(*sim.ReadBlock(0x0F00, 0x407000)), "PRE4 V001 ");
    // the performance edit buffer is untouched
    EXPECT_EQ(NameOf(*sim.ReadBlock(0x4F00, 0x300000)), "Init Perf ");
}

TEST(VirtualMotifESTest, ProgramChangeOnAnotherChannelIsNotALoad)
{
    CVirtualMotifES sim;
    sim.Receive(Bytes{0xB0, 0x00, 63});
    sim.Receive(Bytes{0xB0, 0x20, 64});
    sim.Receive(Bytes{0xC1, 0x05});
    // Program changes on channel 2 must not load anything, and a bank select there must not
    // replace the bank chosen on channel 1. The last program change proves the second point: it
    // still finds the user performances and loads number 8.
    sim.Receive(Bytes{0xB1, 0x20, 0});
    sim.Receive(Bytes{0x90, 0x3C, 0x40}); // played notes change nothing
    EXPECT_EQ(NameOf(*sim.ReadBlock(0x4F00, 0x300000)), "Init Perf ");
    sim.Receive(Bytes{0xC0, 0x07});
    EXPECT_EQ(NameOf(*sim.ReadBlock(0x4F00, 0x300000)), "Perf 008  ");
}

// --- timing and faults -------------------------------------------------------------------------

struct TimingCase
{
    const char *name;
    SimTiming timing;
    // Added once to the whole answer, not once per message, so with instant timing the three
    // expected values stay equal.
    std::uint64_t extraMicros;
    // With DIN timing a reply is due when its last byte has gone out, 320 microseconds a byte
    // after a start of 1000. The lengths add up: 12 bytes give 4840, 125 give 41000 and 173 give
    // 56360. With USB timing the steps are 1000 for each message, whatever its length.
    std::vector<std::uint64_t> expected; // header, first block, second block
};

class TimingTest : public testing::TestWithParam<TimingCase>
{};

TEST_P(TimingTest, DelaysGrowAlongTheAnswer)
{
    SimOptions options;
    options.timing = GetParam().timing;
    options.faults.extraDelayMicros = GetParam().extraMicros;
    CVirtualMotifES sim(options);
    const auto replies = sim.Receive(DumpRequest(0x4F00));
    ASSERT_EQ(replies.size(), 21u);
    for (std::size_t i = 0; i < GetParam().expected.size(); ++i) {
        EXPECT_EQ(replies[i].delayMicros, GetParam().expected[i]) << i;
    }
    // The exact values cover the first three replies; for the rest it is enough that no reply is
    // due before the one ahead of it.
    for (std::size_t i = 1; i < replies.size(); ++i) {
        EXPECT_GE(replies[i].delayMicros, replies[i - 1].delayMicros);
    }
}

// Header 12 bytes, common block 113 bytes, reverb block 48 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimingTest,
    testing::Values(
        TimingCase{"Instant", SimTiming::Instant, 0, {0, 0, 0}},
        TimingCase{"InstantWithDelay", SimTiming::Instant, 5000, {5000, 5000, 5000}},
        TimingCase{"Usb", SimTiming::Usb, 0, {1000, 2000, 3000}},
        TimingCase{"Din", SimTiming::Din, 0, {1000 + 12 * 320, 1000 + 125 * 320, 1000 + 173 * 320}},
        TimingCase{"DinWithDelay",
                   SimTiming::Din,
                   700,
                   {1700 + 12 * 320, 1700 + 125 * 320, 1700 + 173 * 320}}),
    CaseName());

TEST(VirtualMotifESFaultTest, DropAllLosesEveryReply)
{
    SimOptions options;
    options.faults.dropShare = 1.0;
    CVirtualMotifES sim(options);
    EXPECT_TRUE(sim.Receive(DumpRequest(0x4F00)).empty());
    // The replies are made and then lost, so each of the 21 is counted even though the caller gets
    // none.
    EXPECT_EQ(sim.GetStatistics().droppedReplies, 21u);
}

// Two instruments with the same seed must lose the same replies over ten rounds. Dropped and
// delivered replies together make 10 * 21 = 210, so none goes missing without being counted. The
// limits around the expected number are wide, to check the share without fixing the exact
// sequence.
TEST(VirtualMotifESFaultTest, DropShareIsRepeatableFromItsSeed)
{
    SimOptions options;
    options.faults.dropShare = 0.3;
    options.faults.dropSeed = 42;
    CVirtualMotifES first(options);
    CVirtualMotifES second(options);
    std::vector<Bytes> a;
    std::vector<Bytes> b;
    for (int round = 0; round < 10; ++round) {
        for (const SimReply &r : first.Receive(DumpRequest(0x4F00))) {
            a.push_back(r.bytes);
        }
        for (const SimReply &r : second.Receive(DumpRequest(0x4F00))) {
            b.push_back(r.bytes);
        }
    }
    EXPECT_EQ(a, b);
    const std::uint32_t dropped = first.GetStatistics().droppedReplies;
    EXPECT_EQ(dropped + a.size(), 210u);
    EXPECT_GT(dropped, 30u); // about 63 expected
    EXPECT_LT(dropped, 100u);
    // switching the faults again restarts the pattern
    first.SetFaults(options.faults);
    // Both instruments get the faults again before the next dump, so they start the pattern from
    // the same point.
    second.SetFaults(options.faults);
    EXPECT_EQ(BytesOf(first.Receive(DumpRequest(0x4F00))),
              BytesOf(second.Receive(DumpRequest(0x4F00))));
}

TEST(VirtualMotifESFaultTest, TruncatedBlockKeepsItsFrameButLosesData)
{
    SimOptions options;
    options.faults.truncateBlock = 0x310200;
    CVirtualMotifES sim(options);
    const auto blocks = BytesOf(sim.Receive(DumpRequest(0x4F00)));
    ASSERT_EQ(blocks.size(), 21u);
    const Bytes &cut = blocks[8];
    EXPECT_EQ(AddressOf(cut), 0x310200u);
    // The count still names 58 bytes while 29 are left, half of them. A receiver can notice the
    // loss by comparing the count with the real length.
    EXPECT_EQ(CountOf(cut), 58u);
    EXPECT_EQ(cut.size(), 12u + 29u);
    EXPECT_EQ(cut.back(), 0xF7);
    // A whole part block is 58 data bytes and 12 framing bytes.
    EXPECT_EQ(blocks[7].size(), 70u); // its neighbours are whole
    EXPECT_EQ(blocks[9].size(), 70u);
}

TEST(VirtualMotifESFaultTest, CorruptChecksumHitsOnlyTheNamedBlock)
{
    SimOptions options;
    options.faults.corruptChecksumBlock = 0x300000;
    CVirtualMotifES sim(options);
    const auto blocks = BytesOf(sim.Receive(DumpRequest(0x4F00)));
    ASSERT_EQ(blocks.size(), 21u);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // The common block is message 1, behind the header; every other message, header and footer
        // included, must keep a valid checksum.
        EXPECT_EQ(ChecksumHolds(blocks[i]), i != 1) << i;
    }
}

TEST(VirtualMotifESFaultTest, RepeatedBlockComesTwiceInARow)
{
    SimOptions options;
    options.faults.repeatBlock = 0x310000;
    CVirtualMotifES sim(options);
    const auto blocks = BytesOf(sim.Receive(DumpRequest(0x4F00)));
    // The repeated part adds one message to the usual 21 and moves everything after it back by
    // one, so part 2 is found at index 8 instead of 7.
    ASSERT_EQ(blocks.size(), 22u);
    EXPECT_EQ(AddressOf(blocks[6]), 0x310000u);
    EXPECT_EQ(blocks[7], blocks[6]);
    EXPECT_EQ(AddressOf(blocks[8]), 0x310100u);
}

// The reply keeps its length and form, and just the member byte changes, to 40 in place of the 6A
// of the default model.
TEST(VirtualMotifESFaultTest, OtherModelAnswersWithAnotherMemberCode)
{
    SimOptions options;
    options.faults.otherModel = true;
    CVirtualMotifES sim(options);
    const auto replies = sim.Receive(Bytes{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes, (Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x41, 0x40, 0x05,
                                       0x00, 0x00, 0x00, 0x7F, 0xF7}));
}

TEST(VirtualMotifESFaultTest, SilentInstrumentNeitherAnswersNorChanges)
{
    SimOptions options;
    options.faults.silent = true;
    CVirtualMotifES sim(options);
    const Bytes before = sim.SaveState();
    EXPECT_TRUE(sim.Receive(Bytes{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}).empty());
    EXPECT_TRUE(sim.Receive(DumpRequest(0x4F00)).empty());
    EXPECT_TRUE(sim.Receive(ParameterChange(0x300052, {0x01})).empty());
    // The change above must be lost and not merely left unanswered, so the saved state is compared
    // as well.
    EXPECT_EQ(sim.SaveState(), before);
    SimFaults none;
    // A default SimFaults switches the fault off, and the full dump that follows shows that the
    // instrument works on without being created again.
    sim.SetFaults(none);
    EXPECT_EQ(sim.Receive(DumpRequest(0x4F00)).size(), 21u);
}

TEST(VirtualMotifESFaultTest, StartInVoiceMode)
{
    SimOptions options;
    options.faults.startInVoiceMode = true;
    CVirtualMotifES sim(options);
    EXPECT_EQ(sim.GetMode(), SimMode::Voice);
    EXPECT_TRUE(sim.Receive(DumpRequest(0x4F00)).empty());
    // The fault sets the starting mode only; an ordinary mode change still leads back to
    // performance mode.
    sim.Receive(ParameterChange(0x0A0001, {0x01}));
    EXPECT_EQ(sim.Receive(DumpRequest(0x4F00)).size(), 21u);
}

// --- state files -------------------------------------------------------------------------------

TEST(VirtualMotifESStateTest, SaveAndLoadRoundTrip)
{
    // Changes one thing in each kind of state: edit buffer, system, plug-in data, a stored
    // performance, master number and mode. The mode comes last because voice mode would hide the
    // edit buffer from the changes before it.
    CVirtualMotifES sim;
    sim.Receive(ParameterChange(0x300000, {'S', 'a', 'v', 'e', 'd'}));
    sim.Receive(ParameterChange(0x000001, {0x45}));
    sim.Receive(ParameterChange(0x302010, {0x09}));
    for (const Bytes &m : StoreSequence(0x4011, {Block(0x310300, Bytes(58, 0x22))})) {
        sim.Receive(m);
    }
    sim.Receive(ParameterChange(0x0A0000, {0x0C}));
    sim.Receive(ParameterChange(0x0A0001, {0x00}));

    const std::string path = testing::TempDir() + "virtual_motif_state.syx";
    ASSERT_TRUE(sim.SaveStateFile(path));
    CVirtualMotifES loaded;
    ASSERT_TRUE(loaded.LoadStateFile(path));
    // The file has been read by now, and the checks below work on the loaded instrument, so
    // nothing is left in the temporary folder.
    std::remove(path.c_str());

    // Comparing the two saved states covers everything that is saved. The single checks after it
    // guard against something missing from both sides, which this comparison could not show.
    EXPECT_EQ(loaded.SaveState(), sim.SaveState());
    EXPECT_EQ(loaded.GetMode(), SimMode::Voice);
    EXPECT_EQ(loaded.GetMasterNumber(), 12);
    EXPECT_EQ(loaded.ReadBlock(0x4011, 0x310300), Bytes(58, 0x22));
    EXPECT_EQ(loaded.ReadParameter(0x302010, 1), Bytes{0x09});
    EXPECT_EQ(loaded.ReadParameter(0x000001, 1), Bytes{0x45});
}

TEST(VirtualMotifESStateTest, StateFileIsPlainSysex)
{
    CVirtualMotifES sim;
    bool stray = true;
    const auto messages = SimSplitSysex(sim.SaveState(), &stray);
    EXPECT_FALSE(stray);
    ASSERT_FALSE(messages.empty());
    for (const Bytes &m : messages) {
        // Skips F0 and F7 at the ends; between them MIDI allows data bytes below 0x80 only.
        for (std::size_t i = 1; i + 1 < m.size(); ++i) {
            ASSERT_LT(m[i], 0x80);
        }
        // For device 0 the third byte is 00 in a bulk block and 10 in a parameter change. A
        // parameter change has no checksum, so it must be left out of this check.
        if (m[2] == 0x00) {
            EXPECT_TRUE(ChecksumHolds(m));
        }
    }
}

struct BadStateCase
{
    const char *name;
    Bytes bytes;
};

class BadStateTest : public testing::TestWithParam<BadStateCase>
{};

TEST_P(BadStateTest, LeavesTheStateAsItWas)
{
    CVirtualMotifES sim;
    // Moves one byte away from its initial value, so a failed load that reset the instrument would
    // be noticed as well as one that changed it.
    sim.Receive(ParameterChange(0x300052, {0x12}));
    const Bytes before = sim.SaveState();
    EXPECT_FALSE(sim.LoadState(GetParam().bytes));
    EXPECT_EQ(sim.SaveState(), before);
}

// The first block is valid and has the right size, so a loader that applied blocks while still
// reading would have changed the state before it met the wrong checksum. Loading must check the
// complete input first.
Bytes GoodThenBad()
{
    Bytes bytes = Block(0x0E4F00, {});
    const Bytes good = Block(0x300100, Bytes(36, 0x01));
    const Bytes bad = WithChecksumOff(Block(0x300200, Bytes(37, 0x01)));
    bytes.insert(bytes.end(), good.begin(), good.end());
    bytes.insert(bytes.end(), bad.begin(), bad.end());
    return bytes;
}

// The last case is a well-formed message that asks for data and holds none, so correct framing
// alone does not make a state.
INSTANTIATE_TEST_SUITE_P(Cases, BadStateTest,
                         testing::Values(BadStateCase{"Empty", {}},
                                         BadStateCase{"NotSysex", Bytes{0x01, 0x02, 0x03}},
                                         BadStateCase{"CutOff", Bytes{0xF0, 0x43, 0x00, 0x7F}},
                                         BadStateCase{"BadBlockAfterGoodOne", GoodThenBad()},
                                         BadStateCase{"Request", DumpRequest(0x4F00)}),
                         CaseName());

TEST(VirtualMotifESStateTest, MissingFileDoesNotLoad)
{
    CVirtualMotifES sim;
    // The folder does not exist, so reading and writing both fail, and both must report it through
    // the return value.
    EXPECT_FALSE(sim.LoadStateFile(testing::TempDir() + "no_such_dir/none.syx"));
    EXPECT_FALSE(sim.SaveStateFile(testing::TempDir() + "no_such_dir/none.syx"));
}

} // namespace

namespace {

struct DescribeCase
{
    const char *name;
    Bytes message;
    const char *expected;
};

class DescribeTest : public testing::TestWithParam<DescribeCase>
{};

TEST_P(DescribeTest, NamesTheMessage)
{
    EXPECT_EQ(SimDescribeMessage(GetParam().message), GetParam().expected);
}

// Addresses and data appear in hexadecimal, byte counts, controller values and programs in
// decimal. Channels are counted from one, so C1 is channel 2, while device numbers stay as they
// are sent. A message of no known kind comes out as its plain bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescribeTest,
    testing::Values(
        DescribeCase{"Identity", {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}, "identity request"},
        DescribeCase{"Request", ParameterRequest(0x300052),
                     "parameter request 30 00 52 (device 0)"},
        DescribeCase{"Change", ParameterChange(0x310110, {0x08, 0x00}),
                     "parameter change 31 01 10: 08 00 (device 0)"},
        DescribeCase{"DumpRequest", DumpRequest(0x4F00, 2),
                     "bulk dump request 0E 4F 00 (device 2)"},
        DescribeCase{"Header", Block(0x0E4005, {}), "bulk header 40 05 (device 0)"},
        DescribeCase{"Footer", Block(0x0F4005, {}), "bulk footer 40 05 (device 0)"},
        DescribeCase{"Block", Block(0x300100, Bytes(36, 0)),
                     "bulk block 30 01 00 (36 bytes) (device 0)"},
        DescribeCase{"BankSelect", {0xB0, 0x20, 0x40}, "bank select LSB 64 (channel 1)"},
        DescribeCase{"ProgramChange", {0xC1, 0x05}, "program change 5 (channel 2)"},
        DescribeCase{"Other", {0x90, 0x3C, 0x40}, "90 3C 40"}),
    CaseName());

} // namespace

namespace {

// The texts have to match exactly, including case: models are upper case and timings lower case.
// Anything else, the empty text included, gives no value instead of a default.
TEST(VirtualMotifESOptionTest, TextsOfTheCommandLine)
{
    EXPECT_EQ(SimModelFromText("ES6"), SimModel::ES6);
    EXPECT_EQ(SimModelFromText("ES8"), SimModel::ES8);
    EXPECT_EQ(SimModelFromText("es7"), std::nullopt);
    EXPECT_EQ(SimModelFromText(""), std::nullopt);
    EXPECT_EQ(SimTimingFromText("instant"), SimTiming::Instant);
    EXPECT_EQ(SimTimingFromText("usb"), SimTiming::Usb);
    EXPECT_EQ(SimTimingFromText("din"), SimTiming::Din);
    EXPECT_EQ(SimTimingFromText("DIN"), std::nullopt);
}

TEST(VirtualMotifESStateTest, PerformanceFileLoadsIntoTheEditBuffer)
{
    CVirtualMotifES source;
    source.Receive(ParameterChange(0x300000, {'F', 'i', 'l', 'e'}));
    Bytes file;
    // Joins the replies of a dump into one file, header and footer included, so what the
    // instrument sends can be loaded again without conversion.
    for (const SimReply &reply : source.Receive(DumpRequest(0x4F00))) {
        file.insert(file.end(), reply.bytes.begin(), reply.bytes.end());
    }
    CVirtualMotifES sim;
    // In voice mode the performance edit buffer does not answer dump requests, but loading must
    // still fill it, and ReadBlock reads it whatever the mode.
    sim.SetMode(SimMode::Voice);
    ASSERT_TRUE(sim.LoadState(file));
    // Four letters were replaced in "Init Perf ", so the rest of the name comes from the initial
    // contents of the source.
    EXPECT_EQ(NameOf(*sim.ReadBlock(0x4F00, 0x300000)), "File Perf ");
    EXPECT_EQ(sim.GetMode(), SimMode::Voice); // the file does not change the mode
}

} // namespace

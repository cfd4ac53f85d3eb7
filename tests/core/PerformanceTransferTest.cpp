// The performance transfer: receiving a whole performance (finished by its footer), storing a
// performance into a memory location, sending a file paced.

#include "CaseName.h"
#include "DeviceTestSupport.h"
#include "EndToEndSupport.h"
#include "device/CPerformanceTransfer.h"
#include "device/ParameterAddress.h"
#include "device/PerformanceCapture.h"
#include "device/PerformanceInit.h"
#include "midi/HexText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The two bytes of the location follow 0E in a header or a request and 0F in a footer: 0x4004
// gives 0E 40 04 and 0F 40 04.
constexpr int kUser5Location = 0x4004;

// ---- Receiving --------------------------------------------------------------------------------

/// How the scripted instrument answers the bulk request of the edit buffer.
struct ReceiveCase
{
    const char *name;
    int dropIndex;    ///< index of the block that never arrives (-1: none)
    int damagedIndex; ///< index of the block sent with a wrong checksum (-1: none)
    bool footerArrives;
    ReceiveStatus status;
    // Counts arrivals and not different blocks, so a repeated block raises it: 21 blocks with one
    // sent twice make 22.
    std::size_t blocks;
    // What CheckReceived names as damaged, or -1. It stays -1 when a repeat is reported instead,
    // even if a damaged block did arrive.
    int damagedAddress;
    int repeatIndex = -1;     ///< index of the block that arrives twice in a row (-1: none)
    int repeatedAddress = -1; ///< what CheckReceived names as repeated
};

class TransferReceiveTest : public DeviceFixture, public testing::WithParamInterface<ReceiveCase>
{
  protected:
    void SetUp() override { OpenQuietly(); }

    /// The block at index of the whole-performance list as the instrument sends it: header and
    /// footer empty, the others one data byte.
    std::string Block(std::size_t index, bool damaged)
    {
        const auto address = static_cast<int>(WholePerformanceBlocks()[index]);
        // The first and last entries of the list are the header and footer, which carry no data.
        const bool frame = index == 0 || index + 1 == WholePerformanceBlocks().size();
        std::vector<std::uint8_t> bytes =
            ParseHexText(device->BuildBulkBlock(address, frame ? "" : "05 "));
        if (damaged) {
            // The checksum is the last byte before F7. Flipping its lowest bit is sure to change
            // it and keeps it below 80, so the message still parses as one sysex message and fails
            // on its checksum alone.
            bytes[bytes.size() - 2] ^= 0x01;
        }
        return HexText(bytes);
    }
};

// Plays the instrument's side by hand: after the request, the blocks arrive in list order except
// for the faults of the case. The result is then read once from CheckReceived.
TEST_P(TransferReceiveTest, FinishesOnTheFooterAndChecksWhatArrived)
{
    const ReceiveCase &c = GetParam();
    CPerformanceTransfer transfer(*device);
    ASSERT_TRUE(transfer.RequestPerformance(CMotifES::kPerformanceEditBuffer));
    Pump();
    EXPECT_EQ(wire.Lines(), (Lines{"send F0 43 20 7F 00 0E 4F 00 F7"}));

    const std::size_t count = WholePerformanceBlocks().size();
    for (std::size_t i = 0; i < count; ++i) {
        const bool footer = i + 1 == count;
        // The footer has its own switch besides dropIndex, so one case can lose the header and the
        // footer together.
        if (static_cast<int>(i) == c.dropIndex || (footer && !c.footerArrives)) {
            continue;
        }
        // Checked before each block that is sent, the footer included, so a receive that ends too
        // early is caught at the block where it happens.
        EXPECT_FALSE(transfer.FooterArrived()) << "before block " << i;
        Receive(Block(i, static_cast<int>(i) == c.damagedIndex));
        if (static_cast<int>(i) == c.repeatIndex) {
            // The second copy is always undamaged. In DamagedAndRepeated a good copy therefore
            // follows the bad one, and the receive must still not count as complete.
            Receive(Block(i, false));
        }
    }
    EXPECT_EQ(transfer.FooterArrived(), c.footerArrives);
    const ReceiveCheck check = transfer.CheckReceived();
    EXPECT_EQ(check.status, c.status);
    EXPECT_EQ(check.blocks, c.blocks);
    EXPECT_EQ(check.expected, count);
    EXPECT_EQ(check.damagedAddress, c.damagedAddress);
    EXPECT_EQ(check.repeatedAddress, c.repeatedAddress);
    EXPECT_EQ(transfer.BlocksArrived(), c.blocks);
}

// A repeat outranks damage: DamagedAndRepeated ends as Incomplete, names 0x300100 as repeated and
// leaves the damaged address at -1. Damage by itself gives Damaged although the count of 21 is
// right. Losing both header and footer leaves 21 - 2 = 19 blocks.
const ReceiveCase kReceiveCases[] = {
    {"Whole", -1, -1, true, ReceiveStatus::Complete, 21, -1, -1, -1},
    {"MissingFooter", -1, -1, false, ReceiveStatus::Incomplete, 20, -1, -1, -1},
    {"MissingPart2", 8, -1, true, ReceiveStatus::Incomplete, 20, -1, -1, -1},
    {"DamagedReverb", -1, 2, true, ReceiveStatus::Damaged, 21, 0x300100, -1, -1},
    {"MissingHeaderAndFooter", 0, -1, false, ReceiveStatus::Incomplete, 19, -1, -1, -1},
    {"Part1Twice", -1, -1, true, ReceiveStatus::Incomplete, 22, -1, 6, 0x310000},
    {"DamagedAndRepeated", -1, 2, true, ReceiveStatus::Incomplete, 22, -1, 2, 0x300100},
};
INSTANTIATE_TEST_SUITE_P(Cases, TransferReceiveTest, testing::ValuesIn(kReceiveCases), CaseName());

TEST_F(DeviceFixture, TransferReceiveOfAUserPerformanceCapturesItsHeaderAndFooter)
{
    OpenQuietly();
    CPerformanceTransfer transfer(*device);
    // Asking before any request is allowed and reports that nothing arrived.
    EXPECT_EQ(transfer.CheckReceived().status, ReceiveStatus::NothingArrived);
    ASSERT_TRUE(transfer.RequestPerformance(kUser5Location));
    Pump();
    EXPECT_EQ(wire.Lines(), (Lines{"send F0 43 20 7F 00 0E 40 04 F7"}));
    const auto &addresses = device->GetCaptureVector().CaptureAddresses().Items();
    // The capture list must begin and end with the addresses of USER 5 and not with those of the
    // edit buffer, or the real footer of this receive would never be recognised.
    EXPECT_EQ(addresses.front(), 0x0E4004u);
    EXPECT_EQ(addresses.back(), 0x0F4004u);
    EXPECT_EQ(addresses.size(), WholePerformanceBlocks().size());
    // The edit buffer's footer does not end a receive of USER 5.
    Receive(device->BuildBulkBlock(kWholePerformanceFooter, ""));
    EXPECT_FALSE(transfer.FooterArrived());
    // The foreign footer is not counted as a block either.
    EXPECT_EQ(transfer.CheckReceived().status, ReceiveStatus::NothingArrived);
}

// ---- Storing and sending ------------------------------------------------------------------------

class TransferSendTest : public DeviceFixture
{
  protected:
    void SetUp() override
    {
        OpenQuietly();
        // This interval is where the "wait 10" lines in the expected wire traffic come from.
        device->SetInterval(10);
    }

  public:
    // A bulk block is F0 43 00 7F 00, two bytes of data count, three address bytes, the data, a
    // checksum and F7. Count, address, data and checksum add up to a multiple of 128: here 0E + 4F
    // + 23 = 80 hex. The three messages are public because case tables outside the class use them.
    static constexpr const char *kHeader = "F0 43 00 7F 00 00 00 0E 4F 00 23 F7";
    static constexpr const char *kBlockA = "F0 43 00 7F 00 00 02 30 00 00 01 02 4B F7";
    static constexpr const char *kFooter = "F0 43 00 7F 00 00 00 0F 4F 00 22 F7";
};

// Storing rewrites the address in the header and footer and therefore their checksums too: 0E 4F
// 00 with 23 becomes 0E 40 04 with 2E. The block between them goes out unchanged.
TEST_F(TransferSendTest, StoresAFileIntoUser5PacedThenWritesToFlash)
{
    CPerformanceTransfer transfer(*device);
    MidiBufferVector dump;
    ASSERT_TRUE(transfer.ReadPerformanceDump(
        ParseHexText(std::string(kHeader) + " " + kBlockA + " " + kFooter), dump));
    std::vector<bool> heard;
    std::vector<bool> done;
    // The result 3 counts the messages of the dump. The write to flash is a fourth message on the
    // wire, but it is neither counted nor reported to the first callback; only the final callback
    // covers it.
    EXPECT_EQ(transfer.Store(
                  dump, kUser5Location, StorePacing::PacedWithFlash,
                  [&](bool sent) { heard.push_back(sent); },
                  [&](bool sent) { done.push_back(sent); }),
              3);
    Pump();
    EXPECT_EQ(wire.Lines(), (Lines{"send F0 43 00 7F 00 00 00 0E 40 04 2E F7", "wait 10",
                                   std::string("send ") + kBlockA, "wait 10",
                                   "send F0 43 00 7F 00 00 00 0F 40 04 2D F7", "wait 10",
                                   "send F0 43 00 7F 00 00 00 11 00 00 6F F7", "wait 10"}));
    EXPECT_EQ(heard, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(done, (std::vector<bool>{true}));
}

TEST_F(TransferSendTest, TheNeutralPerformanceAsAFileIsAWholePerformance)
{
    // What Initialize Performance sends (and caldera-cli init-performance writes) loads again.
    CPerformanceTransfer transfer(*device);
    // The text must pass both stages that guard a store: ReadPerformanceDump for the frame and
    // CheckPerformanceDump for the blocks inside it.
    MidiBufferVector dump;
    ASSERT_TRUE(transfer.ReadPerformanceDump(
        ParseHexText(BuildInitialPerformanceText(device->GetSysexProperties())), dump));
    EXPECT_EQ(CheckPerformanceDump(dump), "");
}

struct DumpCase
{
    const char *name;
    const char *hex;
    bool isDump;
};

class TransferDumpTest : public TransferSendTest, public testing::WithParamInterface<DumpCase>
{};

TEST_P(TransferDumpTest, OnlyAHeaderToFooterDumpCanBeStored)
{
    CPerformanceTransfer transfer(*device);
    MidiBufferVector dump;
    EXPECT_EQ(transfer.ReadPerformanceDump(ParseHexText(GetParam().hex), dump), GetParam().isDump);
    // Reading a dump only parses it; nothing may reach the instrument before Store is called.
    EXPECT_TRUE(wire.Lines().empty());
}

// The frame decides: a header first and a footer last are enough, even with no block between them.
// Parameter changes without that frame are refused.
const DumpCase kDumpCases[] = {
    {"HeaderBlockFooter",
     "F0 43 00 7F 00 00 00 0E 4F 00 23 F7 F0 43 00 7F 00 00 02 30 00 00 01 02 4B F7 "
     "F0 43 00 7F 00 00 00 0F 4F 00 22 F7",
     true},
    {"HeaderAndFooter", "F0 43 00 7F 00 00 00 0E 4F 00 23 F7 F0 43 00 7F 00 00 00 0F 4F 00 22 F7",
     true},
    {"NoFooter", "F0 43 00 7F 00 00 00 0E 4F 00 23 F7 F0 43 00 7F 00 00 02 30 00 00 01 02 4B F7",
     false},
    {"NoHeader", "F0 43 00 7F 00 00 02 30 00 00 01 02 4B F7 F0 43 00 7F 00 00 00 0F 4F 00 22 F7",
     false},
    {"ParameterChangesOnly", "F0 43 10 7F 00 30 00 00 05 F7 F0 43 10 7F 00 30 00 01 06 F7", false},
    {"Empty", "", false},
};
INSTANTIATE_TEST_SUITE_P(Cases, TransferDumpTest, testing::ValuesIn(kDumpCases), CaseName());

/// A dump that must not be stored, and the one line that says why.
struct FaultyDumpCase
{
    const char *name;
    std::vector<std::string> messages;
    const char *error;
};

class TransferFaultyDumpTest : public TransferSendTest,
                               public testing::WithParamInterface<FaultyDumpCase>
{};

// These dumps have a proper header and footer, so ReadPerformanceDump accepts them, and the fault
// is found by CheckPerformanceDump. Store has to refuse them by itself as well, since the test
// calls it in spite of the error.
TEST_P(TransferFaultyDumpTest, NothingIsSentAndTheBlockIsNamed)
{
    const FaultyDumpCase &c = GetParam();
    std::string file;
    for (const auto &message : c.messages) {
        file += message + " ";
    }
    CPerformanceTransfer transfer(*device);
    MidiBufferVector dump;
    ASSERT_TRUE(transfer.ReadPerformanceDump(ParseHexText(file), dump));
    EXPECT_EQ(CheckPerformanceDump(dump), c.error);
    std::vector<bool> done;
    // A refused dump still calls the final callback, once and with false, so a caller waiting for
    // the end is not left hanging. The per-message callback may be empty.
    EXPECT_EQ(transfer.Store(dump, kUser5Location, StorePacing::PacedWithFlash, {},
                             [&](bool sent) { done.push_back(sent); }),
              0);
    Pump();
    EXPECT_EQ(wire.Lines(), Lines{});
    EXPECT_EQ(done, (std::vector<bool>{false}));
}

// Blocks are numbered from one in the error text. Apart from the two checksum cases, the bulk
// blocks have matching checksums, so the fault named is the one under test: in WrongByteCount 03 +
// 30 + 01 + 02 + 4A = 80 hex, although two data bytes follow a count of 3. In DamagedBlock the
// changed data byte makes the sum 81 hex.
const FaultyDumpCase kFaultyDumpCases[] = {
    {"DamagedBlock",
     {TransferSendTest::kHeader, "F0 43 00 7F 00 00 02 30 00 00 01 03 4B F7",
      TransferSendTest::kFooter},
     "block 2 (30 00 00): wrong checksum"},
    {"DamagedHeader",
     {"F0 43 00 7F 00 00 00 0E 4F 00 22 F7", TransferSendTest::kBlockA, TransferSendTest::kFooter},
     "block 1 (0E 4F 00): wrong checksum"},
    {"WrongByteCount",
     {TransferSendTest::kHeader, "F0 43 00 7F 00 00 03 30 00 00 01 02 4A F7",
      TransferSendTest::kFooter},
     "block 2 (30 00 00): byte count 3 for 2 data bytes"},
    {"FooterOfAnotherLocation",
     {TransferSendTest::kHeader, TransferSendTest::kBlockA, "F0 43 00 7F 00 00 00 0F 40 04 2D F7"},
     "block 3 (0F 40 04): the footer names another location than the header"},
    {"SameBlockTwice",
     {TransferSendTest::kHeader, TransferSendTest::kBlockA, TransferSendTest::kBlockA,
      TransferSendTest::kFooter},
     "block 3 (30 00 00): the same block a second time"},
    {"VoiceBlock",
     {TransferSendTest::kHeader, "F0 43 00 7F 00 00 01 40 00 00 01 3E F7",
      TransferSendTest::kFooter},
     "block 2 (40 00 00): no block of a performance"},
    {"ParameterChangeBetween",
     {TransferSendTest::kHeader, "F0 43 10 7F 00 30 00 00 05 F7", TransferSendTest::kFooter},
     "block 2 (30 00 00): not a bulk block"},
};
INSTANTIATE_TEST_SUITE_P(Cases, TransferFaultyDumpTest, testing::ValuesIn(kFaultyDumpCases),
                         CaseName());

/// The port stops taking messages after the given number of pauses of a paced store.
struct FailedSendCase
{
    const char *name;
    // A pause follows each message, so with n the first n messages get through and message n + 1
    // is the first to fail.
    int failAfterPauses;
    Lines wire;
    // One entry for each message of the dump, with false also for those no longer tried. The write
    // to flash has no entry.
    std::vector<bool> heard;
};

class TransferFailedSendTest : public TransferSendTest,
                               public testing::WithParamInterface<FailedSendCase>
{};

TEST_P(TransferFailedSendTest, StopsAtTheFirstFailedMessageAndNeverWritesToFlash)
{
    const FailedSendCase &c = GetParam();
    int pauses = 0;
    // The hook runs during Pump, between two messages, which is the only place where the port can
    // be made to fail halfway. The error is set once and stays.
    onWait = [&] {
        if (++pauses == c.failAfterPauses) {
            service.SetSendError(kPort, "message too long");
        }
    };
    CPerformanceTransfer transfer(*device);
    MidiBufferVector dump;
    ASSERT_TRUE(transfer.ReadPerformanceDump(
        ParseHexText(std::string(kHeader) + " " + kBlockA + " " + kFooter), dump));
    std::vector<bool> heard;
    std::vector<bool> done;
    transfer.Store(
        dump, kUser5Location, StorePacing::PacedWithFlash,
        [&](bool sent) { heard.push_back(sent); }, [&](bool sent) { done.push_back(sent); });
    Pump();
    EXPECT_EQ(wire.Lines(), c.wire);
    EXPECT_EQ(heard, c.heard);
    EXPECT_EQ(done, (std::vector<bool>{false}));
}

// These strings are built at start-up in the order they are written here, so they must stay above
// kFailedSendCases, which copies them.
const std::string kUser5Header = "send F0 43 00 7F 00 00 00 0E 40 04 2E F7";
const std::string kUser5Footer = "send F0 43 00 7F 00 00 00 0F 40 04 2D F7";
const std::string kSentBlockA = std::string("send ") + TransferSendTest::kBlockA;

// A failed message leaves no "send" line, yet its pause is still kept, hence the two waits in a
// row at the end of each case. The messages after it are dropped without a pause. When only the
// write to flash fails, each dump message has been heard as true, and the final callback's false
// is the one sign of it.
const FailedSendCase kFailedSendCases[] = {
    {"BlockFails", 1, {kUser5Header, "wait 10", "wait 10"}, {true, false, false}},
    {"FooterFails",
     2,
     {kUser5Header, "wait 10", kSentBlockA, "wait 10", "wait 10"},
     {true, true, false}},
    {"WriteToFlashFails",
     3,
     {kUser5Header, "wait 10", kSentBlockA, "wait 10", kUser5Footer, "wait 10", "wait 10"},
     {true, true, true}},
};
INSTANTIATE_TEST_SUITE_P(Cases, TransferFailedSendTest, testing::ValuesIn(kFailedSendCases),
                         CaseName());

TEST_F(TransferSendTest, SendingAFileStopsAtTheFirstMessageThePortRefuses)
{
    int pauses = 0;
    onWait = [&] {
        if (++pauses == 1) {
            service.SetSendError(kPort, "port gone");
        }
    };
    CPerformanceTransfer transfer(*device);
    std::vector<bool> heard;
    // The same block four times is fine here: SendFile does not apply the rule against repeated
    // blocks that Store applies to a dump.
    const std::string file = std::string(kBlockA) + " " + kBlockA + " " + kBlockA + " " + kBlockA;
    // The result 4 is the number of messages taken from the file, not of those that got out; the
    // callback tells that, with one true and three false.
    EXPECT_EQ(transfer.SendFile(ParseHexText(file), 5, [&](bool ok) { heard.push_back(ok); }), 4);
    Pump();
    EXPECT_EQ(wire.Lines(), (Lines{kSentBlockA, "wait 5", "wait 5"}));
    EXPECT_EQ(heard, (std::vector<bool>{true, false, false, false}));
}

TEST_F(TransferSendTest, SendsAFileEachMessageFollowedByTheInterval)
{
    CPerformanceTransfer transfer(*device);
    int sent = 0;
    // The identity request between them is no parameter change or bulk block: it is left out.
    const std::string file =
        std::string("F0 43 10 7F 00 30 00 00 05 F7 F0 7E 00 06 01 F7 ") + kBlockA;
    // The interval passed here is used, not the 10 set on the device, and the result counts the
    // two messages that remain.
    EXPECT_EQ(transfer.SendFile(ParseHexText(file), 25,
                                [&](bool ok) {
                                    if (ok) {
                                        ++sent;
                                    }
                                }),
              2);
    Pump();
    EXPECT_EQ(wire.Lines(), (Lines{"send F0 43 10 7F 00 30 00 00 05 F7", "wait 25",
                                   std::string("send ") + kBlockA, "wait 25"}));
    EXPECT_EQ(sent, 2);
}

TEST_F(TransferSendTest, AClosedOutputTakesNothingAndSaysSo)
{
    device->ClosePorts();
    CPerformanceTransfer transfer(*device);
    MidiBufferVector dump;
    // Parsing needs no open port, so the dump is valid and the closed output is the only reason
    // for the refusal below.
    ASSERT_TRUE(transfer.ReadPerformanceDump(
        ParseHexText(std::string(kHeader) + " " + kBlockA + " " + kFooter), dump));
    std::vector<bool> done;
    EXPECT_EQ(transfer.StoreBlocks(dump, kUser5Location, StorePacing::Burst,
                                   [&](bool sent) { done.push_back(sent); }),
              0);
    EXPECT_FALSE(transfer.RequestPerformance(CMotifES::kPerformanceEditBuffer));
    // Runs what is still queued before the checks, so a late send or a second final callback would
    // be noticed.
    dispatcher.RunAll();
    EXPECT_TRUE(wire.Lines().empty());
    EXPECT_EQ(done, (std::vector<bool>{false}));
}

// ---- Against the virtual instrument -------------------------------------------------------------

using TransferEndToEndTest = EndToEndFixture;

TEST_F(TransferEndToEndTest, AReceivedPerformanceStoredToUser5ComesBackTheSame)
{
    Connect();
    CPerformanceTransfer transfer(*device);
    ASSERT_TRUE(transfer.RequestPerformance(CMotifES::kPerformanceEditBuffer));
    Pump();
    ASSERT_TRUE(transfer.FooterArrived());
    ASSERT_EQ(transfer.CheckReceived().status, ReceiveStatus::Complete);
    // A copy is kept because the same transfer object receives USER 5 later on.
    const std::vector<std::uint8_t> edit = transfer.ReceivedBytes();

    MidiBufferVector dump;
    ASSERT_TRUE(transfer.ReadPerformanceDump(edit, dump));
    bool flashed = false;
    // The count covers the 21 blocks of a whole performance; the write to flash comes on top and
    // is reported through flashed.
    EXPECT_EQ(transfer.Store(dump, kUser5Location, StorePacing::PacedWithFlash, {},
                             [&](bool ok) { flashed = ok; }),
              21);
    Pump();
    EXPECT_TRUE(flashed);

    ASSERT_TRUE(transfer.RequestPerformance(kUser5Location));
    Pump();
    ASSERT_EQ(transfer.CheckReceived().status, ReceiveStatus::Complete);
    const std::vector<std::uint8_t> user5 = transfer.ReceivedBytes();
    // The same blocks; only the header and footer name USER 5.
    MidiBufferVector sent;
    MidiBufferVector back;
    // Parsed again from the received bytes, so the comparison does not depend on what storing did
    // with dump.
    ASSERT_TRUE(transfer.ReadPerformanceDump(edit, sent));
    ASSERT_TRUE(transfer.ReadPerformanceDump(user5, back));
    // Must hold before the loop below, which uses one index for both vectors.
    ASSERT_EQ(back.Size(), sent.Size());
    EXPECT_EQ(back[0]->Address(), 0x0E4004);
    EXPECT_EQ(back[back.Size() - 1]->Address(), 0x0F4004);
    // Starts at 1 and stops before the last block, because header and footer differ by design.
    // Writing i + 1 < Size() avoids the unsigned wrap that Size() - 1 would have on an empty
    // vector.
    for (std::size_t i = 1; i + 1 < sent.Size(); ++i) {
        EXPECT_EQ(DataOf(*back[i]), DataOf(*sent[i])) << AddressText(sent[i]->Address());
    }
    EXPECT_EQ(ModelUnhandled(), std::vector<std::string>{});
}

TEST_F(TransferEndToEndTest, ATruncatedBlockIsFoundDamaged)
{
    Connect();
    sim->Host().Access([](CVirtualMotifES &model) {
        SimFaults faults;
        // Set before the request so that the fault is in place when the instrument answers. The
        // other blocks arrive whole, and the check must name exactly this address.
        faults.truncateBlock = 0x310100;
        model.SetFaults(faults);
    });
    CPerformanceTransfer transfer(*device);
    ASSERT_TRUE(transfer.RequestPerformance(CMotifES::kPerformanceEditBuffer));
    Pump();
    const ReceiveCheck check = transfer.CheckReceived();
    EXPECT_EQ(check.status, ReceiveStatus::Damaged);
    EXPECT_EQ(check.damagedAddress, 0x310100);
}

} // namespace

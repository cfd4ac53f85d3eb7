/*
 * Checks the list that cuts a byte stream into MIDI messages, joins them again and captures
 * selected ones. A stream is cut after each F7, and the device's factory decides which pieces
 * decode; the others are dropped unless the caller asks to keep all. The same cutting is tested
 * for a buffer, a hex text and a file. Capturing moves a decoded message into the list when its
 * address is registered there, and otherwise leaves it with the caller.
 */
#include "midi/MidiBufferVector.h"

#include "CaseName.h"
#include "device/CMotifES_Buffer.h"
#include "midi/HexText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Handed to each split in these tests; it determines which pieces count as decoded.
const CMotifESBufferFactory kDevice;

// A parameter change, a bulk block (address 30 00 00, three data bytes) and a request.
const char *const kChange = "F0 43 10 7F 00 30 00 52 7F F7";
// The checksum closes the sum to 128: 03 + 30 + 01 + 02 + 03 is 57 and 47 is 71.
const char *const kBulk = "F0 43 00 7F 00 00 03 30 00 00 01 02 03 47 F7";
// Well framed, yet not decoded by this device's buffers, so it serves as the undecoded message in
// the cases below.
const char *const kRequest = "F0 43 30 7F 00 30 00 52 F7";

// Turns the list into hex texts, so that results compare with the constants above and a failure
// prints readably. It dereferences each entry, so the list must not hold null pointers.
std::vector<std::string> Texts(const MidiBufferVector &list)
{
    std::vector<std::string> texts;
    for (const auto &buffer : list) {
        texts.push_back(buffer->GetHexText());
    }
    return texts;
}

// A stream, the keep-all flag and the pieces expected in order.
struct SplitCase
{
    const char *name;
    std::string stream;
    bool keepAll;
    std::vector<std::string> messages;
};

class SplitTest : public testing::TestWithParam<SplitCase>
{};

// The bytes pass through a plain buffer first, so decoding happens in the split and not in the
// source.
TEST_P(SplitTest, CutsAtEveryF7)
{
    const SplitCase &c = GetParam();
    CBuffer source;
    source.SetHexText(c.stream);
    MidiBufferVector list;
    list.Split(source, kDevice, c.keepAll);
    EXPECT_EQ(Texts(list), c.messages);
}

// The last three bytes have no F7 after them and therefore never form a piece.
const std::string kTwoAndJunk = std::string(kChange) + " " + kBulk + " 01 02 03";

// Keeping all affects undecoded pieces, not the bytes after the last F7, which are lost either
// way. An F7 ends a piece even when nothing precedes it, so "F7 F7" gives two pieces of one byte.
// A piece with stray bytes in front is not repaired: it is dropped or kept whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    testing::Values(
        SplitCase{"TwoMessagesTrailingJunkDropped", kTwoAndJunk, false, {kChange, kBulk}},
        SplitCase{"KeepAllStillDropsBytesAfterLastF7", kTwoAndJunk, true, {kChange, kBulk}},
        SplitCase{
            "UndecodedMessageDropped", std::string(kRequest) + " " + kChange, false, {kChange}},
        SplitCase{"UndecodedMessageKeptWithKeepAll",
                  std::string(kRequest) + " " + kChange,
                  true,
                  {kRequest, kChange}},
        // Junk in front of F0 stays with its message, so the piece no longer decodes.
        SplitCase{"LeadingJunkSpoilsItsMessage",
                  std::string("05 ") + kChange + " " + kBulk,
                  false,
                  {kBulk}},
        SplitCase{"LeadingJunkKeptWithKeepAll",
                  std::string("05 ") + kChange,
                  true,
                  {std::string("05 ") + kChange}},
        SplitCase{"UnframedPieceWithACommandByteDropped",
                  std::string("12 34 10 7F 00 30 00 0E 40 F7 ") + kBulk,
                  false,
                  {kBulk}},
        SplitCase{"LoneF7sArePiecesOfOneByte", "F7 F7", true, {"F7", "F7"}},
        SplitCase{"NoF7GivesNothing", "F0 43 10 7F 00 30", true, {}},
        SplitCase{"Empty", "", true, {}}),
    CaseName());

TEST(MidiBufferVectorTest, SplitClearsThePreviousContents)
{
    CBuffer source;
    source.SetHexText(kChange);
    MidiBufferVector list;
    list.Split(source, kDevice);
    // A second split replaces the first result; if it appended, the size would be 2.
    list.Split(source, kDevice);
    EXPECT_EQ(list.Size(), 1u);
}

TEST(MidiBufferVectorTest, SplitThenConcatenateGivesTheSameBytes)
{
    CBuffer source;
    source.SetHexText(std::string("01 ") + kChange + " " + kBulk + " " + kRequest);
    MidiBufferVector list;
    // Keeping all is needed for the round trip, as the leading 01 and the request would otherwise
    // cost two pieces. The stream ends in F7, so nothing is lost at its end: 11 + 15 + 9 = 35
    // bytes.
    list.Split(source, kDevice, true);
    ASSERT_EQ(list.Size(), 3u);
    EXPECT_EQ(list.TotalSize(), source.Size());

    CBuffer joined;
    list.Concatenate(joined);
    EXPECT_EQ(joined.Bytes(), source.Bytes());
}

// Concatenating replaces the bytes but not what was decoded from the earlier ones, so Kind() and
// Address() must not be taken as describing the joined data.
TEST(MidiBufferVectorTest, ConcatenateDoesNotDecodeTheTarget)
{
    MidiBufferVector list;
    list.FromHexText(kBulk, kDevice);
    ASSERT_EQ(list.Size(), 1u);

    CMotifES_Buffer target;
    target.SetHexText(kChange);
    list.Concatenate(target);
    EXPECT_EQ(target.GetHexText(), kBulk);
    EXPECT_EQ(target.Kind(), MidiBufferKind::ParameterChange) << "header of the old bytes kept";
    EXPECT_EQ(target.Address(), 0x300052);
}

TEST(MidiBufferVectorTest, ConcatenateOfEmptyListEmptiesTheTarget)
{
    CBuffer target;
    target.SetHexText("01 02");
    // The target's two bytes go although there is nothing to put in their place, so the call
    // replaces and does not append.
    MidiBufferVector().Concatenate(target);
    EXPECT_TRUE(target.Empty());
}

TEST(MidiBufferVectorTest, FromHexTextKeepsOnlyDecodedMessages)
{
    MidiBufferVector list;
    // Line ends separate bytes as well as blanks do, and the request is dropped because it does
    // not decode.
    list.FromHexText(std::string(kRequest) + "\r\n" + kBulk + "\n" + kChange, kDevice);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{kBulk, kChange}));
}

TEST(MidiBufferVectorTest, FromFileReadsFromOffsetAndToleratesMissingFiles)
{
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("caldera-split-" + std::to_string(::getpid()) + ".syx"))
                                 .string();
    // Two bytes precede the first message. Read from the start they would spoil the bulk block, so
    // finding it proves that the offset of 2 is applied.
    const Bytes bytes = ParseHexText(std::string("00 00 ") + kBulk + " " + kChange);
    {
        // The enclosing block closes the stream, so the data is on file before FromFile() reads
        // it. Binary mode prevents any translation of line ends.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    MidiBufferVector list;
    EXPECT_TRUE(list.FromFile(path, kDevice, 2));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{kBulk, kChange}));

    // A missing file is reported by the result, and the two messages from the earlier read are
    // cleared.
    EXPECT_FALSE(list.FromFile(path + ".missing", kDevice));
    EXPECT_EQ(list.Size(), 0u);
    std::filesystem::remove(path);
}

// The registered addresses, one message and whether it should be captured.
struct CaptureCase
{
    const char *name;
    std::vector<std::uint32_t> addresses;
    std::string message;
    bool captured;
};

class CaptureTest : public testing::TestWithParam<CaptureCase>
{};

TEST_P(CaptureTest, KeepsMessagesOfListedAddressesOnly)
{
    const CaptureCase &c = GetParam();
    MidiBufferVector capture;
    for (std::uint32_t address : c.addresses) {
        capture.CaptureAddresses().Add(address);
    }
    auto buffer = std::make_unique<CMotifES_Buffer>(ParseHexText(c.message));
    // Capture() may take the message out of the caller's pointer, so it needs a variable of the
    // base pointer type; a pointer to the derived class would not bind.
    std::unique_ptr<CMidiBuffer> message = std::move(buffer);
    // Noted beforehand because the owning pointer is null after a capture. It lets the test check
    // that the same object was moved, not copied.
    const CMidiBuffer *raw = message.get();

    EXPECT_EQ(capture.Capture(message), c.captured);
    if (c.captured) {
        EXPECT_EQ(message, nullptr);
        ASSERT_EQ(capture.Size(), 1u);
        EXPECT_EQ(capture[0].get(), raw);
    } else {
        EXPECT_EQ(message.get(), raw) << "a message not captured stays with the caller";
        EXPECT_EQ(capture.Size(), 0u);
    }
}

// Bulk blocks and parameter changes are both matched by address. An empty address list matches
// nothing, and the undecoded request is refused even with 0xFFFFFFFF registered.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureTest,
    testing::Values(CaptureCase{"BulkOfListedAddress", {0x0E4F00, 0x300000}, kBulk, true},
                    CaptureCase{"BulkOfOtherAddress", {0x310000}, kBulk, false},
                    CaptureCase{"ParameterChangeOfListedAddress", {0x300052}, kChange, true},
                    CaptureCase{"EmptyListCapturesNothing", {}, kBulk, false},
                    CaptureCase{"UndecodedNeverCaptured", {0xFFFFFFFF}, kRequest, false}),
    CaseName());

TEST(MidiBufferVectorTest, CaptureKeepsExactlyTheBlocksOfItsAddressOverAStream)
{
    MidiBufferVector received;
    received.FromHexText(std::string(kChange) + " " + kBulk + " " +
                             "F0 43 00 7F 00 00 01 31 00 00 05 49 F7 " + kBulk,
                         kDevice);
    ASSERT_EQ(received.Size(), 4u);

    MidiBufferVector capture;
    capture.CaptureAddresses().Add(0x300000);
    int captured = 0;
    // Iterates by reference because a captured message leaves its slot. Afterwards received still
    // has four entries, two of them null.
    for (auto &message : received) {
        captured += capture.Capture(message) ? 1 : 0;
    }
    EXPECT_EQ(captured, 2);
    EXPECT_EQ(Texts(capture), (std::vector<std::string>{kBulk, kBulk}));

    capture.Clear();
    EXPECT_EQ(capture.Size(), 0u);
    // The addresses outlive the messages, so the same list can capture again without registering
    // them anew.
    EXPECT_EQ(capture.CaptureAddresses().Size(), 1u) << "Clear keeps the address list";
}

} // namespace

/*
 * Checks that a captured voice dump is turned into the right parameter changes for one part of a
 * performance, and that those changes reach the sender as the right messages. Dumps come from the
 * fixture file or are assembled block by block, pass as hex text through the message factory, and
 * are offered to a capture vector whose address list must already be set. BuildVoiceCopy is
 * checked for addresses, sizes and values, CopyVoiceToPart for the text that the fake sender
 * recorded. The expected changes sit in one ordered table whose rows are tagged by the option that
 * switches them on.
 */
#include "device/VoiceCopy.h"

#include "CaseName.h"
#include "FakeMotifSender.h"
#include "device/CMotifES_Buffer.h"
#include "device/ParameterAddress.h"
#include "midi/CBuffer.h"
#include "midi/HexText.h"
#include "midi/MidiBufferVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The voice dump fixture (tests/data/voice_dump.txt) as the instrument sends it: header 0E 0F 00;
// 40 70 00 (80 bytes: name "Fixture Vc", category 05 02, then byte i = i, except the arpeggio
// type 0D 2A at 20..21 and the arpeggio switch 01 at 22); 40 00 00 (16 bytes, 40 + i);
// 40 00 40 (4 bytes); reverb 40 01 00 (36 bytes, 10 + i); chorus 40 02 00 (37 bytes, 30 + i);
// insertion A 40 03 00 (34 bytes, 50 + i); insertion B 40 04 00 (34 bytes, 08 + i); an element
// block 41 00 00 that is not part of the copy; footer 0F 0F 00.
std::string FixtureText()
{
    CBuffer file;
    // EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in
    // a function returning a string. A failed load is therefore reported here, and the calling
    // test still runs on with whatever the buffer holds.
    EXPECT_TRUE(file.LoadFromFile(std::string(CALDERA_TEST_DATA) + "/voice_dump.txt"));
    return std::string(file.Bytes().begin(), file.Bytes().end());
}

/// Offers every message of text to the capture vector, as the device does on receipt.
void Receive(MidiBufferVector &capture, const std::string &text)
{
    // The text may hold several messages; each is offered in text order, and the address list of
    // the capture vector decides which ones stay.
    MidiBufferVector received;
    received.FromHexText(text, CMotifESBufferFactory());
    for (auto &message : received) {
        capture.Capture(message);
    }
}

/// A bulk block of the device for address with the given data bytes.
std::string Block(int address, const Bytes &data)
{
    // The size is split into two 7-bit bytes, high part first, because MIDI data bytes must stay
    // below 0x80: 80 data bytes give 00 50. Size and address belong to the body since the checksum
    // covers them too.
    Bytes body = {
        static_cast<std::uint8_t>(data.size() >> 7), static_cast<std::uint8_t>(data.size() & 0x7F),
        static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>((address >> 8) & 0xFF),
        static_cast<std::uint8_t>(address & 0xFF)};
    body.insert(body.end(), data.begin(), data.end());
    int sum = 0;
    for (const std::uint8_t b : body) {
        sum += b;
    }
    Bytes message = {0xF0, 0x43, 0x00, 0x7F, 0x00};
    message.insert(message.end(), body.begin(), body.end());
    // The checksum brings the body's sum to a multiple of 128. For address 0E 4F 00 without data
    // the sum is 14 + 79 = 93, so the byte is 35 (0x23). The outer modulo turns 128 into 0 when
    // the sum is already a multiple; 128 would not be a legal data byte.
    message.push_back(static_cast<std::uint8_t>((128 - sum % 128) % 128));
    message.push_back(0xF7);
    // The trailing space lets callers join blocks with + and still get separated hex bytes.
    return HexText(message) + " ";
}

// Returns count bytes rising by one from first, so that a value seen in a message tells which byte
// it was read from. first + count must not exceed 0x80 if the bytes go into a block; the highest
// value used here is 0x50 + 33 = 0x71.
Bytes Counting(int first, int count)
{
    Bytes bytes;
    for (int i = 0; i < count; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(first + i));
    }
    return bytes;
}

/// A sender whose capture vector holds the fixture voice.
struct VoiceFixture
{
    VoiceFixture()
    {
        // The list has to be set before the dump is received: setting it empties the capture
        // vector, and messages are kept according to it as they arrive.
        SetVoiceCaptureList(sender, kVoiceEditBufferLocation);
        Receive(sender.capture, FixtureText());
    }
    CFakeMotifSender sender;
};

// ---------------------------------------------------------------------------------------------
// The capture list

TEST(VoiceCaptureListTest, ListsHeaderVoiceBlocksAndFooterOfTheLocation)
{
    MidiBufferVector capture;
    // An unrelated address is captured first, so that the checks below can show both that the old
    // message is dropped and that the old address is replaced rather than added to.
    capture.CaptureAddresses().Add(0x0E4F00);
    Receive(capture, Block(0x0E4F00, {}));
    ASSERT_EQ(capture.Size(), 1u);

    // The location supplies the two low address bytes of header and footer: 0x0805 gives 0E 08 05
    // and 0F 08 05. The seven voice block addresses between them do not depend on it.
    SetVoiceCaptureList(capture, 0x0805);
    EXPECT_TRUE(capture.Empty()) << "the capture vector is emptied";
    EXPECT_EQ(capture.CaptureAddresses().Items(),
              (std::vector<std::uint32_t>{0x0E0805, 0x407000, 0x400000, 0x400040, 0x400100,
                                          0x400200, 0x400300, 0x400400, 0x0F0805}));
}

// The dump also holds the element block 41 00 00, which must be missing from the kept addresses
// because it is not in the list.
TEST(VoiceCaptureListTest, KeepsTheVoiceBlocksOfTheDumpInArrivalOrder)
{
    VoiceFixture fixture;
    std::vector<int> kept;
    for (const auto &message : fixture.sender.capture) {
        kept.push_back(message->Address());
    }
    EXPECT_EQ(kept, (std::vector<int>{0x0E0F00, 0x407000, 0x400000, 0x400040, 0x400100, 0x400200,
                                      0x400300, 0x400400, 0x0F0F00}));
}

// ---------------------------------------------------------------------------------------------
// What the copy sends for the fixture voice

enum class Step
{
    // Tags a row with the part of the copy it belongs to, so that a test can drop the rows of
    // options that are off. The sending order comes from the order in ExpectedRows, not from these
    // values.
    Part,
    Name,
    Arpeggio,
    Common,
    SystemEffects,
    InsertEffects,
    Master,
};

// One expected parameter change. size is the number of data bytes on the wire, and value is the
// number they form with 7 bits each: size 2 and value 1024 is 8 * 128 + 0, sent as 08 00.
struct Row
{
    Step step;
    int address;
    int size;
    long long value;
};

/// 17 two-byte values at base from a block whose byte i is first + i.
void AddPairs(std::vector<Row> &rows, Step step, int base, int first)
{
    // With first = 0x10 the first row is 16 * 128 + 17 = 2065, sent as 10 11. The 17 pairs use up
    // bytes 0 to 33 of the block, so its remaining bytes need rows of their own.
    for (int k = 0; k <= 16; ++k) {
        rows.push_back({step, base + 2 * k, 2, (first + 2 * k) * 128 + first + 2 * k + 1});
    }
}

/// Every change of a copy of the fixture voice (program 5 of bank 63/1) with every option on, in
/// sending order; part is the destination, ad the A/D option (it only changes the enable bits).
std::vector<Row> ExpectedRows(int part, bool ad)
{
    // Parts lie 0x100 apart, so zero-based part 3 starts at 31 03 00.
    const int p = 0x310000 + part * 0x100;
    const Step s = Step::Part;
    // The first three values are bank 63/1 and program 5 from the options, not from the dump. Many
    // others reveal their source through the fixture's counting bytes: 71 at offset 17 is byte 71
    // of 40 70 00, and 0x43 at offset 04 is byte 3 of 40 00 00. Two-byte values are joined as
    // elsewhere, so 231 stands for 01 67.
    std::vector<Row> rows = {
        {s, p + 0x00, 1, 63},   {s, p + 0x01, 1, 1},    {s, p + 0x02, 1, 5},
        {s, p + 0x04, 1, 0x43}, {s, p + 0x05, 1, 1},    {s, p + 0x06, 1, 127},
        {s, p + 0x07, 1, 0},    {s, p + 0x08, 1, 127},  {s, p + 0x09, 1, 0x45},
        {s, p + 0x0A, 1, 0x46}, {s, p + 0x0B, 1, 64},   {s, p + 0x0C, 1, 64},
        {s, p + 0x0D, 1, 127},  {s, p + 0x0E, 1, 53},   {s, p + 0x10, 2, 1024},
        {s, p + 0x12, 1, 0x4B}, {s, p + 0x13, 1, 0x4C}, {s, p + 0x15, 1, 127},
        {s, p + 0x16, 1, 64},   {s, p + 0x17, 1, 71},   {s, p + 0x18, 1, 72},
        {s, p + 0x1A, 1, 0x48}, {s, p + 0x1B, 1, 0x49}, {s, p + 0x1C, 1, 0x47},
        {s, p + 0x1E, 1, 0},    {s, p + 0x1F, 1, 0x7F}, {s, p + 0x20, 1, 127},
        {s, p + 0x21, 1, 127},  {s, p + 0x22, 1, 56},   {s, p + 0x23, 1, 73},
        {s, p + 0x24, 1, 1},    {s, p + 0x25, 1, 55},   {s, p + 0x26, 1, 74},
        {s, p + 0x27, 1, 64},   {s, p + 0x28, 1, 57},   {s, p + 0x2A, 1, 58},
        {s, p + 0x2B, 1, 59},   {s, p + 0x2C, 1, 61},   {s, p + 0x2E, 2, 54},
        {s, p + 0x30, 1, 64},   {s, p + 0x32, 2, 141},  {s, p + 0x34, 1, 64},
        {s, p + 0x35, 1, 0},    {s, p + 0x36, 2, 231},  {s, p + 0x38, 1, 64},
    };
    const std::string name = "Fixture Vc";
    for (int i = 0; i < 10; ++i) {
        rows.push_back({Step::Name, 0x300000 + i, 1, name[static_cast<std::size_t>(i)]});
    }
    // The category pair 05 02 goes to offsets 0C and 0D; offsets 0A and 0B after the ten name
    // characters get no message.
    rows.push_back({Step::Name, 0x30000C, 1, 5});
    rows.push_back({Step::Name, 0x30000D, 1, 2});

    // These two are expected as 0, not as the 17 and 18 that a plain copy of the counting bytes
    // would give.
    rows.push_back({Step::Arpeggio, 0x300011, 1, 0});
    rows.push_back({Step::Arpeggio, 0x300012, 1, 0});
    rows.push_back({Step::Arpeggio, 0x300014, 2, 0x0D * 128 + 0x2A});
    rows.push_back({Step::Arpeggio, 0x300016, 1, 1});
    // From here on the arpeggio bytes keep their offset: byte 23 of the voice block goes to 30 00
    // 17 with value 23.
    for (int i = 23; i <= 33; ++i) {
        rows.push_back({Step::Arpeggio, 0x300000 + i, 1, i});
    }
    // Nine two-byte values, also at unchanged offsets. Offset 0x22 reads bytes 34 and 35, giving
    // 34 * 128 + 35 = 4387.
    for (int offset = 0x22; offset <= 0x32; offset += 2) {
        rows.push_back({Step::Arpeggio, 0x300000 + offset, 2, offset * 128 + offset + 1});
    }

    // The Common rows are expected with every choice of options. In the runs up to offset 0x51,
    // the values 52, 62, 63, 69 and 70 equal their own offset, as the counting bytes do, while the
    // other offsets sent are expected at 64.
    const Step c = Step::Common;
    rows.push_back({c, 0x300034, 1, 52});
    rows.push_back({c, 0x300035, 1, 64});
    for (int offset = 0x37; offset <= 0x3D; ++offset) {
        rows.push_back({c, 0x300000 + offset, 1, 64});
    }
    rows.push_back({c, 0x30003E, 1, 62});
    rows.push_back({c, 0x30003F, 1, 63});
    for (int offset = 0x40; offset <= 0x44; ++offset) {
        rows.push_back({c, 0x300000 + offset, 1, 64});
    }
    rows.push_back({c, 0x300045, 1, 69});
    rows.push_back({c, 0x300046, 1, 70});
    for (int offset = 0x47; offset <= 0x51; ++offset) {
        rows.push_back({c, 0x300000 + offset, 1, 64});
    }
    // Values for offsets 0x52 to 0x5F in order; -1 marks the one offset that must produce no row,
    // which keeps the index and the address in step.
    const int controllers[] = {127, 64, 1, 127, 127, -1, 0x10, 0x11, 2, 4, 0x0B, 1, 0x16, 1};
    for (int i = 0; i < 14; ++i) {
        if (controllers[i] >= 0) { // 30 00 57 is not sent
            rows.push_back({c, 0x300052 + i, 1, controllers[i]});
        }
    }
    // One bit per part plus bit 19 for the A/D input. In 7-bit groups bit 19 falls into the second
    // byte as 0x20, so part 1 with A/D is 0x80002, sent as 00 20 00 02.
    rows.push_back({c, 0x300060, 4, (1LL << part) + (ad ? 0x80000 : 0)});

    AddPairs(rows, Step::SystemEffects, 0x300100, 0x10);
    // Bytes 34 and 35 of the 36-byte reverb block, left over after the 17 pairs: 0x10 + 34 = 0x32.
    // The chorus block has 37 bytes and so ends in three single rows.
    rows.push_back({Step::SystemEffects, 0x300122, 1, 0x32});
    rows.push_back({Step::SystemEffects, 0x300123, 1, 0x33});
    AddPairs(rows, Step::SystemEffects, 0x300200, 0x30);
    rows.push_back({Step::SystemEffects, 0x300222, 1, 0x52});
    rows.push_back({Step::SystemEffects, 0x300223, 1, 0x53});
    rows.push_back({Step::SystemEffects, 0x300224, 1, 0x54});

    AddPairs(rows, Step::InsertEffects, 0x300300, 0x50);
    AddPairs(rows, Step::InsertEffects, 0x300400, 0x08);

    // The 20 values for 30 10 00 to 30 10 13, expected with every choice of options, like the
    // final row for 30 11 22.
    const int eq[] = {0x40, 0x0C, 0x07, 0x00, 0x40, 0x14, 0x07, 0x00, 0x40, 0x1C,
                      0x07, 0x00, 0x40, 0x2C, 0x07, 0x00, 0x40, 0x34, 0x07, 0x00};
    for (int i = 0; i < 20; ++i) {
        rows.push_back({Step::Master, 0x301000 + i, 1, eq[i]});
    }
    rows.push_back({Step::Master, 0x301122, 1, 0});
    return rows;
}

// Rows are compared as text so that a mismatch shows address, size and value. The step is left out
// because a built change carries none.
std::string RowText(const Row &row)
{
    return AddressText(row.address) + " size " + std::to_string(row.size) + " = " +
           std::to_string(row.value);
}

// Step::Part is only a filler to form a Row; RowText ignores it. Built and expected changes thus
// share one format and can be compared directly.
std::string ChangeText(const VoiceParameterChange &change)
{
    return RowText({Step::Part, change.address, change.size, change.value});
}

// One choice of options with its destination part. The count is given as a literal and not derived
// from the table, so a row lost from both the table and the copy still fails the test.
struct OptionsCase
{
    std::string name;
    bool voice;
    bool voiceName;
    bool systemEffects;
    bool arpeggios;
    bool insertEffectsToAd;
    int part;
    std::size_t count; ///< messages sent
};

class VoiceCopyOptionsTest : public testing::TestWithParam<OptionsCase>
{};

TEST_P(VoiceCopyOptionsTest, SendsTheRowsOfTheChosenOptionsInOrder)
{
    const OptionsCase &c = GetParam();
    VoiceFixture fixture;
    VoiceCopyOptions options;
    options.program = 5;
    options.bank = MidiWord(63, 1);
    options.importVoice = c.voice;
    options.importVoiceName = c.voiceName;
    options.importSystemEffects = c.systemEffects;
    options.importArpeggios = c.arpeggios;
    options.importInsertEffectsToAd = c.insertEffectsToAd;
    options.zeroBasedPart = c.part;

    std::vector<std::string> expected;
    // insertEffectsToAd acts twice: it sets the A/D bit in the Common row for 30 00 60, and below
    // it decides whether the InsertEffects rows are expected.
    for (const Row &row : ExpectedRows(c.part, c.insertEffectsToAd)) {
        const bool on = (row.step == Step::Part && c.voice) ||
                        (row.step == Step::Name && c.voiceName) ||
                        (row.step == Step::Arpeggio && c.arpeggios) ||
                        (row.step == Step::SystemEffects && c.systemEffects) ||
                        (row.step == Step::InsertEffects && c.insertEffectsToAd) ||
                        row.step == Step::Common || row.step == Step::Master;
        if (on) {
            expected.push_back(RowText(row));
        }
    }
    std::vector<std::string> built;
    for (const VoiceParameterChange &change : BuildVoiceCopy(fixture.sender.capture, options)) {
        built.push_back(ChangeText(change));
    }
    EXPECT_EQ(built, expected);
    EXPECT_EQ(built.size(), c.count);
}

// The counts are sums of the groups: Part 45, Name 12, Arpeggio 24, Common 43, SystemEffects 39,
// InsertEffects 34, Master 21. All together make 218; Common and Master alone make 64, and adding
// Part gives 109.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoiceCopyOptionsTest,
    testing::Values(OptionsCase{"EveryOptionPart2", true, true, true, true, true, 1, 218},
                    OptionsCase{"EveryOptionPart4", true, true, true, true, true, 3, 218},
                    OptionsCase{"NoOption", false, false, false, false, false, 0, 64},
                    OptionsCase{"OnlyVoicePart3", true, false, false, false, false, 2, 109},
                    OptionsCase{"OnlyName", false, true, false, false, false, 0, 76},
                    OptionsCase{"OnlyArpeggios", false, false, false, true, false, 0, 88},
                    OptionsCase{"OnlySystemEffects", false, false, true, false, false, 0, 103},
                    OptionsCase{"OnlyInsertEffectsToAd", false, false, false, false, true, 0, 98},
                    OptionsCase{"AllButVoice", false, true, true, true, true, 0, 173}),
    CaseName());

// importVoice is left at its default, which is on, like the other import options. The allowed
// address ranges are those of zero-based part 2, the common settings from 30 00 34 and the master
// block, so arpeggio changes below 30 00 34 fail as well.
TEST(VoiceCopyTest, OnlyImportVoiceLeavesNameAndEffectsOfThePerformanceAlone)
{
    VoiceFixture fixture;
    VoiceCopyOptions options;
    options.program = 0;
    options.bank = MidiWord(63, 0);
    options.importVoiceName = false;
    options.importSystemEffects = false;
    options.importArpeggios = false;
    options.importInsertEffectsToAd = false;
    options.zeroBasedPart = 2;
    for (const VoiceParameterChange &change : BuildVoiceCopy(fixture.sender.capture, options)) {
        const int a = change.address;
        const bool part = a >= 0x310200 && a <= 0x310238;
        const bool common = a >= 0x300034 && a <= 0x300060;
        const bool master = (a >= 0x301000 && a <= 0x301013) || a == 0x301122;
        EXPECT_TRUE(part || common || master) << ChangeText(change);
        EXPECT_FALSE(a >= 0x300000 && a <= 0x30000D) << ChangeText(change);
        EXPECT_FALSE(a >= 0x300100 && a < 0x300500) << ChangeText(change);
    }
}

// A destination part and A/D choice with the complete message expected for the enable bits at 30
// 00 60.
struct EnableCase
{
    std::string name;
    int part;
    bool ad;
    std::string message;
};

class InsertEnableTest : public testing::TestWithParam<EnableCase>
{};

TEST_P(InsertEnableTest, EnablesThePartAndTheAdInput)
{
    const EnableCase &c = GetParam();
    VoiceFixture fixture;
    VoiceCopyOptions options;
    options.importInsertEffectsToAd = c.ad;
    options.zeroBasedPart = c.part;
    CopyVoiceToPart(fixture.sender, options, 1);
    // The list is kept in a local because the iterator found below points into it.
    const std::vector<std::string> sent = fixture.sender.SingleMessages();
    const auto found = std::find_if(sent.begin(), sent.end(), [](const std::string &text) {
        return text.starts_with("F0 43 10 7F 00 30 00 60 ");
    });
    ASSERT_NE(found, sent.end());
    EXPECT_EQ(*found, c.message);
}

// The last of the four value bytes holds the bit of the part (part index 2 gives 04, index 3 gives
// 08), and 20 in the second byte is the A/D input.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertEnableTest,
    testing::Values(
        EnableCase{"Part3WithoutAd", 2, false, "F0 43 10 7F 00 30 00 60 00 00 00 04 F7"},
        EnableCase{"Part1WithAd", 0, true, "F0 43 10 7F 00 30 00 60 00 20 00 01 F7"},
        EnableCase{"Part4WithAd", 3, true, "F0 43 10 7F 00 30 00 60 00 20 00 08 F7"},
        EnableCase{"Part1WithoutAd", 0, false, "F0 43 10 7F 00 30 00 60 00 00 00 01 F7"}),
    CaseName());

// ---------------------------------------------------------------------------------------------
// The messages on the wire

TEST(VoiceCopyTest, SendsEachChangeAtOnceAsAParameterChange)
{
    VoiceFixture fixture;
    VoiceCopyOptions options;
    options.program = 5;
    options.bank = MidiWord(63, 1);
    options.zeroBasedPart = 1;
    CopyVoiceToPart(fixture.sender, options, 1);

    for (const CFakeMotifSender::Sent &sent : fixture.sender.sent) {
        EXPECT_FALSE(sent.list) << "no pause between the changes";
    }
    const std::vector<std::string> sent = fixture.sender.SingleMessages();
    // The positions below follow from the group sizes: 45 part rows put the name at 45, 12 name
    // rows put the arpeggio group at 57, and its 24 rows and the 43 common rows put the first
    // reverb value at 124. Adding or removing a change in an early group shifts all later
    // positions.
    ASSERT_EQ(sent.size(), 218u);
    EXPECT_EQ(sent[0], "F0 43 10 7F 00 31 01 00 3F F7");            // bank MSB
    EXPECT_EQ(sent[14], "F0 43 10 7F 00 31 01 10 08 00 F7");        // Detune, 0 Hz
    EXPECT_EQ(sent[38], "F0 43 10 7F 00 31 01 2E 00 36 F7");        // Low Freq
    EXPECT_EQ(sent[45], "F0 43 10 7F 00 30 00 00 46 F7");           // name "F"
    EXPECT_EQ(sent[59], "F0 43 10 7F 00 30 00 14 0D 2A F7");        // arpeggio type
    EXPECT_EQ(sent[123], "F0 43 10 7F 00 30 00 60 00 20 00 02 F7"); // enable bits
    EXPECT_EQ(sent[124], "F0 43 10 7F 00 30 01 00 10 11 F7");       // reverb type, as received
    EXPECT_EQ(sent.back(), "F0 43 10 7F 00 30 11 22 00 F7");        // master effect off
}

// The device number is added to 0x10 in the third byte, so 10 gives 1A; the other tests expect 10
// there.
TEST(VoiceCopyTest, UsesTheDeviceNumber)
{
    VoiceFixture fixture;
    fixture.sender.properties.deviceNumber = 10;
    CopyVoiceToPart(fixture.sender, VoiceCopyOptions(), 1);
    const std::vector<std::string> sent = fixture.sender.SingleMessages();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "F0 43 1A 7F 00 30 11 22 00 F7");
}

// ---------------------------------------------------------------------------------------------
// Incomplete and unusual captures

struct MissingCase
{
    std::string name;
    int leftOut; ///< block of the fixture that is not captured
    bool sends;
};

class MissingBlockTest : public testing::TestWithParam<MissingCase>
{};

// The fixture is replayed without one block. The copy must be all or nothing: if a needed block is
// absent, not even the changes that could be built from the others are sent. Header and block 40
// 00 40 may be absent without stopping it.
TEST_P(MissingBlockTest, SendsNothingWithoutEveryVoiceBlock)
{
    const MissingCase &c = GetParam();
    CFakeMotifSender sender;
    SetVoiceCaptureList(sender, kVoiceEditBufferLocation);
    MidiBufferVector received;
    received.FromHexText(FixtureText(), CMotifESBufferFactory());
    for (auto &message : received) {
        if (message->Address() != c.leftOut) {
            sender.capture.Capture(message);
        }
    }
    CopyVoiceToPart(sender, VoiceCopyOptions(), 1);
    EXPECT_EQ(!sender.sent.empty(), c.sends);
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingBlockTest,
                         testing::Values(MissingCase{"Common", 0x407000, false},
                                         MissingCase{"General", 0x400000, false},
                                         MissingCase{"Reverb", 0x400100, false},
                                         MissingCase{"Chorus", 0x400200, false},
                                         MissingCase{"InsertionA", 0x400300, false},
                                         MissingCase{"InsertionB", 0x400400, false},
                                         MissingCase{"Block400040IsNotNeeded", 0x400040, true},
                                         MissingCase{"HeaderIsNotNeeded", 0x0E0F00, true}),
                         CaseName());

// No capture list is set and nothing was received, so the copy has to cope with a sender in its
// initial state.
TEST(VoiceCopyTest, SendsNothingFromAnEmptyCapture)
{
    CFakeMotifSender sender;
    CopyVoiceToPart(sender, VoiceCopyOptions(), 1);
    EXPECT_TRUE(sender.sent.empty());
}

TEST(VoiceCopyTest, ParameterChangeAtABlockAddressIsNotABlock)
{
    // A parameter change for 40 70 00 arrives before the dump: it is captured, but the copy reads
    // the bulk block.
    CFakeMotifSender sender;
    SetVoiceCaptureList(sender, kVoiceEditBufferLocation);
    Receive(sender.capture, "F0 43 10 7F 00 40 70 00 41 F7 " + FixtureText());
    // Nine messages of the dump plus the parameter change, which proves that the latter really was
    // captured ahead of the block.
    ASSERT_EQ(sender.capture.Size(), 10u);
    VoiceCopyOptions options;
    // Without the part rows the first change is the first name character. It must be the 'F' of
    // the dump and not the 41 carried by the parameter change.
    options.importVoice = false;
    const std::vector<VoiceParameterChange> changes = BuildVoiceCopy(sender.capture, options);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes[0], (VoiceParameterChange{0x300000, 1, 'F'}));
}

// A second block for 40 70 00 follows the complete dump. Its name starts with 'Z', so the first
// change shows which of the two was read.
TEST(VoiceCopyTest, ReadsTheFirstBlockOfAnAddress)
{
    CFakeMotifSender sender;
    SetVoiceCaptureList(sender, kVoiceEditBufferLocation);
    Bytes other = Counting(0, 80);
    other[0] = 'Z';
    Receive(sender.capture, FixtureText() + " " + Block(0x407000, other));
    VoiceCopyOptions options;
    options.importVoice = false;
    const std::vector<VoiceParameterChange> changes = BuildVoiceCopy(sender.capture, options);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes[0], (VoiceParameterChange{0x300000, 1, 'F'}));
}

// One block cut to a given number of data bytes, and the message of a change that reads at or near
// the cut.
struct ShortCase
{
    std::string name;
    int block;   ///< the block that is cut short
    int length;  ///< its data bytes
    int address; ///< a change that reads past its end
    std::string message;
};

class ShortBlockTest : public testing::TestWithParam<ShortCase>
{};

TEST_P(ShortBlockTest, BytesPastTheEndGoOutAs7F)
{
    const ShortCase &c = GetParam();
    // The six blocks the copy needs, at full length. Header, footer and 40 00 40 can be left out,
    // and the counting bytes make the expected values easy to derive.
    const std::vector<std::pair<int, Bytes>> blocks = {
        {0x407000, Counting(0, 80)},    {0x400000, Counting(0x40, 16)},
        {0x400100, Counting(0x10, 36)}, {0x400200, Counting(0x30, 37)},
        {0x400300, Counting(0x50, 34)}, {0x400400, Counting(0x08, 34)},
    };
    std::string dump;
    for (const auto &[address, data] : blocks) {
        // Only the block under test is shortened. The case's length must not exceed the full size,
        // or the end iterator would lie past the data. Block writes the reduced size and a
        // matching checksum, so the message stays well formed.
        const auto length = address == c.block ? static_cast<std::size_t>(c.length) : data.size();
        const Bytes bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
        dump += Block(address, bytes);
    }
    CFakeMotifSender sender;
    SetVoiceCaptureList(sender, kVoiceEditBufferLocation);
    Receive(sender.capture, dump);
    CopyVoiceToPart(sender, VoiceCopyOptions(), 1);

    const std::string prefix =
        "F0 43 10 7F 00 " + HexText(Bytes{static_cast<std::uint8_t>(c.address >> 16),
                                          static_cast<std::uint8_t>(c.address >> 8),
                                          static_cast<std::uint8_t>(c.address)});
    const std::vector<std::string> sent = sender.SingleMessages();
    const auto found = std::find_if(sent.begin(), sent.end(), [&](const std::string &text) {
        return text.starts_with(prefix + " ");
    });
    ASSERT_NE(found, sent.end()) << prefix;
    EXPECT_EQ(*found, c.message);
}

// Length 73 still includes byte 72 (0x48), while length 71 lacks byte 71 and gives 7F. Reverb cut
// to 33 bytes keeps byte 32 (0x30) but loses byte 33, so the pair goes out as 30 7F. A block with
// no data still counts as present: the copy is sent, with 7F for its bytes.
INSTANTIATE_TEST_SUITE_P(Cases, ShortBlockTest,
                         testing::Values(ShortCase{"PartCutoff", 0x407000, 71, 0x310017,
                                                   "F0 43 10 7F 00 31 00 17 7F F7"},
                                         ShortCase{"PartResoLastByteInside", 0x407000, 73, 0x310018,
                                                   "F0 43 10 7F 00 31 00 18 48 F7"},
                                         ShortCase{"ArpSwitchFromMissingByte", 0x407000, 20,
                                                   0x31001F, "F0 43 10 7F 00 31 00 1F 7F F7"},
                                         ShortCase{"ArpTypeBothBytesMissing", 0x407000, 20,
                                                   0x300014, "F0 43 10 7F 00 30 00 14 7F 7F F7"},
                                         ShortCase{"ReverbPairLowByteMissing", 0x400100, 33,
                                                   0x300120, "F0 43 10 7F 00 30 01 20 30 7F F7"},
                                         ShortCase{"ReverbPan", 0x400100, 35, 0x300123,
                                                   "F0 43 10 7F 00 30 01 23 7F F7"},
                                         ShortCase{"MonoPolyFromEmptyBlock", 0x400000, 0, 0x310004,
                                                   "F0 43 10 7F 00 31 00 04 7F F7"}),
                         CaseName());

// Bit 0 of voice byte 22 decides bit 1 of the part's value at offset 1F: 0x7F when set, 0x7D (0x7F
// without 0x02) when clear. The cases 0x02 and 0x03 show that the other bits of the voice byte do
// not matter.
TEST(VoiceCopyTest, ArpSwitchBitFollowsBitZeroOfTheVoiceSwitch)
{
    struct Case
    {
        std::uint8_t voiceByte;
        long long receive;
    };
    for (const Case c : {Case{0x00, 0x7D}, Case{0x01, 0x7F}, Case{0x02, 0x7D}, Case{0x03, 0x7F}}) {
        Bytes common = Counting(0, 80);
        common[22] = c.voiceByte;
        CFakeMotifSender sender;
        SetVoiceCaptureList(sender, kVoiceEditBufferLocation);
        // The other five blocks do not influence the value checked, but without them nothing would
        // be built.
        Receive(sender.capture,
                Block(0x407000, common) + Block(0x400000, Counting(0x40, 16)) +
                    Block(0x400100, Counting(0, 36)) + Block(0x400200, Counting(0, 37)) +
                    Block(0x400300, Counting(0, 34)) + Block(0x400400, Counting(0, 34)));
        const std::vector<VoiceParameterChange> changes =
            BuildVoiceCopy(sender.capture, VoiceCopyOptions());
        const auto found = std::find_if(changes.begin(), changes.end(), [](const auto &change) {
            return change.address == 0x31001F;
        });
        ASSERT_NE(found, changes.end());
        EXPECT_EQ(found->value, c.receive) << "voice byte " << int(c.voiceByte);
    }
}

} // namespace

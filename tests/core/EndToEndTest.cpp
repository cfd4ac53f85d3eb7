// The real device code against the virtual instrument: connection, whole-performance dumps, store
// and read back, the bank reader, the voice copy and the faults of the wire.

#include "CaseName.h"
#include "EndToEndSupport.h"
#include "ScratchFolder.h"
#include "binding/CCheckBinding.h"
#include "binding/ItemReader.h"
#include "device/BankInfo.h"
#include "device/BankVector.h"
#include "device/MotifDumpReader.h"
#include "device/Patch.h"
#include "device/PerformanceInit.h"
#include "device/VoiceCopy.h"

#include <gtest/gtest.h>

namespace {

// A location carries the bank's second number in its high byte and the zero-based program in its
// low one. Bank (63, 64) gives 64 * 0x100 = 0x4000, so its program 4 lies at 0x4004, and bank (63,
// 8) gives 0x0800. The two locations and the two banks below have to change together.
constexpr int kUserPerformanceLocation = 0x4000;
constexpr int kUser1Location = 0x0800;
const Bank kUserPerformances(63, 64);
const Bank kUser1(63, 8);

// Compares whole lines, so the caller has to give the exact text of a log entry; a part of one
// does not match.
bool Contains(const std::vector<std::string> &lines, const std::string &line)
{
    for (const auto &entry : lines) {
        if (entry == line) {
            return true;
        }
    }
    return false;
}

using EndToEndTest = EndToEndFixture;

// The model is chosen before Connect because the simulator takes its options when it is built.
// Connect pumps until the exchange has settled, so state, name and window lines can be checked
// straight away. An empty ModelUnhandled list shows that the device sent nothing the instrument
// could not handle.
TEST_F(EndToEndTest, ConnectsWithTheIdentityOfTheModel)
{
    SimOptions options;
    options.model = SimModel::ES7;
    Connect(options);

    EXPECT_EQ(device->GetConnectionState(), 3);
    EXPECT_EQ(device->GetModelName(), "Motif ES7");
    EXPECT_TRUE(Contains(received.lines, "wnd status 0 Motif ES7 connected"));
    EXPECT_TRUE(Contains(received.lines, "wnd connected"));
    EXPECT_TRUE(errors.boxes.empty());
    EXPECT_EQ(ModelUnhandled(), std::vector<std::string>{});
}

TEST_F(EndToEndTest, ReceivesAWholePerformanceWithEveryBlockInPlace)
{
    Connect();
    RequestWholePerformance();

    const MidiBufferVector &capture = device->GetCaptureVector();
    ASSERT_TRUE(IsWholePerformance(capture)) << capture.Size() << " blocks captured";
    for (const auto &block : capture) {
        const auto address = static_cast<std::uint32_t>(block->Address());
        // Header and footer frame the dump and carry no data, so there is no memory block to
        // compare them with.
        if (address == 0x0E4F00 || address == kWholePerformanceFooter) {
            EXPECT_TRUE(block->Data().empty());
            continue;
        }
        EXPECT_EQ(DataOf(*block), ModelBlock(CMotifES::kPerformanceEditBuffer, address))
            << AddressText(static_cast<int>(address));
    }
    EXPECT_EQ(ModelUnhandled(), std::vector<std::string>{});
}

// The table of initial blocks is the yardstick: the hex text of each one is parsed and must equal
// the bytes at the same address in the model's edit buffer once Pump has drained the queue.
TEST_F(EndToEndTest, InitialPerformanceFillsTheEditBuffer)
{
    Connect();
    device->SendInitialPerformance();
    Pump();
    for (const InitialPerformanceBlock &block : InitialPerformanceBlocks()) {
        EXPECT_EQ(
            ModelBlock(CMotifES::kPerformanceEditBuffer, static_cast<std::uint32_t>(block.address)),
            ParseHexText(block.data))
            << AddressText(block.address);
    }
    EXPECT_EQ(ModelUnhandled(), std::vector<std::string>{});
}

TEST_F(EndToEndTest, StoresToUser5AndReadsBackTheSameData)
{
    Connect();
    // A name of its own, so that the stored performance differs from what USER 5 held.
    device->SendHexList(device->BuildSysex(CMotifES::kParameterChangeTemplate,
                                           {0x300000, "53 74 6F 72 65 64 20 4F 6E 65 "}));
    RequestWholePerformance();
    ASSERT_TRUE(IsWholePerformance(device->GetCaptureVector()));

    // The blocks without header and footer, which StoreLocation frames itself.
    MidiBufferVector blocks;
    // Keyed by address, so the capture list built from it further down runs in ascending order and
    // the final comparison does not depend on the order of arrival. DataOf copies the bytes, which
    // lets them outlive the clearing of the capture vector.
    std::map<std::uint32_t, std::vector<std::uint8_t>> sent;
    for (const auto &block : device->GetCaptureVector()) {
        if (block->Kind() == MidiBufferKind::BulkBlock && !block->Data().empty()) {
            sent[static_cast<std::uint32_t>(block->Address())] = DataOf(*block);
            blocks.Add(device->MakeBuffer(block->View()));
        }
    }
    const std::vector<std::uint8_t> nameBefore = ModelBlock(kUserPerformanceLocation + 4, 0x300000);
    // USER 5 must differ from the edit buffer beforehand. Otherwise a store that did nothing would
    // still read back equal data and the test would pass.
    ASSERT_NE(nameBefore, sent[0x300000]);

    bool stored = false;
    // Programs count from zero, so 4 is USER 5. The return value and the callback are separate
    // results: stored stays false until the callback reports success, which is why it is checked
    // after Pump.
    ASSERT_TRUE(
        device->StoreLocation(4, kUserPerformances, &blocks, [&](bool ok) { stored = ok; }));
    Pump();
    EXPECT_TRUE(stored);

    // Read USER 5 back: header 0E 40 04, the same blocks, footer 0F 40 04.
    MidiBufferVector &capture = device->GetCaptureVector();
    // capture refers to the device's own vector, still filled from the first dump. Old blocks and
    // old addresses both have to go before the new request, or they would mix with the read-back
    // and spoil the count.
    capture.Clear();
    capture.CaptureAddresses().RemoveAll();
    capture.CaptureAddresses().Add(0x0E4004);
    for (const auto &[address, data] : sent) {
        capture.CaptureAddresses().Add(address);
    }
    capture.CaptureAddresses().Add(0x0F4004);
    ASSERT_TRUE(device->RequestLocation(4, kUserPerformances));
    Pump();

    // The two extra entries are the header and the footer. This has to be an assertion that ends
    // the test, since the lines below index the first and the last entry.
    ASSERT_EQ(capture.Size(), sent.size() + 2);
    EXPECT_EQ(capture[0]->Address(), 0x0E4004);
    EXPECT_EQ(capture[capture.Size() - 1]->Address(), 0x0F4004);
    std::map<std::uint32_t, std::vector<std::uint8_t>> readBack;
    // Skips header and footer. Adding to i instead of subtracting from the unsigned size keeps the
    // condition from wrapping around for an empty vector.
    for (std::size_t i = 1; i + 1 < capture.Size(); ++i) {
        readBack[static_cast<std::uint32_t>(capture[i]->Address())] = DataOf(*capture[i]);
    }
    EXPECT_EQ(readBack, sent);
    EXPECT_EQ(ModelUnhandled(), std::vector<std::string>{});
}

TEST_F(EndToEndTest, BankReaderReadsTheNamesOfUser1)
{
    ScratchFolder folder("caldera-endtoend-");
    Connect({}, folder.Path());
    CHandTimers timers;
    CQuietProgress progress;
    BankVector banks;
    // banks owns the entry and user1 only refers to it, so banks has to live until the names are
    // compared, after the reader is gone. The entry has room for 128 names, and the progress
    // window is expected to step once for each.
    BankInfo &user1 = banks.Add(std::make_unique<BankInfo>(kUser1.GetBankKey(), 128));
    {
        MotifDumpReader reader(*device, *device, timers, progress);
        reader.Start(&banks);
        Pump();
        EXPECT_FALSE(reader.IsRunning());
        EXPECT_EQ(progress.position, 128);
        EXPECT_EQ(progress.text, "Done!");
        EXPECT_FALSE(device->GetReceiveDispatch()) << "the panels wait for the end pauses";
        // Fire removes the timer before it calls OnTimer, so the reader can start the same id
        // again from inside the callback. Two successful calls in a row show that it does: the
        // first pause leads to a second, and receive dispatch is back on after that one.
        EXPECT_TRUE(timers.Fire(reader, DumpReader::kPauseTimerId));
        EXPECT_TRUE(timers.Fire(reader, DumpReader::kPauseTimerId));
        EXPECT_TRUE(device->GetReceiveDispatch());
        EXPECT_FALSE(timers.AnyRunning());
    }

    const MidiValueVector &categories = device->GetCategories();
    // Samples both ends and the middle of the bank. Program 127, for instance, is read from
    // location 0x0800 + 127 = 0x087F.
    for (const int program : {0, 1, 64, 127}) {
        const std::vector<std::uint8_t> block =
            ModelBlock(static_cast<std::uint32_t>(kUser1Location + program), 0x407000);
        // Bytes 0 to 9 are the name and byte 12 is the category number, so the block needs at
        // least 13 bytes before either is touched.
        ASSERT_GT(block.size(), 12u);
        const std::string name(block.begin(), block.begin() + 10);
        std::string label;
        // A category number beyond the table leaves the label empty, and the expected text then
        // starts with the colon.
        if (block[12] < categories.Size()) {
            label = categories[block[12]].label;
        }
        EXPECT_EQ(user1.GetName(program), label + ":" + name) << "program " << program;
    }
    EXPECT_TRUE(Contains(received.lines, "wnd status 0 Motif ES7 connected"));
    EXPECT_EQ(ModelUnhandled(), std::vector<std::string>{});
}

// The voice is first dumped in mode 0; mode 1 is set before the copy, whose result is looked for
// in the performance edit buffer. The expected values come from the stored voice at 0x0800 + 5 =
// 0x0805, read straight from the model.
TEST_F(EndToEndTest, VoiceCopyLeavesTheVoiceInThePart)
{
    Connect();
    constexpr int kProgram = 5;
    constexpr int kPart = 2; // part 3
    device->SetMode(0);
    device->SelectProgram(kProgram, kUser1);
    device->SetVoiceCaptureList(kVoiceEditBufferLocation);
    ASSERT_TRUE(device->SendHex(device->BuildBulkRequest(kVoiceEditBufferLocation)));
    Pump();
    ASSERT_EQ(device->GetCaptureVector().Size(), 9u) << "header, seven voice blocks, footer";

    device->SetMode(1);
    VoiceCopyOptions options;
    options.program = kProgram;
    options.bank = kUser1;
    options.zeroBasedPart = kPart;
    device->CopyVoiceToPart(options);
    Pump();

    const std::vector<std::uint8_t> voiceCommon =
        ModelBlock(static_cast<std::uint32_t>(kUser1Location + kProgram), kVoiceCommonBlock);
    ASSERT_GT(voiceCommon.size(), 53u);
    const std::vector<std::uint8_t> common = ModelBlock(CMotifES::kPerformanceEditBuffer, 0x300000);
    ASSERT_GT(common.size(), 13u);
    EXPECT_EQ(std::vector<std::uint8_t>(common.begin(), common.begin() + 10),
              std::vector<std::uint8_t>(voiceCommon.begin(), voiceCommon.begin() + 10))
        << "the performance takes the voice's name";
    EXPECT_EQ(common[12], voiceCommon[12]) << "and its category";

    // Part blocks lie 0x100 apart, so zero-based part 2 is at 0x310200. Its first three bytes name
    // the copied voice by bank and program: 63, 8 and 5.
    const std::vector<std::uint8_t> part =
        ModelBlock(CMotifES::kPerformanceEditBuffer, 0x310000 + kPart * 0x100);
    ASSERT_GT(part.size(), 0x15u);
    EXPECT_EQ(part[0], 63);
    EXPECT_EQ(part[1], 8);
    EXPECT_EQ(part[2], kProgram);
    EXPECT_EQ(part[0x0D], 127) << "volume";
    EXPECT_EQ(part[0x0E], voiceCommon[53]) << "pan";
    EXPECT_EQ(ModelUnhandled(), std::vector<std::string>{});
}

TEST_F(EndToEndTest, ACheckBoxOnTheDeviceChangesTheInstrument)
{
    Connect();
    CXmlDocument document;
    ASSERT_TRUE(document.Load(R"(<check title="Mono" address="310004" size="1"/>)"));
    CCheckBinding mono(ReadCheckInfo(*document.GetRoot(), {0, kNoAddress, -1, device.get()}),
                       device.get(), nullptr);
    // Reads the byte from the model's memory, past the device, so a change seen here has reached
    // the instrument. The result -1 means no value; no byte can equal it, so the assertion on
    // before catches that case.
    const auto modelByte = [this] {
        std::optional<SimBytes> value;
        sim->Host().Access(
            [&](CVirtualMotifES &model) { value = model.ReadParameter(0x310004, 1); });
        return value && !value->empty() ? static_cast<int>(value->front()) : -1;
    };
    const int before = modelByte();
    ASSERT_GE(before, 0);
    mono.SetState(before); // as the panel's request would have left it

    mono.Click();
    Pump();
    // A click flips the value: 0 becomes 1, and any other start value becomes 0.
    EXPECT_EQ(modelByte(), before == 0 ? 1 : 0);
    EXPECT_TRUE(device->IsModified());
    EXPECT_TRUE(Contains(received.lines, "wnd modified"));
    EXPECT_TRUE(Contains(received.lines, "wnd receive 1 310004"))
        << "the read-back of the value reaches the window";
    EXPECT_EQ(ModelUnhandled(), std::vector<std::string>{});
}

// Faults --------------------------------------------------------------------------------------

struct WireFaultCase
{
    std::string name;
    SimFaults faults;
    int connectionState;            ///< after the identity exchange
    bool wholePerformance;          ///< every block of the dump arrives, in order
    std::uint32_t damagedBlock = 0; ///< the one block captured damaged (0: none)
};

SimFaults Dropping(double share)
{
    SimFaults faults;
    faults.dropShare = share;
    return faults;
}

// The block to damage is picked by its address. 0x310100 is 0x310000 + 1 * 0x100, the block of
// part 2.
SimFaults BadChecksum(std::int64_t block)
{
    SimFaults faults;
    faults.corruptChecksumBlock = block;
    return faults;
}

SimFaults Truncating(std::int64_t block)
{
    SimFaults faults;
    faults.truncateBlock = block;
    return faults;
}

SimFaults Silent()
{
    SimFaults faults;
    faults.silent = true;
    return faults;
}

class EndToEndFaultTest : public EndToEndFixture, public testing::WithParamInterface<WireFaultCase>
{};

// Each fault is switched on after the connection, except where the identity exchange is the
// point (silence from the start).
TEST_P(EndToEndFaultTest, TheDeviceCopesWithAFaultyWire)
{
    const WireFaultCase &row = GetParam();
    SimOptions options;
    // A row that expects another state than 3 needs its fault in place while the ports open, so
    // the fault goes into the options. The other rows must connect undisturbed first.
    if (row.connectionState != 3) {
        options.faults = row.faults;
    }
    Connect(options);
    EXPECT_EQ(device->GetConnectionState(), row.connectionState);
    sim->Host().Access([&](CVirtualMotifES &model) { model.SetFaults(row.faults); });

    RequestWholePerformance();
    const MidiBufferVector &capture = device->GetCaptureVector();
    EXPECT_EQ(IsWholePerformance(capture), row.wholePerformance);
    // The device takes blocks as they come; a damaged one is captured as it arrived and can be
    // told apart.
    for (const auto &block : capture) {
        // Where damagedBlock is 0, each captured block has to be intact. If no reply got through,
        // there is nothing to loop over and the check on wholePerformance alone decides.
        const auto address = static_cast<std::uint32_t>(block->Address());
        EXPECT_EQ(IsIntactBlock(*block), address != row.damagedBlock)
            << AddressText(block->Address());
    }
    // The device still works once the wire is sound again.
    sim->Host().Access([](CVirtualMotifES &model) { model.SetFaults({}); });
    // There is no reconnect in between, so even the row that only reached state 2 has to capture a
    // whole dump here.
    RequestWholePerformance();
    EXPECT_TRUE(IsWholePerformance(device->GetCaptureVector()));
    for (const auto &block : device->GetCaptureVector()) {
        EXPECT_TRUE(IsIntactBlock(*block));
    }
}

const WireFaultCase kWireFaults[] = {
    {"AllRepliesDropped", Dropping(1.0), 3, false},
    {"SomeRepliesDropped", Dropping(0.3), 3, false},
    {"BadChecksumOnPart2", BadChecksum(0x310100), 3, true, 0x310100},
    {"TruncatedCommon", Truncating(0x300000), 3, true, 0x300000},
    {"SilentFromTheStart", Silent(), 2, false},
};

// Googletest accepts only unique test names made of letters, digits and underscores, so a new
// row's name should keep to that.
INSTANTIATE_TEST_SUITE_P(Faults, EndToEndFaultTest, testing::ValuesIn(kWireFaults), CaseName());

TEST_F(EndToEndTest, BankReaderTimesOutWhenTheInstrumentFallsSilent)
{
    ScratchFolder folder("caldera-endtoend-");
    Connect({}, folder.Path());
    sim->Host().Access([](CVirtualMotifES &model) { model.SetFaults(Silent()); });
    CHandTimers timers;
    CQuietProgress progress;
    BankVector banks;
    BankInfo &user1 = banks.Add(std::make_unique<BankInfo>(kUser1.GetBankKey(), 2));
    MotifDumpReader reader(*device, *device, timers, progress);
    reader.Start(&banks);
    Pump();
    // Pump settles although the reader is still waiting: the queue is idle and no task is pending,
    // while the read timer sits in timers until the next line fires it.
    ASSERT_TRUE(reader.IsRunning());
    ASSERT_TRUE(timers.Fire(reader, DumpReader::kReadTimerId));
    EXPECT_FALSE(reader.IsRunning());
    EXPECT_EQ(progress.text, "Reading timed out!");
    // A run that timed out ends with the same two pauses as a complete one, and receive dispatch
    // returns after them.
    EXPECT_TRUE(timers.Fire(reader, DumpReader::kPauseTimerId));
    EXPECT_TRUE(timers.Fire(reader, DumpReader::kPauseTimerId));
    EXPECT_TRUE(device->GetReceiveDispatch());
    EXPECT_EQ(user1.GetName(0), "---") << "nothing was read";
}

} // namespace

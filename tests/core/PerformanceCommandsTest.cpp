// The performance commands against the virtual instrument, with the wire recorded: what each
// command sends and how it is paced, how the footer of the edit-buffer dump finishes it, its time
// limit, damaged answers, and the files and user memory it leaves behind.

#include "CaseName.h"
#include "DeviceTestSupport.h"
#include "EndToEndSupport.h"
#include "ScratchFolder.h"
#include "device/CPerformanceCommands.h"
#include "device/CPerformanceTransfer.h"
#include "device/PerformanceCapture.h"
#include "midi/HexText.h"
#include "sim/CSimHost.h"
#include "sim/CVirtualMotifES.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

constexpr const char *kPort = "Motif ES";
constexpr int kInterval = 10;
// Location of the performance edit buffer as two bytes, 4F and 00. They follow the 0E or 0F byte
// in the request, header and footer below.
constexpr std::uint32_t kEditBuffer = 0x4F00;
// User performance 5 in the same form: the low byte is the zero-based number, so 5 becomes 04.
constexpr std::uint32_t kUser5 = 0x4004;
constexpr const char *kRequest = "send F0 43 20 7F 00 0E 4F 00 F7";
// The byte before F7 is the checksum: it brings the sum of count, address and data to a multiple
// of 128. Here 0E + 4F + 00 is 5D, and 80 - 5D = 23. The footer has 0F in place of 0E and
// therefore 22.
constexpr const char *kHeader = "send F0 43 00 7F 00 00 00 0E 4F 00 23 F7";
constexpr const char *kFooter = "send F0 43 00 7F 00 00 00 0F 4F 00 22 F7";
constexpr const char *kFlash = "send F0 43 00 7F 00 00 00 11 00 00 6F F7";

/// Logs every message the program sends to the wire, then hands it to the instrument.
class CWireTap final : public IVirtualEndpoint
{
  public:
    // Both objects are held by reference and belong to the fixture, so they must outlive the tap.
    CWireTap(CWireLog &log, IVirtualEndpoint &instrument) : m_log(log), m_instrument(instrument) {}
    void OnMessageFromProgram(std::span<const std::uint8_t> message) override
    {
        // Logged before it is handed on, because the simulated instrument works synchronously:
        // whatever its answer sets off is then logged after the message that caused it.
        m_log.Add("send " + HexText(message));
        m_instrument.OnMessageFromProgram(message);
    }

  private:
    CWireLog &m_log;
    IVirtualEndpoint &m_instrument;
};

/// A progress window that writes its showing and hiding into the wire log, so the log tells
/// whether it stood for the whole store.
class CLoggedProgress final : public IProgressWindow
{
  public:
    explicit CLoggedProgress(CWireLog &log) : m_log(log) {}
    void SetRange(int) override {}
    void Step() override {}
    void Show(const std::string &title, const std::string &text, ICancel &cancelWith) override
    {
        // Shares the log with the sent messages, so a test can check the position of the window's
        // showing and hiding between them.
        m_log.Add("progress " + title + " / " + text);
        m_visible = true;
        cancel = &cancelWith;
    }
    void SetText(const std::string &) override {}
    void EnableCancel(bool) override {}
    bool IsVisible() const override { return m_visible; }
    void Hide() override
    {
        m_log.Add("progress hidden");
        m_visible = false;
    }

    // Hide leaves this pointer set. It refers to an object owned elsewhere, so it may be used only
    // while that object lives.
    ICancel *cancel = nullptr; // what the Cancel button stops, once shown

  private:
    CWireLog &m_log;
    bool m_visible = false;
};

// Records each callback that the tests look at, instead of acting on it. Tests that run a
// preparing command first clear these lists before the step they check.
class CCommandsHost final : public IPerformanceCommandsHost
{
  public:
    explicit CCommandsHost(CWireLog &log) : progress(log) {}
    IProgressWindow &GetProgressWindow() override { return progress; }
    void OnCommandFinished(PendingOperation operation, CommandOutcome outcome,
                           const std::string &text) override
    {
        // Gives "operation outcome text" with the enums as numbers. An empty text leaves a
        // trailing blank, as in "6 0 " for a finished save. Renumbering PendingOperation or
        // CommandOutcome therefore breaks the expected strings in this file.
        finished.push_back(std::to_string(static_cast<int>(operation)) + " " +
                           std::to_string(static_cast<int>(outcome)) + " " + text);
    }
    void OnClipFilled(ClipBlock block) override { clips.push_back(block); }
    void StopWatchdog() override { ++watchdogStops; }
    void OnPerformanceBackup(const std::string &text) override { backup = text; }

    CLoggedProgress progress;
    Lines finished;
    std::vector<ClipBlock> clips;
    int watchdogStops = 0;
    std::string backup;
};

/// The main window's part: every received message reaches the commands.
class CCommandsWindow final : public IMidiAppWnd
{
  public:
    void OnReceive(const CMidiBuffer &buffer) override
    {
        // The window is connected to the device before the commands exist, and TearDown clears the
        // pointer again, so messages may arrive while there is nobody to take them.
        if (commands != nullptr) {
            commands->OnReceive(buffer);
        }
    }
    void OnConnected() override { ++connected; }
    void SetStatusText(const std::string &, int) override {}

    // Set by Connect and cleared by TearDown; the window doesn't own it.
    CPerformanceCommands *commands = nullptr;
    int connected = 0;
};

SimOptions DeviceNumber(int number)
{
    // A number other than the default gives an instrument that leaves the editor's identity
    // requests unanswered.
    SimOptions options;
    options.deviceNumber = number;
    return options;
}

SimFaults Silent()
{
    SimFaults faults;
    faults.silent = true;
    return faults;
}

/// A block sent with a wrong checksum (corrupt) or with the back half of its data missing.
SimFaults Damage(std::int64_t corruptBlock, std::int64_t truncateBlock)
{
    // Blocks are chosen by address, and -1 matches none: Damage(0x310100, -1) spoils the checksum
    // of part 2 and cuts nothing short.
    SimFaults faults;
    faults.corruptChecksumBlock = corruptBlock;
    faults.truncateBlock = truncateBlock;
    return faults;
}

// Builds a line in the form CWireTap logs, so hex must have the spacing of HexText.
std::string Send(const std::string &hex)
{
    return "send " + hex;
}

// The matching line for a pause. The device's pause callback writes it instead of sleeping, so
// pacing is checked without the tests taking that long.
std::string Wait(int ms)
{
    return "wait " + std::to_string(ms);
}

// Connects the real device and commands to a simulated instrument. A command queues messages, the
// tap logs them and passes them to the simulator, and its answers return through the MIDI service
// and the dispatcher to the window, which hands them to the commands. Nothing received is handled
// until Pump runs the dispatcher, so a test can look at the state between a command and its
// answer.
class PerformanceCommandsTest : public testing::Test
{
  protected:
    /// Opens the device on the instrument; unless told otherwise the identity exchange must
    /// connect it.
    void Connect(const SimOptions &options = {}, bool mustConnect = true)
    {
        // The callback is the way back: what the simulator sends is emitted on the same port name
        // the device listens to.
        sim = std::make_unique<CSimHost>(
            options, SimDelivery::Synchronous,
            [this](std::span<const std::uint8_t> message) { return service.Emit(kPort, message); });
        tap = std::make_unique<CWireTap>(wire, *sim);
        // The service gets a plain pointer; the fixture keeps owning the tap.
        service.AddPortPair(kPort, tap.get());
        // The device looks up its ports by name in the settings, so both names must be there
        // before Open.
        settings.WriteString("", "MidiIn", kPort);
        settings.WriteString("", "MidiOut", kPort);
        AddMotifResources(resources);
        device = std::make_unique<CMotifES>(
            service, dispatcher, settings, resources, folder.Path(), errors.Callback(),
            [this](std::chrono::milliseconds pause) { wire.Add(Wait(pause.count())); });
        device->SetAppWnd(&window);
        commands = std::make_unique<CPerformanceCommands>(*device, timers, host);
        window.commands = commands.get();
        // A failed ASSERT leaves only this function, not the calling test; the test body still
        // runs on after it.
        ASSERT_TRUE(device->Open());
        Pump();
        if (mustConnect) {
            ASSERT_EQ(device->GetConnectionState(), static_cast<int>(ConnectionState::Identified));
        }
        // Set to a known value so that the expected pauses read "wait 10".
        device->SetInterval(kInterval);
        // Drops the identity exchange and the receive at start, so each test begins with an empty
        // log.
        wire.Clear();
    }

    // The order matters. Closing the ports first ends the traffic, and the window must forget the
    // commands before they are destroyed, or a late message would reach a dangling pointer. The
    // null checks cover a test that fails before Connect has built everything.
    void TearDown() override
    {
        if (device != nullptr) {
            device->ClosePorts();
        }
        window.commands = nullptr;
        commands.reset();
        if (sim != nullptr) {
            sim->Stop();
        }
    }

    // Runs until nothing is left to do. Handling a received message can queue new sends, and those
    // bring new answers, so one pass is not enough. The limit of 1000 rounds turns an endless
    // exchange into a failure instead of a hang.
    void Pump()
    {
        for (int round = 0; round < 1000; ++round) {
            ASSERT_TRUE(device->GetSendQueue().WaitIdle(std::chrono::seconds(5)));
            // RunAll comes first in the condition on purpose: the queue is checked after the
            // handlers ran, so a send they have just queued leads to another round.
            if (dispatcher.RunAll() == 0 && device->GetSendQueue().IsIdle()) {
                return;
            }
        }
        FAIL() << "the device never settled";
    }

    // Reads the instrument's memory directly, so nothing appears in the wire log. The data is
    // copied inside Access; a block the model can't supply comes back as empty bytes.
    Bytes ModelBlock(std::uint32_t location, std::uint32_t address)
    {
        std::optional<SimBytes> data;
        sim->Access([&](CVirtualMotifES &model) { data = model.ReadBlock(location, address); });
        return data ? Bytes(data->begin(), data->end()) : Bytes{};
    }

    // Writes past the wire as well. Tests use it to set up differences without adding lines to the
    // log they compare.
    void SetModelBlock(std::uint32_t location, std::uint32_t address, const Bytes &data)
    {
        bool written = false;
        sim->Access(
            [&](CVirtualMotifES &model) { written = model.WriteBlock(location, address, data); });
        ASSERT_TRUE(written);
    }

    /// A block of the model with every data byte changed, so a copy is told from the original.
    Bytes Changed(Bytes data)
    {
        for (std::uint8_t &byte : data) {
            // The mask keeps the value a 7-bit data byte: 05 becomes 06 and 7F wraps to 00. Adding
            // one modulo 128 changes each byte, so no position can match the original by chance.
            byte = static_cast<std::uint8_t>((byte + 1) & 0x7F);
        }
        return data;
    }

    // Takes effect for what the instrument does from now on, so the call's place in a test decides
    // which exchange is disturbed.
    void SetFaults(const SimFaults &faults)
    {
        sim->Access([&](CVirtualMotifES &model) { model.SetFaults(faults); });
    }

    /// The block line as the instrument's memory holds it at address, with its own count and sum.
    std::string BlockLine(int address, const Bytes &data)
    {
        // Parsing the built text and printing it again gives it the same spacing as the lines of
        // CWireTap.
        return Send(HexText(ParseHexText(device->BuildBulkBlock(address, HexText(data)))));
    }

    /// The messages of the edit buffer's dump as the instrument sends it (what caldera-cli
    /// receive writes).
    Bytes ReceiveEditBufferLikeTheCommandLine()
    {
        // Goes through CPerformanceTransfer instead of the commands under test, so the comparison
        // has an independent source. It sends a request of its own, which lands in the wire log.
        CPerformanceTransfer transfer(*device);
        EXPECT_TRUE(transfer.RequestPerformance(CMotifES::kPerformanceEditBuffer));
        Pump();
        EXPECT_EQ(transfer.CheckReceived().status, ReceiveStatus::Complete);
        // Taken as a copy before the capture addresses are removed, so the result doesn't depend
        // on the device's capture state afterwards.
        const Bytes bytes = transfer.ReceivedBytes();
        device->GetCaptureVector().CaptureAddresses().RemoveAll();
        return bytes;
    }

    Bytes FileBytes(const std::string &path)
    {
        const std::string text = ScratchFolder::Read(path);
        return Bytes(text.begin(), text.end());
    }

    // Members are destroyed from the bottom up, so their order counts: commands go before the
    // device they refer to, and wire is declared before host because host's progress window keeps
    // a reference to it.
    ScratchFolder folder{"caldera-commands-"};
    CWireLog wire;
    CInProcessMidiService service;
    std::unique_ptr<CSimHost> sim;
    std::unique_ptr<CWireTap> tap;
    CFakeUiDispatcher dispatcher;
    CMemorySettingsStore settings;
    CMemoryResources resources;
    CErrorBoxes errors;
    // These timers run out only when a test fires them, so no test depends on real time.
    CHandTimers timers;
    CCommandsHost host{wire};
    CCommandsWindow window;
    std::unique_ptr<CMotifES> device;
    std::unique_ptr<CPerformanceCommands> commands;
};

// ---- Starting
// -------------------------------------------------------------------------------------

TEST_F(PerformanceCommandsTest, TheInstrumentAnswersOneOfTheTwoIdentityRequests)
{
    Connect();
    // One identity reply, one connection: the performance is received once at start.
    EXPECT_EQ(window.connected, 1);
}

// ---- Copy, paste, swap
// ----------------------------------------------------------------------------

TEST_F(PerformanceCommandsTest, PastePart2AfterCopyPart4SendsTheBlockReframedAt310100)
{
    Connect();
    // The data is changed first so that part 4 differs from what the simulator starts with and the
    // pasted block can be recognised.
    const Bytes part4 = Changed(ModelBlock(kEditBuffer, 0x310300));
    SetModelBlock(kEditBuffer, 0x310300, part4);

    // Parts are counted from zero here: 3 is part 4, at 0x310000 + 3 * 0x100 = 0x310300. The
    // command only queues a request; the clip is filled when the footer of the dump has been
    // handled in Pump.
    commands->CopyPart(3);
    EXPECT_EQ(commands->Pending(), PendingOperation::CopyPart);
    EXPECT_FALSE(commands->HasClip(ClipBlock::Part));
    Pump();
    EXPECT_EQ(wire.Lines(), (Lines{kRequest}));
    EXPECT_EQ(commands->Pending(), PendingOperation::None);
    EXPECT_TRUE(commands->HasClip(ClipBlock::Part));
    EXPECT_EQ(host.clips, (std::vector<ClipBlock>{ClipBlock::Part}));
    // The answer must also stop the time limit, or it would later report a finished copy as
    // unanswered.
    EXPECT_FALSE(timers.AnyRunning());

    wire.Clear();
    commands->PastePart(1);
    Pump();
    const Lines lines = wire.Lines();
    // Header, block and footer go out as one unit with a single pause after the footer, not one
    // pause for each message.
    EXPECT_EQ(lines, (Lines{kHeader, BlockLine(0x310100, part4), kFooter, Wait(kInterval)}));
    // The checksum is the one of the new address, not the copied block's.
    ASSERT_EQ(lines.size(), 4u);
    // Skips the five characters of "send " to get back to the bare hex text.
    const std::unique_ptr<CMidiBuffer> sent = device->MakeBuffer(ParseHexText(lines[1].substr(5)));
    EXPECT_EQ(sent->Address(), 0x310100);
    EXPECT_TRUE(IsIntactBlock(*sent));
    EXPECT_EQ(ModelBlock(kEditBuffer, 0x310100), part4);
    EXPECT_TRUE(sim->GetStatistics().lost == 0);
}

TEST_F(PerformanceCommandsTest, SwapExchangesTheCopiedPartWithTheChosenOne)
{
    Connect();
    // Part 1 is changed so that the two parts surely differ; with equal data a swap that did
    // nothing would pass.
    const Bytes part1 = Changed(ModelBlock(kEditBuffer, 0x310000));
    SetModelBlock(kEditBuffer, 0x310000, part1);
    const Bytes part3 = ModelBlock(kEditBuffer, 0x310200);
    ASSERT_NE(part1, part3);

    commands->CopyPart(0);
    Pump();
    wire.Clear();
    commands->SwapPart(2);
    Pump();
    // The swap asks for a fresh dump to get part 3, writes the copied part 1 to 0x310200 and then
    // part 3 to 0x310000. The two writes are separate units, each with its own header, footer and
    // pause.
    EXPECT_EQ(wire.Lines(),
              (Lines{kRequest, kHeader, BlockLine(0x310200, part1), kFooter, Wait(kInterval),
                     kHeader, BlockLine(0x310000, part3), kFooter, Wait(kInterval)}));
    EXPECT_EQ(ModelBlock(kEditBuffer, 0x310000), part3);
    EXPECT_EQ(ModelBlock(kEditBuffer, 0x310200), part1);
    // The copied part now carries the address of part 3.
    EXPECT_EQ(commands->GetClip(ClipBlock::Part)->Address(), 0x310200);
    EXPECT_EQ(commands->Pending(), PendingOperation::None);
}

// A paste without a clip sends nothing. SwapPart still sends its request, because the clip is
// needed only when the answer arrives.
TEST_F(PerformanceCommandsTest, PasteAndSwapDoNothingBeforeACopy)
{
    Connect();
    commands->PastePart(1);
    commands->PasteBlock(ClipBlock::Reverb);
    commands->SwapPart(2);
    Pump();
    // The swap asks for its part, then finds nothing to exchange it with.
    EXPECT_EQ(wire.Lines(), (Lines{kRequest}));
    EXPECT_FALSE(commands->HasClip(ClipBlock::Part));
    EXPECT_FALSE(commands->HasClip(ClipBlock::Reverb));
}

struct EffectCase
{
    const char *name;
    ClipBlock block;
    std::uint32_t address;
};

class EffectBlockTest : public PerformanceCommandsTest,
                        public testing::WithParamInterface<EffectCase>
{};

// The block is copied, then changed in the instrument, so only a paste that really writes the
// copied data can restore it. The clips are independent of each other: copying one block must
// leave the other three empty.
TEST_P(EffectBlockTest, CopyThenPasteBringsTheBlockBack)
{
    const EffectCase &c = GetParam();
    Connect();
    const Bytes original = ModelBlock(kEditBuffer, c.address);
    commands->CopyBlock(c.block);
    Pump();
    ASSERT_TRUE(commands->HasClip(c.block));
    EXPECT_EQ(host.clips, (std::vector<ClipBlock>{c.block}));
    // Only this block's clip is filled.
    for (const ClipBlock other :
         {ClipBlock::Part, ClipBlock::Reverb, ClipBlock::Chorus, ClipBlock::MasterEffect}) {
        EXPECT_EQ(commands->HasClip(other), other == c.block);
    }

    SetModelBlock(kEditBuffer, c.address, Changed(original));
    wire.Clear();
    commands->PasteBlock(c.block);
    Pump();
    // Only the chosen block is sent between header and footer, at the address it was copied from.
    EXPECT_EQ(wire.Lines(), (Lines{kHeader, BlockLine(static_cast<int>(c.address), original),
                                   kFooter, Wait(kInterval)}));
    EXPECT_EQ(ModelBlock(kEditBuffer, c.address), original);
}

// Each address ties a clip kind to its block in the performance; a mix-up, such as chorus for
// reverb, shows in the sent address.
const EffectCase kEffectCases[] = {
    {"Reverb", ClipBlock::Reverb, 0x300100},
    {"Chorus", ClipBlock::Chorus, 0x300200},
    {"MasterEffect", ClipBlock::MasterEffect, 0x301100},
};
INSTANTIATE_TEST_SUITE_P(Cases, EffectBlockTest, testing::ValuesIn(kEffectCases), CaseName());

// ---- Save and load
// ----------------------------------------------------------------------------------

TEST_F(PerformanceCommandsTest, ASavedFileIsWhatTheCommandLineReceivesAndLoadsBackUnchanged)
{
    Connect();
    const std::string path = folder.PathOf("Pf My Sound.prf");
    // The result true means only that the request was accepted. The file is written when the dump
    // is complete, hence the Pump before reading it.
    ASSERT_TRUE(commands->SaveToFile(path));
    Pump();
    EXPECT_EQ(wire.Lines(), (Lines{kRequest}));
    EXPECT_EQ(host.finished, (Lines{"6 0 "}));

    const Bytes saved = FileBytes(path);
    EXPECT_EQ(saved, ReceiveEditBufferLikeTheCommandLine());
    // Starts with the bulk header of the edit buffer, ends with its footer.
    ASSERT_GT(saved.size(), 24u);
    // Ten bytes leave out the checksum and F7. The size check before this makes both spans valid,
    // since header and footer take twelve bytes each.
    EXPECT_EQ(HexText(std::span(saved).first(10)), "F0 43 00 7F 00 00 00 0E 4F 00");
    // Adding 5 to the pointer skips "send ", because here the bytes of a file are compared and not
    // a log line.
    EXPECT_EQ(HexText(std::span(saved).last(12)), kFooter + 5);

    // Loading sends every message unchanged, each followed by the interval, then shows the result.
    const Bytes common = ModelBlock(kEditBuffer, 0x300000);
    // Makes the edit buffer differ from the file, so the last check proves that loading really
    // brought the old common block back.
    SetModelBlock(kEditBuffer, 0x300000, Changed(common));
    wire.Clear();
    // The returned count includes header and footer, as WholePerformanceBlocks does.
    EXPECT_EQ(commands->LoadFromFile(path), static_cast<int>(WholePerformanceBlocks().size()));
    Pump();
    Lines expected;
    MidiBufferVector messages;
    CBuffer file;
    file.SetData(saved);
    messages.Split(file, *device);
    for (const auto &message : messages) {
        expected.push_back(Send(message->GetHexText()));
        // Unlike a paste, a file is paced message by message, so the expected log has a pause
        // after each one, the footer included.
        expected.push_back(Wait(kInterval));
    }
    // The closing request brings the loaded sound back into the editor.
    expected.push_back(kRequest);
    EXPECT_EQ(wire.Lines(), expected);
    EXPECT_EQ(host.watchdogStops, 1);
    EXPECT_EQ(ModelBlock(kEditBuffer, 0x300000), common);
}

TEST_F(PerformanceCommandsTest, ASyxFileWithOneParameterChangeSendsThatMessage)
{
    Connect();
    const std::string path = folder.PathOf("one.syx");
    // The length 10 is given because the message contains zero bytes; without it the text would
    // end at the first one.
    ScratchFolder::Write(path, std::string("\xF0\x43\x10\x7F\x00\x30\x00\x19\x40\xF7", 10));
    EXPECT_EQ(commands->LoadFromFile(path), 1);
    Pump();
    EXPECT_EQ(wire.Lines(),
              (Lines{"send F0 43 10 7F 00 30 00 19 40 F7", Wait(kInterval), kRequest}));
    // The message reads as address 30 00 19 with value 40, so byte 0x19 of block 0x300000 must
    // have changed.
    EXPECT_EQ(ModelBlock(kEditBuffer, 0x300000).at(0x19), 0x40);
}

TEST_F(PerformanceCommandsTest, ADamagedPerformanceFileIsNotLoaded)
{
    Connect();
    const std::string path = folder.PathOf("Pf My Sound.prf");
    ASSERT_TRUE(commands->SaveToFile(path));
    Pump();
    Bytes damaged = FileBytes(path);
    // The first data byte of block 2 (the common block, 30 00 00): its checksum no longer fits.
    const std::size_t header = 12;
    // The header message has 12 bytes, and in the next one 10 bytes come before the data: five up
    // to the model bytes, two for the count and three for the address. That makes index 22.
    // Flipping the lowest bit keeps a valid data byte but shifts the sum by one.
    damaged.at(header + 10) ^= 0x01;
    ScratchFolder::Write(path, std::string(damaged.begin(), damaged.end()));
    wire.Clear();

    std::string problem;
    // The file is checked as a whole before anything is queued: a result of 0 goes with an empty
    // log. Blocks are counted from one with the header as block 1, so the common block is reported
    // as block 2.
    EXPECT_EQ(commands->LoadFromFile(path, &problem), 0);
    Pump();
    EXPECT_EQ(problem, "block 2 (30 00 00): wrong checksum");
    EXPECT_TRUE(wire.Lines().empty()) << "nothing of a damaged dump reaches the instrument";
}

TEST_F(PerformanceCommandsTest, WithoutAConnectionFileCommandsAndInitialiseDoNothing)
{
    // The second argument lets Connect carry on without an identified instrument; the check below
    // makes sure that this state was really reached.
    Connect(DeviceNumber(3), false); // answers no identity request of the editor
    wire.Clear();
    ASSERT_NE(device->GetConnectionState(), static_cast<int>(ConnectionState::Identified));
    const std::string path = folder.PathOf("x.prf");
    // An existing file shows that a refused save doesn't even empty it.
    ScratchFolder::Write(path, "old");
    EXPECT_FALSE(commands->SaveToFile(path));
    EXPECT_EQ(commands->LoadFromFile(path), 0);
    EXPECT_FALSE(commands->Initialize());
    Pump();
    EXPECT_TRUE(wire.Lines().empty());
    EXPECT_EQ(commands->Pending(), PendingOperation::None);
    EXPECT_EQ(ScratchFolder::Read(path), "old");
}

TEST_F(PerformanceCommandsTest, AFileThatCannotBeWrittenReportsErrorSavingFile)
{
    Connect();
    // SaveToFile still returns true, because the path is first used after the dump has arrived.
    // The failure therefore reaches the host later, as outcome 3 with its text.
    ASSERT_TRUE(commands->SaveToFile(folder.PathOf("missing/folder/x.prf")));
    Pump();
    EXPECT_EQ(host.finished, (Lines{"6 3 Error Saving File"}));
}

// ---- Store
// ---------------------------------------------------------------------------------------

TEST_F(PerformanceCommandsTest, StoreToUser5ReaddressesOnlyTheFirstAndLastMessage)
{
    Connect();
    // Program 4 counts from zero and is shown as 005. Bank LSB 64 is 0x40, so together they give
    // the memory location 0x4004.
    const Patch user5(4, Bank(63, 64));
    EXPECT_EQ(commands->StoreQuestion(user5), "Overwrite performance USER:005?");
    // The edit buffer gets data that user memory doesn't hold yet, so the comparison after the
    // store can't succeed without a real write.
    const Bytes common = Changed(ModelBlock(kEditBuffer, 0x300000));
    SetModelBlock(kEditBuffer, 0x300000, common);
    ASSERT_NE(ModelBlock(kUser5, 0x300000), common);

    commands->Store(user5, "Pf:My Sound");
    Pump();
    // The header goes to 40 04, and its checksum follows: 0E + 40 + 04 is 52, and 80 - 52 = 2E.
    // There is no pause after the request, which belongs to the receive and not to the paced
    // store.
    Lines expected{kRequest, "progress Store Performance / Storing to flash...",
                   "send F0 43 00 7F 00 00 00 0E 40 04 2E F7", Wait(kInterval)};
    const auto &blocks = WholePerformanceBlocks();
    // Starts at 1 and stops one before the end, because the first and last entries are header and
    // footer, the two messages that get the new address.
    for (std::size_t i = 1; i + 1 < blocks.size(); ++i) {
        // The blocks between keep their edit-buffer addresses.
        expected.push_back(
            BlockLine(static_cast<int>(blocks[i]), ModelBlock(kEditBuffer, blocks[i])));
        expected.push_back(Wait(kInterval));
    }
    // After the footer comes the message that starts the flash write, then the usual pause and a
    // longer one for the writing itself. The progress window must stay up through that wait, so
    // its hiding is the last line.
    for (const std::string &line :
         {std::string("send F0 43 00 7F 00 00 00 0F 40 04 2D F7"), Wait(kInterval),
          std::string(kFlash), Wait(kInterval), Wait(CPerformanceCommands::kStoreFlashWaitMs),
          std::string("progress hidden")}) {
        expected.push_back(line);
    }
    EXPECT_EQ(wire.Lines(), expected);
    EXPECT_EQ(host.finished, (Lines{"7 0 "}));
    EXPECT_FALSE(host.progress.IsVisible());
    EXPECT_EQ(sim->GetStatistics().lost, 0u);
    // The name given to Store is also entered in the editor's own bank list, so the new name shows
    // without reading the bank again.
    EXPECT_EQ(Patch(4, Bank(63, 64)).GetPatchText(&device->GetPerformanceBanks(), true, 0),
              "Pf:My Sound");

    // What caldera-cli receive --location USER:5 reads back is what was stored.
    CPerformanceTransfer transfer(*device);
    // Reads the stored performance back over the wire and not just from the model, which checks
    // that the location written is the one a receive asks for.
    ASSERT_TRUE(transfer.RequestPerformance(kUser5));
    Pump();
    ASSERT_EQ(transfer.CheckReceived().status, ReceiveStatus::Complete);
    const MidiBufferVector &back = device->GetCaptureVector();
    for (std::size_t i = 1; i + 1 < blocks.size(); ++i) {
        // Both sides are in the order of WholePerformanceBlocks, so index i means the same block
        // in the capture and in the list.
        EXPECT_EQ(DataOf(*back[i]), ModelBlock(kEditBuffer, blocks[i])) << i;
    }
    EXPECT_EQ(DataOf(*back[1]), common);
}

TEST_F(PerformanceCommandsTest, StoreWithoutAMemoryLocationSendsTheCaptureBackUnchanged)
{
    Connect();
    // Bank 1/2 doesn't lead to a memory location, so header and footer keep the edit-buffer
    // address; the flash message is still sent and the store still reports success.
    commands->Store(Patch(4, Bank(1, 2)), "Pf:My Sound");
    Pump();
    const Lines lines = wire.Lines();
    ASSERT_GT(lines.size(), 4u);
    // Index 2 follows the request and the progress line. The size check before this keeps the
    // access in range.
    EXPECT_EQ(lines[2], kHeader);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(kFooter)), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(kFlash)), 1);
    EXPECT_EQ(host.finished, (Lines{"7 0 "}));
}

// ---- The time limit
// ------------------------------------------------------------------------------

struct SilenceCase
{
    const char *name;
    PendingOperation operation;
    // The complete text the host hears; it names the operation that did not take place.
    const char *text;
};

class SilenceTest : public PerformanceCommandsTest, public testing::WithParamInterface<SilenceCase>
{
  protected:
    // Timers are looked up by target and id, so the tests need the commands in their role as timer
    // target.
    ITimerTarget &Target() { return *commands; }
    // The default branch fails the test, so a new row in the table with another operation can't
    // pass without starting anything.
    void Start(PendingOperation operation)
    {
        switch (operation) {
        case PendingOperation::Store:
            commands->Store(Patch(4, Bank(63, 64)), "Pf:My Sound");
            break;
        case PendingOperation::SaveToFile:
            ASSERT_TRUE(commands->SaveToFile(folder.PathOf("kept.prf")));
            break;
        case PendingOperation::CopyPart:
            commands->CopyPart(1);
            break;
        case PendingOperation::SwapPart:
            commands->SwapPart(1);
            break;
        default:
            FAIL();
        }
    }
};

TEST_P(SilenceTest, AnUnansweredOperationIsDroppedAndALaterDumpFinishesNothing)
{
    const SilenceCase &c = GetParam();
    Connect();
    // Must happen while the instrument still answers. It leaves a clip behind, so that the swap
    // case fails for lack of an answer and not for lack of a clip.
    commands->CopyPart(0); // a part to swap with
    Pump();
    host.clips.clear();
    host.finished.clear();
    ScratchFolder::Write(folder.PathOf("kept.prf"), "old");
    const Bytes user5 = ModelBlock(kUser5, 0x300000);
    // Makes the edit buffer differ from user memory, so a late and unwanted store would be visible
    // there.
    SetModelBlock(kEditBuffer, 0x300000, Changed(ModelBlock(kEditBuffer, 0x300000)));
    SetFaults(Silent());
    wire.Clear();

    Start(c.operation);
    // Right after the call the request is still on its way. Starting the limit only once it has
    // gone out keeps time spent in the send queue from counting against the instrument.
    EXPECT_FALSE(timers.Running(Target(), CPerformanceCommands::kAnswerTimerId));
    Pump();
    // The limit runs once the request has gone out.
    ASSERT_TRUE(timers.Fire(Target(), CPerformanceCommands::kAnswerTimerId));
    EXPECT_EQ(commands->Pending(), PendingOperation::None);
    // Outcome 1 stands for an unanswered operation. The host hears it once; the count is checked
    // again after the late dump.
    EXPECT_EQ(host.finished,
              (Lines{std::to_string(static_cast<int>(c.operation)) + " 1 " + c.text}));

    // The instrument wakes up; a plain receive later must not store, save, copy or swap.
    SetFaults(SimFaults{});
    wire.Clear();
    // This dump is complete and undamaged, and would have finished the operation had it still been
    // pending. It proves that the time limit really cleared the pending state.
    ASSERT_TRUE(device->SendHex(device->BuildBulkRequest(CMotifES::kPerformanceEditBuffer)));
    Pump();
    EXPECT_EQ(wire.Lines(), (Lines{kRequest}));
    EXPECT_EQ(host.finished.size(), 1u);
    EXPECT_TRUE(host.clips.empty());
    EXPECT_EQ(ModelBlock(kUser5, 0x300000), user5);
    EXPECT_EQ(ScratchFolder::Read(folder.PathOf("kept.prf")), "old");
}

const SilenceCase kSilenceCases[] = {
    {"Store", PendingOperation::Store, "The instrument did not answer; nothing was stored."},
    {"Save", PendingOperation::SaveToFile, "The instrument did not answer; nothing was saved."},
    {"Copy", PendingOperation::CopyPart, "The instrument did not answer; nothing was copied."},
    {"Swap", PendingOperation::SwapPart, "The instrument did not answer; nothing was swapped."},
};
INSTANTIATE_TEST_SUITE_P(Cases, SilenceTest, testing::ValuesIn(kSilenceCases), CaseName());

// There is one pending operation, not a queue. The copy is dropped without a report, and since
// both requests ask for the same edit buffer, the answer to the first one serves the save.
TEST_F(PerformanceCommandsTest, ASecondCapturingCommandReplacesTheFirst)
{
    Connect();
    commands->CopyPart(2);
    ASSERT_TRUE(commands->SaveToFile(folder.PathOf("later.prf")));
    EXPECT_EQ(commands->Pending(), PendingOperation::SaveToFile);
    Pump();
    // Both requests went out; the first answer already finishes the save, the second finds
    // nothing pending.
    EXPECT_EQ(wire.Lines(), (Lines{kRequest, kRequest}));
    EXPECT_EQ(host.finished, (Lines{"6 0 "}));
    EXPECT_FALSE(commands->HasClip(ClipBlock::Part));
    EXPECT_EQ(FileBytes(folder.PathOf("later.prf")), ReceiveEditBufferLikeTheCommandLine());
    EXPECT_FALSE(timers.AnyRunning());
}

// ---- Damaged answers
// -----------------------------------------------------------------------------

struct DamageCase
{
    const char *name;
    PendingOperation operation;
    SimFaults faults;
    const char *text;
};

class DamageTest : public PerformanceCommandsTest, public testing::WithParamInterface<DamageCase>
{};

// The dump arrives up to its footer, but one block fails the check. The operation must end at once
// with outcome 2 and must leave user memory, the file and the clip as they were.
TEST_P(DamageTest, ADamagedAnswerIsNeitherStoredSavedNorCopied)
{
    const DamageCase &c = GetParam();
    Connect();
    const std::string path = folder.PathOf("kept.prf");
    ScratchFolder::Write(path, "old");
    const Bytes user5 = ModelBlock(kUser5, 0x310100);
    // Part 2 is made different from user memory, so the later comparison would notice even a
    // partial store.
    SetModelBlock(kEditBuffer, 0x310100, Changed(ModelBlock(kEditBuffer, 0x310100)));
    SetFaults(c.faults);

    switch (c.operation) {
    case PendingOperation::Store:
        commands->Store(Patch(4, Bank(63, 64)), "Pf:My Sound");
        break;
    case PendingOperation::SaveToFile:
        ASSERT_TRUE(commands->SaveToFile(path));
        break;
    default:
        commands->CopyPart(1);
        break;
    }
    Pump();
    // The request alone may appear: no block, no flash message and no progress line, so the dump
    // is checked before the store begins.
    EXPECT_EQ(wire.Lines(), (Lines{kRequest}));
    EXPECT_EQ(host.finished,
              (Lines{std::to_string(static_cast<int>(c.operation)) + " 2 " + c.text}));
    EXPECT_EQ(commands->Pending(), PendingOperation::None);
    EXPECT_FALSE(commands->HasClip(ClipBlock::Part));
    EXPECT_FALSE(host.progress.IsVisible());
    EXPECT_EQ(ModelBlock(kUser5, 0x310100), user5);
    EXPECT_EQ(ScratchFolder::Read(path), "old");
}

// Bad blocks are placed near the start and further back, so a check of just the first blocks isn't
// enough. For the copy it is part 2 itself, the block that CopyPart(1) takes.
const DamageCase kDamageCases[] = {
    {"StoreWithABadChecksum", PendingOperation::Store, Damage(0x310100, -1),
     "The performance arrived damaged or incomplete; nothing was stored."},
    {"StoreWithAShortBlock", PendingOperation::Store, Damage(-1, 0x300000),
     "The performance arrived damaged or incomplete; nothing was stored."},
    {"SaveWithABadChecksum", PendingOperation::SaveToFile, Damage(0x344400, -1),
     "The performance arrived damaged or incomplete; nothing was saved."},
    {"SaveWithAShortBlock", PendingOperation::SaveToFile, Damage(-1, 0x344400),
     "The performance arrived damaged or incomplete; nothing was saved."},
    {"CopyWithABadChecksum", PendingOperation::CopyPart, Damage(0x310100, -1),
     "The performance arrived damaged or incomplete; nothing was copied."},
};
INSTANTIATE_TEST_SUITE_P(Cases, DamageTest, testing::ValuesIn(kDamageCases), CaseName());

struct EarlyFooterCase
{
    const char *name;
    PendingOperation operation;
};

class EarlyFooterTest : public PerformanceCommandsTest,
                        public testing::WithParamInterface<EarlyFooterCase>
{};

// Covers a dump whose messages are each intact while most of them are missing. The footer ends the
// operation, so completeness has to be checked separately from the checksums.
TEST_P(EarlyFooterTest, AFooterBeforeTheNeededBlocksFinishesNothing)
{
    Connect();
    // Gives the swap something to exchange, and gives all cases a clip whose address is checked at
    // the end.
    commands->CopyPart(0);
    Pump();
    host.finished.clear();
    ScratchFolder::Write(folder.PathOf("kept.prf"), "old");
    // Keeps the real answer away, so the three messages put in by hand below are the whole dump.
    SetFaults(Silent());
    wire.Clear();
    switch (GetParam().operation) {
    case PendingOperation::Store:
        commands->Store(Patch(4, Bank(63, 64)), "Pf:My Sound");
        break;
    case PendingOperation::SaveToFile:
        ASSERT_TRUE(commands->SaveToFile(folder.PathOf("kept.prf")));
        break;
    default:
        commands->SwapPart(3);
        break;
    }
    Pump();
    // Header, the common block and the footer: the rest never came.
    device->OnInputSysex(ParseHexText(device->BuildBulkBlock(0x0E4F00, "")));
    // The block gets its correct count and checksum from BuildBulkBlock, so that damage can't be
    // the reason for the refusal.
    device->OnInputSysex(
        ParseHexText(device->BuildBulkBlock(0x300000, HexText(ModelBlock(kEditBuffer, 0x300000)))));
    device->OnInputSysex(ParseHexText(device->BuildBulkBlock(0x0F4F00, "")));
    Pump();
    EXPECT_EQ(wire.Lines(), (Lines{kRequest}));
    ASSERT_EQ(host.finished.size(), 1u);
    // Compares operation and outcome only, four characters such as "7 2 ", which works as long as
    // the operation numbers have one digit.
    EXPECT_EQ(host.finished[0].substr(0, 4),
              std::to_string(static_cast<int>(GetParam().operation)) + " 2 ");
    EXPECT_EQ(ScratchFolder::Read(folder.PathOf("kept.prf")), "old");
    // A swap that went through would have moved the clip to 0x310300, the address of part 4. It
    // must still be that of part 1.
    EXPECT_EQ(commands->GetClip(ClipBlock::Part)->Address(), 0x310000);
}

const EarlyFooterCase kEarlyFooterCases[] = {
    {"Store", PendingOperation::Store},
    {"Save", PendingOperation::SaveToFile},
    {"Swap", PendingOperation::SwapPart},
};
INSTANTIATE_TEST_SUITE_P(Cases, EarlyFooterTest, testing::ValuesIn(kEarlyFooterCases), CaseName());

// ---- Initialise and the voice copy's backup
// ------------------------------------------------------

TEST_F(PerformanceCommandsTest, InitializeSendsTheNeutralPerformanceThenAsksForTheResult)
{
    Connect();
    // Puts the edit buffer in a changed state before it is initialised.
    SetModelBlock(kEditBuffer, 0x300000, Changed(ModelBlock(kEditBuffer, 0x300000)));
    ASSERT_TRUE(commands->Initialize());
    Pump();
    const Lines lines = wire.Lines();
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines.front(), kHeader);
    // Counted from the end: footer, pause, request. The size check before this ensures that these
    // positions exist.
    EXPECT_EQ(lines[lines.size() - 3], kFooter);
    EXPECT_EQ(lines[lines.size() - 2], Wait(kInterval));
    EXPECT_EQ(lines.back(), kRequest);
    EXPECT_EQ(host.watchdogStops, 1);
    std::vector<std::string> unhandled;
    // The simulator notes messages it can't handle. An empty list shows that it understood the
    // whole neutral performance.
    sim->Access([&](CVirtualMotifES &model) {
        for (const SimUnhandled &entry : model.GetUnhandled()) {
            unhandled.push_back(entry.reason);
        }
    });
    // The text after << is evaluated only when the check fails, and then the list has an entry, so
    // front() is valid there.
    EXPECT_TRUE(unhandled.empty()) << unhandled.front();
}

TEST_F(PerformanceCommandsTest, TheVoiceCopyBackupIsTheWholePerformanceAsSysexText)
{
    Connect();
    ASSERT_TRUE(commands->CaptureVoiceBackup());
    Pump();
    // The buffer doesn't change between the two receives, so a second dump taken another way must
    // hold the same bytes as the backup.
    const Bytes dump = ReceiveEditBufferLikeTheCommandLine();
    CBuffer whole;
    whole.SetData(dump);
    MidiBufferVector messages;
    messages.Split(whole, *device);
    std::string expected;
    for (const auto &message : messages) {
        // Each message ends with a line break, the last one too. The same text is later split and
        // sent back, so its form matters beyond display.
        expected += message->GetHexText() + "\r\n";
    }
    EXPECT_EQ(host.backup, expected);
}

// ---- Copy Voice to Performance
// -------------------------------------------------------------------

/// The wire in words, one entry per message and waits left out: "request 4F00", "mode 0",
/// "controller 0 63", "program 5", "block 31 00 00"; a run of parameter changes is one "changes".
Lines Summary(const Lines &wire)
{
    Lines words;
    for (const std::string &line : wire) {
        // Starting the search at position 0 makes this a test for the beginning of the line.
        // Pauses and progress lines fall out here.
        if (line.rfind("send ", 0) != 0) {
            continue;
        }
        const Bytes bytes = ParseHexText(line.substr(5));
        std::string word = "other";
        // Masking with F0 removes the channel from the status byte, so the summary is the same for
        // every channel.
        if (bytes.size() >= 2 && (bytes[0] & 0xF0) == 0xB0) {
            word = "controller " + std::to_string(bytes[1]) + " " + std::to_string(bytes[2]);
        } else if (bytes.size() == 2 && (bytes[0] & 0xF0) == 0xC0) {
            word = "program " + std::to_string(bytes[1]);
        } else if (bytes.size() >= 9 && bytes[0] == 0xF0 && (bytes[2] & 0xF0) == 0x20) {
            // A high nibble of 2 in the third byte marks a bulk request. Bytes 6 and 7 are the
            // location: F0 43 20 7F 00 0E 4F 00 F7 gives "request 4F00".
            word = "request " + HexText(Bytes{bytes[6]}) + HexText(Bytes{bytes[7]});
        } else if (bytes.size() >= 10 && bytes[0] == 0xF0 && (bytes[2] & 0xF0) == 0x10) {
            // Mode switches are parameter changes too, told apart by address 0A 00 01. They keep
            // their value in the summary because their place in the sequence matters.
            const bool mode = bytes[5] == 0x0A && bytes[6] == 0x00 && bytes[7] == 0x01;
            word = mode ? "mode " + std::to_string(bytes[8]) : "changes";
        } else if (bytes.size() >= 12 && bytes[0] == 0xF0 && (bytes[2] & 0xF0) == 0x00) {
            // Bytes 5 and 6 are the count in a bulk block, so the address starts at 7, two places
            // later than in the other messages.
            word = "block " + HexText(Bytes{bytes[7], bytes[8], bytes[9]});
        }
        // Adds nothing when the previous word was already "changes", so the tests don't depend on
        // how many parameters a voice copy sets.
        if (word != "changes" || words.empty() || words.back() != "changes") {
            words.push_back(word);
        }
    }
    return words;
}

/// The backup as it goes back: Performance mode, the whole performance, the request that shows it.
Lines RestoreWords()
{
    Lines words{"mode 1", "block 0E 4F 00"};
    for (const std::uint32_t address : WholePerformanceBlocks()) {
        // Header and footer are written out by hand with location 4F 00, so the list's own 0E and
        // 0F entries are skipped here to avoid having them twice.
        if ((address >> 16) != 0x0E && (address >> 16) != 0x0F) {
            // Splits the address into three bytes; the casts keep the lowest eight bits, so
            // 0x310200 becomes "31 02 00".
            words.push_back("block " + HexText(Bytes{static_cast<std::uint8_t>(address >> 16),
                                                     static_cast<std::uint8_t>(address >> 8),
                                                     static_cast<std::uint8_t>(address)}));
        }
    }
    // The words end with the footer. The request that follows in some cases is passed to
    // AroundRestore by the caller, because closing the window sends none.
    words.push_back("block 0F 4F 00");
    return words;
}

/// before, the restore and after.
Lines AroundRestore(Lines before, const Lines &after)
{
    for (const std::string &word : RestoreWords()) {
        before.push_back(word);
    }
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

class VoiceCopyCommandTest : public PerformanceCommandsTest
{
  protected:
    static constexpr std::uint32_t kVoiceBuffer = 0x0F00;
    static constexpr int kUser1 = 8; // bank LSB of USER1 (MSB 63)

    /// The backup is taken and the instrument is in Voice mode with USER1 voice program+1
    /// selected, as the dialog leaves it; meanwhile the instrument's performance edit buffer lost
    /// its part 1 and common blocks (the backup must bring them back).
    void EnterVoiceModeWithVoice(int program)
    {
        Connect();
        before.clear();
        // The state to be restored is read before anything changes. All later comparisons use this
        // copy.
        for (const std::uint32_t block : kBlocks) {
            before[block] = ModelBlock(kEditBuffer, block);
        }
        // The backup must be taken while the instrument is still in Performance mode and its edit
        // buffer is intact; EnterVoiceMode comes after it.
        ASSERT_TRUE(commands->CaptureVoiceBackup());
        Pump();
        ASSERT_FALSE(commands->VoiceBackup().empty());
        commands->EnterVoiceMode();
        device->SelectProgram(program, MidiWord(63, kUser1), 0);
        Pump();
        sim->Access([&](CVirtualMotifES &model) {
            EXPECT_EQ(model.GetMode(), SimMode::Voice);
            // The model is put in Performance mode just for the two writes to the performance edit
            // buffer and then set back, since the commands expect to find it in Voice mode. None
            // of this goes over the wire.
            model.SetMode(SimMode::Performance);
            model.WriteBlock(kEditBuffer, 0x310000, Changed(before[0x310000]));
            model.WriteBlock(kEditBuffer, 0x300000, Changed(before[0x300000]));
            model.SetMode(SimMode::Voice);
        });
    }

    // Reads from the voice edit buffer, the source the copied values are compared with.
    Bytes Voice(std::uint32_t block) { return ModelBlock(kVoiceBuffer, block); }

    SimMode Mode()
    {
        SimMode mode = SimMode::Voice;
        sim->Access([&](CVirtualMotifES &model) { mode = model.GetMode(); });
        return mode;
    }

    // The blocks compared after a restore: the common block, the effect blocks and the four parts.
    // Parts 1 and the common block are the ones spoiled on purpose.
    static constexpr std::uint32_t kBlocks[] = {0x300000, 0x300100, 0x300200, 0x300300, 0x300400,
                                                0x310000, 0x310100, 0x310200, 0x310300};
    std::map<std::uint32_t, Bytes> before;
};

TEST_F(VoiceCopyCommandTest, CancelSendsTheBackupBackInPerformanceMode)
{
    EnterVoiceModeWithVoice(4);
    commands->CancelVoiceCopy();
    Pump();
    // The log starts with the steps of EnterVoiceModeWithVoice: backup request, Voice mode, bank
    // select through controllers 0 and 32, and the program. The restore follows, and at the end
    // the request that shows it.
    EXPECT_EQ(Summary(wire.Lines()), AroundRestore({"request 4F00", "mode 0", "controller 0 63",
                                                    "controller 32 8", "program 4"},
                                                   {"request 4F00"}));
    EXPECT_EQ(Mode(), SimMode::Performance);
    for (const std::uint32_t block : kBlocks) {
        EXPECT_EQ(ModelBlock(kEditBuffer, block), before[block]) << std::hex << block;
    }
    EXPECT_EQ(host.finished, (Lines{"9 5 "})); // cancelled: nothing to say
    EXPECT_FALSE(commands->InVoiceMode());
    // A second Cancel (or OK) outside Voice mode sends nothing.
    wire.Clear();
    // The first Cancel has ended Voice mode, so neither call has anything to restore or copy.
    // Without this, the backup would be sent again over later edits.
    commands->CancelVoiceCopy();
    commands->StartVoiceCopy(VoiceCopyOptions{});
    Pump();
    EXPECT_TRUE(wire.Lines().empty());
}

TEST_F(VoiceCopyCommandTest, ClosingTheWindowInVoiceModeSendsTheBackupBack)
{
    EnterVoiceModeWithVoice(3);
    // Closing must not leave the instrument in Voice mode with a damaged performance. No request
    // follows the restore here, and unlike a Cancel in the dialog this is a way out with nothing
    // left to show.
    commands->CancelPending();
    Pump();
    EXPECT_EQ(Summary(wire.Lines()), AroundRestore({"request 4F00", "mode 0", "controller 0 63",
                                                    "controller 32 8", "program 3"},
                                                   {}));
    EXPECT_EQ(Mode(), SimMode::Performance);
    for (const std::uint32_t block : kBlocks) {
        EXPECT_EQ(ModelBlock(kEditBuffer, block), before[block]) << std::hex << block;
    }
    EXPECT_FALSE(commands->InVoiceMode());
}

struct VoiceOptionsCase
{
    const char *name;
    VoiceCopyOptions options;
};

VoiceCopyOptions Options(int part, bool voice, bool name, bool effects, bool arpeggios, bool insert)
{
    // Program and bank are left at their defaults; the test fills them in to match the voice it
    // selects.
    VoiceCopyOptions options;
    options.zeroBasedPart = part;
    options.importVoice = voice;
    options.importVoiceName = name;
    options.importSystemEffects = effects;
    options.importArpeggios = arpeggios;
    options.importInsertEffectsToAd = insert;
    return options;
}

class VoiceOptionsTest : public VoiceCopyCommandTest,
                         public testing::WithParamInterface<VoiceOptionsCase>
{};

TEST_P(VoiceOptionsTest, TheChosenPartTakesTheVoiceAndTheRestOfThePerformanceComesBack)
{
    VoiceCopyOptions options = GetParam().options;
    options.program = 6;
    options.bank = MidiWord(63, kUser1);
    EnterVoiceModeWithVoice(options.program);
    // Removes the backup and voice selection from the log, so that it starts with the copy itself.
    wire.Clear();
    commands->StartVoiceCopy(options);
    Pump();

    // The order is essential: the voice is read while the instrument is in Voice mode, the whole
    // performance goes back next, and the changes come last. Sent before the restore, they would
    // be overwritten by it.
    EXPECT_EQ(Summary(wire.Lines()), AroundRestore({"request 0F00"}, {"changes", "request 4F00"}));
    const Lines log = wire.Lines();
    EXPECT_EQ(log.front(), "progress Voice Copier / Copying voice...");
    EXPECT_EQ(log.back(), "progress hidden");
    EXPECT_EQ(host.finished, (Lines{"9 0 "}));
    EXPECT_EQ(Mode(), SimMode::Performance);

    // The destination part plays the voice; every other part is as it was.
    const std::uint32_t destination = 0x310000 + 0x100 * options.zeroBasedPart;
    const Bytes common = Voice(0x407000);
    for (const std::uint32_t part : {0x310000u, 0x310100u, 0x310200u, 0x310300u}) {
        const Bytes now = ModelBlock(kEditBuffer, part);
        // Without importVoice even the chosen part must be as it was, so it is then compared like
        // the others.
        if (part == destination && options.importVoice) {
            // The first three bytes of a part are bank MSB, bank LSB and program, so the part
            // points at the voice the user chose.
            EXPECT_EQ(Bytes(now.begin(), now.begin() + 3), (Bytes{63, kUser1, 6}));
            EXPECT_EQ(now[0x04], Voice(0x400000)[3]); // Mono/Poly
            EXPECT_EQ(now[0x0D], 127);                // Volume
            EXPECT_EQ(now[0x0E], common[53]);         // Pan
            EXPECT_EQ(now[0x17], common[71]);         // Cutoff
        } else {
            EXPECT_EQ(now, before[part]) << std::hex << part;
        }
    }
    const Bytes name = ModelBlock(kEditBuffer, 0x300000);
    // Name and category come from one source, either the voice or the old performance, so one
    // reference serves both checks.
    const Bytes &wanted = options.importVoiceName ? common : before[0x300000];
    EXPECT_EQ(Bytes(name.begin(), name.begin() + 10), Bytes(wanted.begin(), wanted.begin() + 10));
    EXPECT_EQ(name[0x0C], wanted[0x0C]); // category
    // Reverb and chorus come byte for byte from the voice, or stay.
    EXPECT_EQ(ModelBlock(kEditBuffer, 0x300100),
              options.importSystemEffects ? Voice(0x400100) : before[0x300100]);
    EXPECT_EQ(ModelBlock(kEditBuffer, 0x300300),
              options.importInsertEffectsToAd ? Voice(0x400300) : before[0x300300]);
    // The insertion switches: the destination part, and the A/D input with the insert effects.
    const std::uint32_t switches =
        (1u << options.zeroBasedPart) | (options.importInsertEffectsToAd ? 1u << 19 : 0u);
    // The switches are spread over four bytes of seven bits, highest first. Part 3 with the A/D
    // input gives bit 2 and bit 19, 0x80004, stored as 00 20 00 04. The part's bit is expected
    // even when importVoice is off.
    const Bytes bits = ModelBlock(kEditBuffer, 0x300000);
    EXPECT_EQ((bits[0x60] << 21) | (bits[0x61] << 14) | (bits[0x62] << 7) | bits[0x63],
              static_cast<int>(switches));
}

// The first case turns everything on, the second only the voice. The third leaves the part alone
// and takes name and effects, which shows that the options work independently.
const VoiceOptionsCase kVoiceOptionsCases[] = {
    {"EverythingToPart3", Options(2, true, true, true, true, true)},
    {"OnlyTheVoiceToPart1", Options(0, true, false, false, false, false)},
    {"NameAndEffectsWithoutThePart", Options(3, false, true, true, false, false)},
};
INSTANTIATE_TEST_SUITE_P(Cases, VoiceOptionsTest, testing::ValuesIn(kVoiceOptionsCases),
                         CaseName());

struct VoiceFailureCase
{
    const char *name;
    SimFaults faults;      ///< while the voice is asked for
    bool timeLimitPasses;  ///< the answer time limit runs out
    bool cancelInProgress; ///< Cancel in the progress window
    const char *outcome;   ///< operation, outcome and text the host hears
};

class VoiceFailureTest : public VoiceCopyCommandTest,
                         public testing::WithParamInterface<VoiceFailureCase>
{};

TEST_P(VoiceFailureTest, TheBackupGoesBackAndTheHostHearsWhy)
{
    const VoiceFailureCase &c = GetParam();
    EnterVoiceModeWithVoice(2);
    // Set only now, because the backup and the change to Voice mode need an instrument that
    // answers properly.
    SetFaults(c.faults);
    wire.Clear();
    VoiceCopyOptions options;
    options.program = 2;
    options.bank = MidiWord(63, kUser1);
    commands->StartVoiceCopy(options);
    Pump();
    // With a silent instrument the restore starts only at the time limit or the Cancel below, so
    // it has to listen again before then. The damaged cases have already failed during the Pump
    // above.
    SetFaults(SimFaults{}); // the instrument takes the restore again
    if (c.timeLimitPasses) {
        ASSERT_TRUE(timers.Fire(*commands, CPerformanceCommands::kAnswerTimerId));
    }
    if (c.cancelInProgress) {
        ASSERT_NE(host.progress.cancel, nullptr);
        // Calls what the Cancel button would call, through the object that was passed to Show.
        host.progress.cancel->Cancel();
    }
    Pump();

    // No voice changes.
    EXPECT_EQ(Summary(wire.Lines()), AroundRestore({"request 0F00"}, {"request 4F00"}));
    EXPECT_EQ(wire.Lines().back(), "progress hidden");
    EXPECT_EQ(host.finished, (Lines{c.outcome}));
    EXPECT_EQ(Mode(), SimMode::Performance);
    for (const std::uint32_t block : kBlocks) {
        EXPECT_EQ(ModelBlock(kEditBuffer, block), before[block]) << std::hex << block;
    }
    // Neither the answer limit nor a pending voice request may remain, or a later dump or timer
    // could start a second restore.
    EXPECT_FALSE(timers.AnyRunning());
    EXPECT_EQ(commands->PendingVoice(), PendingOperation::None);
}

// The damage hits a voice block, reverb at 0x400100 or common at 0x407000, so the performance
// backup itself is intact. Cancelling gives outcome 5 with no text, as there is nothing to
// explain.
const VoiceFailureCase kVoiceFailureCases[] = {
    {"SilentInstrument", Silent(), true, false,
     "9 1 The instrument sent no voice; the voice was not copied and the performance was sent "
     "back."},
    {"TruncatedReverbBlock", Damage(-1, 0x400100), false, false,
     "9 2 The voice arrived damaged or incomplete; it was not copied and the performance was "
     "sent back."},
    {"CorruptCommonBlock", Damage(0x407000, -1), false, false,
     "9 2 The voice arrived damaged or incomplete; it was not copied and the performance was "
     "sent back."},
    {"CancelWhileWaiting", Silent(), false, true, "9 5 "},
};
INSTANTIATE_TEST_SUITE_P(Cases, VoiceFailureTest, testing::ValuesIn(kVoiceFailureCases),
                         CaseName());

// ---- Texts
// -----------------------------------------------------------------------------------------

struct TextCase
{
    const char *name;
    const char *input;
    const char *output;
};

class FileNameTest : public testing::TestWithParam<TextCase>
{};

TEST_P(FileNameTest, ProposesANameFromTheTitle)
{
    EXPECT_EQ(CPerformanceCommands::ProposedFileName(GetParam().input), GetParam().output);
}

// A colon becomes a blank, while slash and backslash are removed: "Pf:A/B\C" gives "Pf ABC".
// Trimming comes after the replacement, so a lone ":" turns into a blank and then into an empty
// name.
const TextCase kFileNameCases[] = {
    {"CategoryAndName", "Pf:My Sound", "Pf My Sound"},
    {"SlashAndBackslashDropped", "Pf:A/B\\C", "Pf ABC"},
    {"BlanksTrimmed", "  Pf:Pad   ", "Pf Pad"},
    {"NameEndsInBlanks", "Pf:Init     ", "Pf Init"},
    {"Empty", "", ""},
    {"OnlyAColon", ":", ""},
};
INSTANTIATE_TEST_SUITE_P(Cases, FileNameTest, testing::ValuesIn(kFileNameCases), CaseName());

class SysexClipTest : public testing::TestWithParam<TextCase>
{};

TEST_P(SysexClipTest, TakesTheMessageFromTheStatusText)
{
    EXPECT_EQ(CPerformanceCommands::SysexMessageClipText(GetParam().input), GetParam().output);
}

// With a colon, the text after it is taken without the leading blank; without one, the whole text
// is the message. A colon at the end leaves nothing, and the result is empty.
const TextCase kSysexClipCases[] = {
    {"WithoutAColon", "F0 43 10 7F 00 30 00 19 40 F7", "F0 43 10 7F 00 30 00 19 40 F7"},
    {"WithAColon", "Sent: F0 43 10 7F 00 30 00 19 40 F7", "F0 43 10 7F 00 30 00 19 40 F7"},
    {"Empty", "", ""},
    {"ColonAtTheEnd", "Sent:", ""},
};
INSTANTIATE_TEST_SUITE_P(Cases, SysexClipTest, testing::ValuesIn(kSysexClipCases), CaseName());

} // namespace

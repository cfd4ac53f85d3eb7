// The undo history of the edit buffer against the virtual instrument: every kind of step taken
// back and done again leaves the instrument's whole edit buffer byte for byte as it was, steps
// merge and are named, the history forgets on a new performance and keeps a bounded depth.

#include "../e2e/ParameterChange.h"
#include "CaseName.h"
#include "EndToEndSupport.h"
#include "ScratchFolder.h"
#include "binding/CCompareAB.h"
#include "device/CEditHistory.h"
#include "device/CPerformanceCommands.h"
#include "midi/HexText.h"
#include "sim/CVirtualMotifES.h"
#include "templates/IniFile.h"
#include "templates/XmlDocument.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Dump = std::map<std::uint32_t, Bytes>;

constexpr std::uint32_t kEditBuffer = CMotifES::kPerformanceEditBuffer;
constexpr std::uint32_t kCommon = 0x300000;
constexpr std::uint32_t kReverb = 0x300100;
constexpr std::uint32_t kPart1 = 0x310000;
constexpr std::uint32_t kPart2 = 0x310100;
constexpr std::uint32_t kPart3 = 0x310200;

class CHistoryHost final : public IPerformanceCommandsHost
{
  public:
    IProgressWindow &GetProgressWindow() override { return progress; }
    void OnCommandFinished(PendingOperation, CommandOutcome, const std::string &) override {}
    void OnClipFilled(ClipBlock) override {}
    void StopWatchdog() override {}

    CQuietProgress progress;
};

/// The main window's part: the history hears a message before the commands do.
class CHistoryWindow final : public IMidiAppWnd
{
  public:
    void OnReceive(const CMidiBuffer &buffer) override
    {
        history->OnReceive(buffer);
        commands->OnReceive(buffer);
    }
    void SetStatusText(const std::string &, int) override {}

    CEditHistory *history = nullptr;
    CPerformanceCommands *commands = nullptr;
};

class EditHistoryTest : public EndToEndFixture
{
  public:
    // The table rows below reach these.
    using EndToEndFixture::ModelBlock;
    using EndToEndFixture::Pump;
    using EndToEndFixture::sim;

    void SetUp() override
    {
        Connect();
        history = std::make_unique<CEditHistory>(*device);
        commands = std::make_unique<CPerformanceCommands>(*device, timers, host);
        commands->SetBulkObserver(history.get());
        device->SetSendObserver(
            [this](std::span<const std::uint8_t> message) { history->OnSent(message); });
        historyWindow.history = history.get();
        historyWindow.commands = commands.get();
        device->SetAppWnd(&historyWindow);
    }

    void TearDown() override
    {
        device->SetSendObserver({});
        EndToEndFixture::TearDown();
    }

    /// The whole edit buffer of the instrument, every block of its dump.
    Dump ModelDump()
    {
        Dump dump;
        const auto &blocks = WholePerformanceBlocks();
        for (auto it = blocks.begin() + 1; it + 1 != blocks.end(); ++it) {
            dump[*it] = ModelBlock(kEditBuffer, *it);
        }
        return dump;
    }

    /// Changes a block in the instrument behind the editor's back (every data byte + step).
    void ChangeModelBlock(std::uint32_t address, int step = 1)
    {
        Bytes data = ModelBlock(kEditBuffer, address);
        for (std::uint8_t &byte : data) {
            byte = static_cast<std::uint8_t>((byte + step) & 0x7F);
        }
        bool written = false;
        sim->Host().Access([&](CVirtualMotifES &model) {
            written = model.WriteBlock(kEditBuffer, address, data);
        });
        ASSERT_TRUE(written);
    }

    /// The editor receives the performance (as Receive from Synth does).
    void ReceivePerformance()
    {
        history->Clear();
        ASSERT_GT(device->SendHex(device->BuildBulkRequest(kEditBuffer)), 0);
        Pump();
        ASSERT_TRUE(history->HasWholePerformance());
    }

    /// A parameter change as a control sends it: F0 43 10 7F 00 ah am al dd F7.
    void Edit(std::uint32_t address, std::uint8_t value)
    {
        ASSERT_GT(device->SendBytes(ParameterChange(static_cast<int>(address), value)), 0);
        Pump();
    }

    ScratchFolder folder{"caldera-history-"};
    CHandTimers timers;
    CHistoryHost host;
    CHistoryWindow historyWindow;
    std::unique_ptr<CEditHistory> history;
    std::unique_ptr<CPerformanceCommands> commands;
};

// ---- Every kind of step ------------------------------------------------------------------------

struct StepCase
{
    std::string name;
    /// Brings the instrument and editor to where the step makes a difference.
    std::function<void(EditHistoryTest &)> prepare;
    std::function<void(EditHistoryTest &)> act;
    std::string stepName;
};

class EditHistorySteps : public EditHistoryTest, public testing::WithParamInterface<StepCase>
{};

const StepCase kSteps[] = {
    {"SingleEdit", [](EditHistoryTest &) {},
     [](EditHistoryTest &s) { s.Edit(kPart2 + 0x0D, 0x21); }, "Change 31 01 0D"},
    {"PastePart",
     [](EditHistoryTest &s) {
         s.commands->CopyPart(0);
         s.Pump();
         s.ChangeModelBlock(kPart2);
         s.ReceivePerformance();
     },
     [](EditHistoryTest &s) {
         s.commands->PastePart(1);
         s.Pump();
     },
     "Paste Part 2"},
    {"PasteReverb",
     [](EditHistoryTest &s) {
         s.commands->CopyBlock(ClipBlock::Reverb);
         s.Pump();
         s.ChangeModelBlock(kReverb);
         s.ReceivePerformance();
     },
     [](EditHistoryTest &s) {
         s.commands->PasteBlock(ClipBlock::Reverb);
         s.Pump();
     },
     "Paste Reverb"},
    {"SwapPart",
     [](EditHistoryTest &s) {
         s.ChangeModelBlock(kPart1);
         s.ReceivePerformance();
         s.commands->CopyPart(0);
         s.Pump();
     },
     [](EditHistoryTest &s) {
         s.commands->SwapPart(2);
         s.Pump();
     },
     "Swap Part 3"},
    {"InitializePerformance",
     [](EditHistoryTest &s) {
         s.ChangeModelBlock(kCommon);
         s.ChangeModelBlock(kPart3, 3);
         s.ReceivePerformance();
     },
     [](EditHistoryTest &s) {
         ASSERT_TRUE(s.commands->Initialize());
         s.Pump();
     },
     "Initialize Performance"},
    {"LoadFromFile",
     [](EditHistoryTest &s) {
         // A file of the performance with other parts 1 and 3, then the instrument back.
         const Dump original = s.ModelDump();
         s.ChangeModelBlock(kPart1);
         s.ChangeModelBlock(kPart3, 5);
         ASSERT_TRUE(s.commands->SaveToFile(s.folder.PathOf("other.syx")));
         s.Pump();
         for (const std::uint32_t block : {kPart1, kPart3}) {
             s.sim->Host().Access([&](CVirtualMotifES &model) {
                 model.WriteBlock(kEditBuffer, block, original.at(block));
             });
         }
         s.ReceivePerformance();
     },
     [](EditHistoryTest &s) {
         ASSERT_GT(s.commands->LoadFromFile(s.folder.PathOf("other.syx")), 0);
         s.Pump();
     },
     "Load from File"},
    {"CopyVoice", [](EditHistoryTest &) {},
     [](EditHistoryTest &s) {
         ASSERT_TRUE(s.commands->CaptureVoiceBackup());
         s.Pump();
         s.commands->EnterVoiceMode();
         s.Pump();
         VoiceCopyOptions options;
         options.zeroBasedPart = 1;
         s.commands->StartVoiceCopy(options);
         s.Pump();
     },
     "Copy Voice to Part 2"},
};

TEST_P(EditHistorySteps, UndoAndRedoGiveBackTheWholeEditBufferByteForByte)
{
    const StepCase &step = GetParam();
    ReceivePerformance();
    step.prepare(*this);
    ASSERT_FALSE(history->CanUndo());
    const Dump before = ModelDump();

    step.act(*this);
    const Dump after = ModelDump();
    ASSERT_NE(after, before) << "the step changed nothing";
    ASSERT_EQ(history->UndoCount(), 1u);
    EXPECT_EQ(history->UndoName(), step.stepName);

    ASSERT_TRUE(history->Undo());
    Pump();
    EXPECT_EQ(ModelDump(), before);
    EXPECT_FALSE(history->CanUndo());
    EXPECT_EQ(history->RedoName(), step.stepName);

    ASSERT_TRUE(history->Redo());
    Pump();
    EXPECT_EQ(ModelDump(), after);
    EXPECT_EQ(history->UndoName(), step.stepName);
    EXPECT_FALSE(history->CanRedo());

    // Twice round gives the same bytes again: the step keeps both sides.
    ASSERT_TRUE(history->Undo());
    Pump();
    EXPECT_EQ(ModelDump(), before);
    ASSERT_TRUE(history->Redo());
    Pump();
    EXPECT_EQ(ModelDump(), after);
    EXPECT_TRUE(ModelUnhandled().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditHistorySteps, testing::ValuesIn(kSteps), CaseName());

// ---- Several steps -----------------------------------------------------------------------------

TEST_F(EditHistoryTest, EditsAndBulkChangesUndoneInTurnReachTheStartAgain)
{
    ReceivePerformance();
    commands->CopyPart(0);
    Pump();
    const Dump start = ModelDump();

    Edit(kPart2 + 0x0D, 0x10); // volume of part 2
    Edit(kPart2 + 0x0D, 0x11); // the same control again: one step
    commands->PastePart(1);    // overwrites that volume too
    Pump();
    Edit(kCommon + 0x20, 0x05);
    ASSERT_TRUE(commands->Initialize());
    Pump();
    EXPECT_EQ(history->UndoCount(), 4u);

    while (history->Undo()) {
        Pump();
    }
    EXPECT_EQ(ModelDump(), start);
}

TEST_F(EditHistoryTest, ANewEditAfterUndoDropsWhatCouldBeRedone)
{
    ReceivePerformance();
    Edit(kPart1 + 0x0D, 0x10);
    Edit(kPart1 + 0x0E, 0x20);
    ASSERT_TRUE(history->Undo());
    Pump();
    ASSERT_TRUE(history->CanRedo());

    Edit(kPart1 + 0x0D, 0x30);
    EXPECT_FALSE(history->CanRedo());
    // The new edit is a step of its own, not merged into the one before the undo.
    EXPECT_EQ(history->UndoCount(), 2u);
}

TEST_F(EditHistoryTest, AValueSentAgainIsNoStep)
{
    ReceivePerformance();
    const std::uint8_t volume = ModelBlock(kEditBuffer, kPart1)[0x0D];
    Edit(kPart1 + 0x0D, volume);
    EXPECT_FALSE(history->CanUndo());
}

TEST_F(EditHistoryTest, NothingIsRecordedUntilTheWholePerformanceIsKnown)
{
    ReceivePerformance();
    Edit(kPart1 + 0x0D, 0x10);
    ASSERT_TRUE(history->CanUndo());

    history->Clear(); // another performance was chosen; its dump has not come yet
    EXPECT_FALSE(history->CanUndo());
    Edit(kPart1 + 0x0D, 0x11);
    EXPECT_FALSE(history->CanUndo());
    EXPECT_FALSE(history->HasWholePerformance());
    // Initialise starts before the performance is known, so it is no step either; the dump it
    // asks for afterwards makes the performance known, and edits are steps again.
    ASSERT_TRUE(commands->Initialize());
    Pump();
    EXPECT_FALSE(history->CanUndo());
    ASSERT_TRUE(history->HasWholePerformance());
    Edit(kPart1 + 0x0D, 0x12);
    EXPECT_EQ(history->UndoCount(), 1u);
}

TEST_F(EditHistoryTest, TheDepthIsBoundedAndTheOldestStepsGo)
{
    ReceivePerformance();
    const std::size_t extra = 5;
    const std::size_t edits = CEditHistory::kDefaultDepth + extra;
    ASSERT_GE(CEditHistory::kDefaultDepth, 100u);
    Dump afterOldest;
    for (std::size_t i = 0; i < edits; ++i) {
        // Two controls in turn, so no two edits merge.
        Edit(kPart1 + (i % 2 == 0 ? 0x0D : 0x0E), static_cast<std::uint8_t>(i & 0x7F));
        if (i + 1 == extra) {
            afterOldest = ModelDump();
        }
    }
    EXPECT_EQ(history->UndoCount(), CEditHistory::kDefaultDepth);
    while (history->Undo()) {
        Pump();
    }
    EXPECT_EQ(ModelDump(), afterOldest);
}

TEST_F(EditHistoryTest, ADumpOfAnotherLocationLeavesTheCopyOfTheEditBufferAlone)
{
    ReceivePerformance();
    const PerformanceBlocks copy = history->Blocks();
    // A user performance passing by (the bank reader) has the same block addresses.
    ASSERT_GT(device->SendHex(device->BuildBulkRequest(0x4005)), 0);
    Pump();
    EXPECT_EQ(history->Blocks(), copy);
}

// ---- A/B compare -------------------------------------------------------------------------------

TEST_F(EditHistoryTest, CompareSwitchesBetweenAAndTheEditsByteForByte)
{
    ReceivePerformance();
    CCompareAB compare(*device, *history);
    EXPECT_FALSE(compare.Toggle()) << "nothing to compare without A";
    ASSERT_TRUE(compare.RememberA());
    const Dump a = ModelDump();

    commands->CopyPart(0);
    Pump();
    commands->PastePart(2);
    Pump();
    Edit(kCommon + 0x20, 0x05);
    const Dump b = ModelDump();
    ASSERT_NE(a, b);
    const std::size_t steps = history->UndoCount();

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(compare.Toggle());
        Pump();
        EXPECT_TRUE(compare.IsShowingA());
        EXPECT_EQ(ModelDump(), a);
        // Listening to A is no edit: nothing to undo meanwhile, and nothing recorded.
        EXPECT_FALSE(history->CanUndo());
        ASSERT_TRUE(compare.Toggle());
        Pump();
        EXPECT_EQ(ModelDump(), b);
        EXPECT_EQ(history->UndoCount(), steps);
    }
    while (history->Undo()) {
        Pump();
    }
    EXPECT_EQ(ModelDump(), a);
}

TEST_F(EditHistoryTest, ARowTakenOverFromAEndsItsDifferenceAndCanBeUndone)
{
    // The editor's panels and value lists, as the program merges them.
    CIniFile store;
    ASSERT_TRUE(store.LoadFile(CALDERA_SOURCE_DIR "/resources/lists/values.ini"));
    CXmlDocument document;
    for (const char *name : {"effects.xml", "editor.xml"}) {
        std::ifstream file(std::string(CALDERA_SOURCE_DIR "/resources/templates/") + name,
                           std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        document.AddTemplate(text.str());
    }
    ReceivePerformance();
    CCompareAB compare(*device, *history);
    ASSERT_TRUE(compare.RememberA());
    const Dump a = ModelDump();
    Edit(kPart2 + 0x0D, 0x11); // part 2 volume
    Edit(kCommon + 0x00, 'X'); // first character of the name

    const auto listed = [&] {
        std::vector<std::string> lines;
        const PerformanceComparison comparison = compare.Differences(document, store);
        for (const DumpDifference &difference : comparison.differences) {
            lines.push_back(FormatDiffLine(difference));
        }
        return lines;
    };
    ASSERT_EQ(listed().size(), 2u) << testing::PrintToString(listed());
    EXPECT_EQ(listed()[0], "PerformanceSelection/Name: Init Perf -> Xnit Perf");

    PerformanceComparison comparison = compare.Differences(document, store);
    const DumpDifference volume = comparison.differences.at(1);
    ASSERT_NE(volume.a, nullptr);
    EXPECT_EQ(compare.TakeOver(*volume.a), 1);
    Pump();
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"PerformanceSelection/Name: Init Perf -> Xnit Perf"}));
    EXPECT_EQ(ModelBlock(kEditBuffer, kPart2), a.at(kPart2));

    ASSERT_TRUE(history->Undo()); // the take-over
    Pump();
    EXPECT_EQ(ModelBlock(kEditBuffer, kPart2)[0x0D], 0x11);
}

} // namespace

// The editor's performance commands over JACK against caldera-sim as a second process: Save to
// File, Load from File (taken back and done again by the undo history) and Store into a user
// performance, with the user memory read back.

#include "TestHelpers.h"
#include "device/CEditHistory.h"
#include "device/CMotifES.h"
#include "device/CPerformanceCommands.h"
#include "device/CPerformanceTransfer.h"
#include "device/IMidiAppWnd.h"
#include "device/IProgressWindow.h"
#include "device/MemorySettingsStore.h"
#include "device/PerformanceCapture.h"
#include "platform/CQtTimerService.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/CRtMidiService.h"
#include "templates/MemoryResources.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef CALDERA_SIM_PROGRAM

namespace {

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The window's part: hands every message to the commands and notes how they ended.
class CCommandsWindow final : public IMidiAppWnd,
                              public IPerformanceCommandsHost,
                              public IProgressWindow
{
  public:
    void OnReceive(const CMidiBuffer &buffer) override
    {
        if (history != nullptr) {
            history->OnReceive(buffer);
        }
        if (commands != nullptr) {
            commands->OnReceive(buffer);
        }
    }
    void SetStatusText(const std::string &, int) override {}
    IProgressWindow &GetProgressWindow() override { return *this; }
    void OnCommandFinished(PendingOperation, CommandOutcome result, const std::string &) override
    {
        outcome = result;
    }
    void OnClipFilled(ClipBlock) override {}
    void StopWatchdog() override {}

    void SetRange(int) override {}
    void Step() override {}
    void Show(const std::string &, const std::string &, ICancel &) override { visible = true; }
    void SetText(const std::string &) override {}
    void EnableCancel(bool) override {}
    bool IsVisible() const override { return visible; }
    void Hide() override
    {
        visible = false;
        ++hidden;
    }

    CPerformanceCommands *commands = nullptr; // not owned
    CEditHistory *history = nullptr;          // not owned
    std::optional<CommandOutcome> outcome;
    bool visible = false;
    int hidden = 0;
};

TEST(PerformanceCommandsJack, SaveLoadAndStoreAgainstCalderaSim)
{
    const std::string pid = std::to_string(getpid());
    const std::string name = "caldera-commands-" + pid;
    QProcess sim;
    sim.start(QStringLiteral(CALDERA_SIM_PROGRAM),
              {"--api", "jack", "--name", QString::fromStdString(name)});
    ASSERT_TRUE(sim.waitForStarted(30000));
    std::string output;
    QDeadlineTimer deadline(20000);
    while (output.find("ready") == std::string::npos && sim.state() == QProcess::Running &&
           !deadline.hasExpired()) {
        sim.waitForReadyRead(100);
        output += sim.readAllStandardOutput().toStdString();
    }
    if (output.find("ready") == std::string::npos) {
        sim.kill();
        sim.waitForFinished();
        const char *required = std::getenv("REQUIRE_JACK");
        if (required != nullptr && std::string(required) == "1") {
            FAIL() << "caldera-sim never got ready on JACK: "
                   << sim.readAllStandardError().toStdString();
        }
        GTEST_SKIP() << "no JACK server runs";
    }

    CRtMidiService service("caldera-editor-" + pid);
    CQtUiDispatcher dispatcher;
    CQtTimerService timers;
    CMemorySettingsStore settings;
    settings.WriteString("", "MidiOut", "JACK: " + name + " In:in");
    settings.WriteString("", "MidiIn", "JACK: " + name + " Out:out");
    settings.WriteInt("", "Delay", 2);
    CMemoryResources resources;
    CCommandsWindow window;
    {
        CMotifES device(service, dispatcher, settings, resources, "");
        device.SetAppWnd(&window);
        CPerformanceCommands commands(device, timers, window);
        window.commands = &commands;
        // As in the editor, a request left unanswered is asked again.
        device.SetTimerService(&timers);
        CEditHistory history(device);
        window.history = &history;
        commands.SetBulkObserver(&history);
        device.SetSendObserver(
            [&history](std::span<const std::uint8_t> message) { history.OnSent(message); });
        ASSERT_TRUE(device.Open());
        ASSERT_TRUE(ProcessEventsUntil([&] { return device.GetConnectionState() == 3; }, 15000))
            << "caldera-sim: " << output << sim.readAllStandardOutput().toStdString()
            << sim.readAllStandardError().toStdString();
        const auto finished = [&] {
            return ProcessEventsUntil([&] { return window.outcome.has_value(); }, 20000) &&
                   device.GetSendQueue().WaitIdle(std::chrono::seconds(10));
        };

        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString saved = folder.filePath("saved.prf");
        ASSERT_TRUE(commands.SaveToFile(saved.toStdString()));
        ASSERT_TRUE(finished());
        EXPECT_EQ(*window.outcome, CommandOutcome::Done);
        const QByteArray savedBytes = ReadFile(saved);
        ASSERT_FALSE(savedBytes.isEmpty());

        // Part 1's volume changes on the instrument; loading the file puts it back.
        device.SendHex("F0 43 10 7F 00 31 00 0D 05 F7");
        const auto saveAs = [&](const char *fileName) {
            window.outcome.reset();
            const QString path = folder.filePath(fileName);
            EXPECT_TRUE(commands.SaveToFile(path.toStdString()));
            EXPECT_TRUE(finished());
            return ReadFile(path);
        };
        const QByteArray changedBytes = saveAs("changed.prf");
        const int answersBeforeLoad = device.GetAnswerCount();
        EXPECT_GT(commands.LoadFromFile(saved.toStdString()), 2);
        ASSERT_TRUE(device.GetSendQueue().WaitIdle(std::chrono::seconds(10)));
        // The load asks for the edit buffer to show it; that dump is through before the next
        // capture starts, or its tail would be taken for the next command's answer.
        const int shownBlocks = static_cast<int>(WholePerformanceBlocks().size());
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return device.GetAnswerCount() >= answersBeforeLoad + shownBlocks; }, 10000));
        EXPECT_EQ(saveAs("again.prf"), savedBytes) << "the loaded file is the edit buffer again";

        // Undo takes the load back, redo does it again.
        ASSERT_EQ(history.UndoName(), "Load from File");
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(saveAs("undone.prf"), changedBytes);
        ASSERT_TRUE(history.Redo());
        EXPECT_EQ(saveAs("redone.prf"), savedBytes);

        // Store into USER 6 (memory location 40 05), then read that location back.
        window.outcome.reset();
        commands.Store(Patch(5, Bank(0x3F, 0x40)), "Ap:Stored");
        ASSERT_TRUE(finished());
        EXPECT_EQ(*window.outcome, CommandOutcome::Done);
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.hidden == 1; }, 10000));
        EXPECT_FALSE(window.visible);

        CPerformanceTransfer transfer(device);
        ASSERT_TRUE(transfer.RequestPerformance(0x4005));
        ASSERT_TRUE(ProcessEventsUntil([&] { return transfer.FooterArrived(); }, 10000));
        EXPECT_EQ(transfer.CheckReceived().status, ReceiveStatus::Complete);
        const std::vector<std::uint8_t> user = transfer.ReceivedBytes();
        // The same blocks as the edit buffer; only the header and footer name 40 05.
        QByteArray expected = savedBytes;
        for (int i = 0; i + 9 < expected.size(); ++i) {
            if (static_cast<std::uint8_t>(expected[i]) == 0xF0 && expected[i + 8] == 0x4F &&
                (expected[i + 7] == 0x0E || expected[i + 7] == 0x0F)) {
                expected[i + 8] = 0x40;
                expected[i + 9] = 0x05;
                // The checksum byte before F7 of these empty blocks follows the address.
                int sum = 0;
                for (int j = i + 5; j < i + 10; ++j) {
                    sum += static_cast<std::uint8_t>(expected[j]);
                }
                expected[i + 10] = static_cast<char>((128 - sum % 128) % 128);
            }
        }
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(user.data()),
                             static_cast<qsizetype>(user.size())),
                  expected);
        device.SetSendObserver({});
        device.ClosePorts();
    }
    sim.terminate();
    EXPECT_TRUE(sim.waitForFinished(20000));
}

} // namespace

#endif

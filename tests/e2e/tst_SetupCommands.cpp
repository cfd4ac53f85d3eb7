// The Setup menu of the editor against the in-process virtual instrument: reading the names of a
// user performance bank (they reach the bank list, the names file and the patch search), Cancel
// during the reading, the bank selection of both read commands, and a PLG board chosen in its
// dialog reaching the PLG strips.

#include "EditorWindowFixture.h"
#include "app/CCalderaDlg.h"
#include "app/CSetupCommands.h"
#include "device/BankInfo.h"
#include "device/CMotifES.h"
#include "device/MemorySettingsStore.h"
#include "device/MotifDumpReader.h"
#include "dialogs/CBankSelectDlg.h"
#include "dialogs/CPatchDlg.h"
#include "dialogs/CPlgSetupDlg.h"
#include "panels/CPanel.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/QtResources.h"
#include "sim/CVirtualMotifESService.h"
#include "widgets/CProgressWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Key of the user performance bank, used to look it up in the device's list. The names file is
// named after its hex digits, here 3F40.ini.
constexpr int kUserPerformances = 0x3F40;

/// Runs use on the next modal dialog of type T once it shows.
template <typename T> void OnNextDialog(std::function<void(T &)> use)
{
    // Call this before the action is triggered: trigger() blocks in the dialog's own event loop,
    // and that loop fires this zero timer. What the callback captures by reference must therefore
    // live until trigger() returns.
    QTimer::singleShot(0, [use = std::move(use)] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            use(*dialog);
        } else {
            QFAIL("the expected dialog did not open");
        }
    });
}

/// Leaves only the row named keep ticked ("" = none), then presses OK.
void TickOnly(CBankSelectDlg &dialog, const QString &keep)
{
    QTreeWidget *list = dialog.BankList();
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = list->topLevelItem(row);
        item->setCheckState(0, item->text(0) == keep ? Qt::Checked : Qt::Unchecked);
    }
    // Accepting ends the modal loop, so the trigger() that opened the dialog can return.
    dialog.accept();
}

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each data row or
// test; the helpers below are plain methods so that they are not run. init() shows no window: each
// test does so through StartWindow() or StartReadingUserPerformances().
class TestSetupCommands : public QObject, private CEditorWindowFixture
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void readingAPerformanceBankNamesItsPatches();
    void cancelStopsTheReadingAndKeepsWhatWasRead();
    void bankSelection_data();
    void bankSelection();
    void plgBoardChosenInTheDialogReachesTheStrips();

  private:
    void StartWindow();
    // Goes through m_window, so it is usable only after StartWindow().
    CSetupCommands &Setup() { return m_window->Commands().Setup(); }
    int SimMode();
    /// Starts the window, then Read User Banks -> Performances with only the user bank ticked.
    void StartReadingUserPerformances();
    /// The ten-character name of a memory location of the virtual instrument.
    std::string SimName(int location);

    std::unique_ptr<QTemporaryDir> m_folder; // the device folder, one per test
};

void TestSetupCommands::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    InitWindowFixture();
    // Written before StartWindow() shows the window, so that the setting is in place when the
    // editor starts.
    m_settings->WriteInt("", "Delay", 0);
}

void TestSetupCommands::cleanup()
{
    // The window goes first and the folder last, because deleting the QTemporaryDir removes the
    // directory the editor keeps its files in.
    ResetWindowFixture();
    m_folder.reset();
}

void TestSetupCommands::StartWindow()
{
    QVERIFY(m_folder->isValid());
    ShowWindow({}, m_folder->path().toStdString());
    // No dump of the edit buffer asked for on connecting may cross a reading.
    WaitUntilSettled();
}

int TestSetupCommands::SimMode()
{
    // The mode is copied out inside Access() as a plain number. The -1 matches no mode the tests
    // expect, so a value that was never filled in fails the comparison.
    int mode = -1;
    m_sim->Host().Access([&](CVirtualMotifES &model) { mode = static_cast<int>(model.GetMode()); });
    return mode;
}

std::string TestSetupCommands::SimName(int location)
{
    std::string name;
    m_sim->Host().Access([&](CVirtualMotifES &model) {
        // The name is the first ten bytes of the block. A missing or shorter block leaves the
        // result empty.
        const auto block = model.ReadBlock(static_cast<std::uint32_t>(location), 0x300000);
        if (block && block->size() >= 10) {
            name.assign(block->begin(), block->begin() + 10);
        }
    });
    return name;
}

void TestSetupCommands::StartReadingUserPerformances()
{
    StartWindow();
    // The dialog's rows carry the text of this same GetBankName() call, which is what lets
    // TickOnly() find the row by an exact match.
    const QString userBank =
        QString::fromStdString(m_window->Device().GetBankName(kUserPerformances, true));
    OnNextDialog<CBankSelectDlg>([&](CBankSelectDlg &dialog) { TickOnly(dialog, userBank); });
    m_window->Action(CCalderaDlg::kReadPerformanceBanks)->trigger();
}

void TestSetupCommands::readingAPerformanceBankNamesItsPatches()
{
    StartReadingUserPerformances();
    CMotifES &device = m_window->Device();
    MotifDumpReader &reader = Setup().Reader();
    // The reading has begun by the time trigger() returns, but it goes on while the QTRY checks
    // below process events.
    QVERIFY(reader.IsRunning());
    QVERIFY(Setup().ProgressWindow().isVisible());
    QCOMPARE(Setup().ProgressWindow().windowTitle(), QStringLiteral("Receiving"));
    // Every one of the 128 programs, then the pauses of the end.
    QTRY_VERIFY_WITH_TIMEOUT(!reader.IsRunning(), 120000);
    QCOMPARE(reader.Count(), 128);
    // The progress window closes later than the reader stops, so it needs a wait of its own.
    QTRY_VERIFY_WITH_TIMEOUT(!Setup().ProgressWindow().isVisible(), 10000);

    // The device's list takes the names from the file the reading wrote.
    const auto storedName = [&](int program) {
        // The bank is looked up afresh on each poll, as the list may be refilled from the file
        // meanwhile. A bank not found gives an empty name, and the wait simply goes on.
        const BankInfo *bank = device.GetPerformanceBanks().FindKey(kUserPerformances);
        return bank != nullptr ? bank->GetName(program) : std::string();
    };
    // (The names file keeps no trailing blanks.)
    QTRY_VERIFY2_WITH_TIMEOUT(storedName(5).ends_with(":Perf 006"), storedName(5).c_str(), 10000);
    // Programs count from 0 and the names from 1, so program 5 is "Perf 006" and program 127 is
    // the last, "Perf 128".
    QVERIFY(storedName(127).ends_with(":Perf 128"));
    QVERIFY(QFileInfo::exists(m_folder->filePath(QStringLiteral("3F40.ini"))));
    QCOMPARE(SimMode(), 1);

    CPatchDlg search(*m_settings, device.BankNames(), nullptr, device.GetPerformanceBanks(), -1);
    search.SearchCombo()->setEditText(QStringLiteral("Brass Hits"));
    search.Search();
    // Exactly one hit is expected over all performance banks passed in; the name may stand in
    // either of the first two columns.
    QCOMPARE(search.ResultList()->topLevelItemCount(), 1);
    const QTreeWidgetItem *found = search.ResultList()->topLevelItem(0);
    QVERIFY(found->text(0).contains(QStringLiteral("Brass Hits")) ||
            found->text(1).contains(QStringLiteral("Brass Hits")));
}

void TestSetupCommands::cancelStopsTheReadingAndKeepsWhatWasRead()
{
    StartReadingUserPerformances();
    CMotifES &device = m_window->Device();
    MotifDumpReader &reader = Setup().Reader();
    QVERIFY(reader.IsRunning());

    // Three programs of 128 leave plenty unread. The second condition ends the wait early if the
    // reading stops by itself, and the next check then fails.
    QTRY_VERIFY_WITH_TIMEOUT(reader.Count() >= 3 || !reader.IsRunning(), 60000);
    QVERIFY(reader.IsRunning());
    Setup().ProgressWindow().CancelButton()->click();
    // Taken straight after the click with no event processing between, so it is the count at the
    // moment of Cancel.
    const int read = reader.Count();
    QVERIFY(!reader.IsRunning());

    // One bank was ticked, so it is the first of the selection. It holds the names read so far.
    const BankInfo &bank = Setup().SelectedBanks().GetAt(0);
    // The programs not reached keep the names they had.
    const BankInfo *before = device.GetPerformanceBanks().FindKey(kUserPerformances);
    QVERIFY(before != nullptr);
    // With read = 3, programs 0 to 2 have been read and program 3 was next in line, so the check
    // looks one further, at program 4.
    QCOMPARE(bank.GetName(read + 1), before->GetName(read + 1));
    // Without this the comparison above would prove nothing: the old name has to differ from the
    // one the instrument holds.
    QVERIFY(!bank.GetName(read + 1).ends_with(":" + SimName(0x4000 + read + 1)));
    for (int program = 0; program < read; ++program) {
        const std::string name = SimName(0x4000 + program);
        QVERIFY2(bank.GetName(program).ends_with(":" + name), bank.GetName(program).c_str());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!Setup().ProgressWindow().isVisible(), 10000);
    // Nothing read after Cancel, and the editor is back: Performance mode, the panels listen.
    QTest::qWait(300);
    // A reply still counted during the wait would have raised this number.
    QCOMPARE(reader.Count(), read);
    QTRY_COMPARE_WITH_TIMEOUT(SimMode(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(device.GetSendQueue().IsIdle(), 10000);
}

void TestSetupCommands::bankSelection_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("action"); // "cancel" or "none" (untick all, OK)
    QTest::addColumn<int>("modeAfter");
    QTest::newRow("voices, nothing ticked") << int(CCalderaDlg::kReadVoiceBanks) << "none" << 1;
    QTest::newRow("voices, cancel") << int(CCalderaDlg::kReadVoiceBanks) << "cancel" << 1;
    QTest::newRow("performances, nothing ticked")
        << int(CCalderaDlg::kReadPerformanceBanks) << "none" << 1;
}

void TestSetupCommands::bankSelection()
{
    QFETCH(int, command);
    QFETCH(QString, action);
    QFETCH(int, modeAfter);
    StartWindow();
    CMotifES &device = m_window->Device();

    // Filled for the voice command alone, from the list of user voice banks; performances are
    // compared with the device's own list.
    BankVector expected;
    if (command == CCalderaDlg::kReadVoiceBanks) {
        expected.Load(device.GetValueLists(), CSetupCommands::kUserVoiceBanksList,
                      device.GetBankNameMap(), device.GetDataFolder());
    }
    const BankVector &offered =
        command == CCalderaDlg::kReadVoiceBanks ? expected : device.GetPerformanceBanks();
    // Collected while the dialog is open and compared after trigger() returns, when the dialog has
    // been closed.
    QStringList rows;
    bool allTicked = true;
    QString prompt;
    OnNextDialog<CBankSelectDlg>([&](CBankSelectDlg &dialog) {
        prompt = dialog.Prompt()->text();
        for (int row = 0; row < dialog.BankList()->topLevelItemCount(); ++row) {
            rows << dialog.BankList()->topLevelItem(row)->text(0);
            // Read before TickOnly() changes the ticks, so this is the state the dialog opened
            // with.
            allTicked =
                allTicked && dialog.BankList()->topLevelItem(row)->checkState(0) == Qt::Checked;
        }
        if (action == QStringLiteral("cancel")) {
            dialog.reject();
        } else {
            TickOnly(dialog, QString());
        }
    });
    m_window->Action(command)->trigger();

    QCOMPARE(prompt, QString::fromUtf8(command == CCalderaDlg::kReadVoiceBanks
                                           ? CSetupCommands::kVoicePrompt
                                           : CSetupCommands::kPerformancePrompt));
    QStringList names;
    for (std::size_t i = 0; i < offered.Size(); ++i) {
        names << QString::fromStdString(
            device.GetBankName(offered.GetAt(i).bank.GetBankKey(), true));
    }
    // Two empty lists would compare equal, so the comparison below needs at least one bank.
    QVERIFY(!names.isEmpty());
    QCOMPARE(rows, names);
    QVERIFY(allTicked);
    QCOMPARE(Setup().SelectedBanks().Size(), std::size_t(0));
    QVERIFY(!Setup().Reader().IsRunning());
    QTRY_VERIFY_WITH_TIMEOUT(device.GetSendQueue().IsIdle(), 10000);
    QTest::qWait(700); // the reader's pause before the editor hears again
    // The end of the pause may queue new messages, so the queue is awaited again before the mode
    // is read once.
    QTRY_VERIFY_WITH_TIMEOUT(device.GetSendQueue().IsIdle(), 10000);
    QCOMPARE(SimMode(), modeAfter);
}

void TestSetupCommands::plgBoardChosenInTheDialogReachesTheStrips()
{
    StartWindow();
    const QString description = m_folder->filePath(QStringLiteral("board.ini"));
    {
        QFile file(description);
        // The inner block closes the file, and so flushes it, before the dialog reads it. The text
        // describes one bank, PRE1, with two names numbered from 0.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write("[PLG]\nName=PLG150-AN\nTotal=1\n0=PRE1\n[PRE1]\nTotal=2\n0=Analog 1\n"
                   "1=Analog 2\n");
    }
    OnNextDialog<CPlgSetupDlg>([&](CPlgSetupDlg &dialog) {
        // Set before the click, so that the button gets this path instead of asking the user for a
        // file.
        dialog.SetFilePicker([&](QWidget *, const QString &) { return description; });
        dialog.SelectButton(1)->click();
        QCOMPARE(dialog.ShownName(1), QStringLiteral("PLG150-AN"));
        dialog.accept();
    });
    m_window->Action(CCalderaDlg::kDefinePlgBoards)->trigger();

    CMotifES &device = m_window->Device();
    QCOMPARE(device.GetBoardName(1), std::string("PLG150-AN"));
    // The strip shows the board name without its "PLG150-" part.
    QCOMPARE(QString::fromStdString(m_window->PlgStrip(1)->GetTitle()), QStringLiteral("AN"));
    // Slots count from 0 and their files from 1, so slot 1 is stored in plg2.ini.
    QVERIFY(QFileInfo::exists(m_folder->filePath(QStringLiteral("plg2.ini"))));
    QCOMPARE(device.GetPlgBanks(1).Size(), std::size_t(1));
    // Name 1 is the second entry of [PRE1].
    QCOMPARE(device.GetPlgBanks(1).GetAt(0).GetName(1), std::string("Analog 2"));
    // The other slots are untouched.
    QCOMPARE(m_window->PlgStrip(0)->GetTitle(), std::string("P1"));
    QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("plg1.ini"))));
}

QTEST_MAIN(TestSetupCommands)
#include "tst_SetupCommands.moc"

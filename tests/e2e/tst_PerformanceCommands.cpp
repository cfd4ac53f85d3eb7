// The performance commands of the editor window, each through its menu action (or key), against
// the in-process virtual instrument on a port that records every message the editor sends: Store
// and Store to (the question, the bank menu at the mouse, the progress window, the user memory
// read back), Save to File and Load from File (the dialogs, the file written and sent back),
// Initialize, Copy / Paste / Swap with their menu items, Copy Sysex Message, the System Settings
// page, a Store the instrument never answers, and Copy Voice to Performance with its dialog.

#include "../ui/WireRecorder.h"
#include "ParameterChange.h"
#include "app/CCalderaCommands.h"
#include "app/CCalderaDlg.h"
#include "app/CPerformanceFileDialog.h"
#include "device/CBankMenu.h"
#include "device/CMotifES.h"
#include "device/MemorySettingsStore.h"
#include "dialogs/CImportVoiceDlg.h"
#include "midi/CInProcessMidiService.h"
#include "panels/CMidiPatchEdit.h"
#include "panels/CPanel.h"
#include "panels/CPanelDlg.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/QtResources.h"
#include "sim/CSimHost.h"
#include "widgets/CProgressWindow.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace {

// The one name for both directions. init() registers the port pair under it, writes it as the
// MidiIn and MidiOut settings so that the editor picks it, and the instrument's replies are
// emitted on it.
constexpr const char *kPortName = "Caldera Command Recorder";
constexpr int kUserPerformanceBank = 0x3F40; // USER performances, memory locations 40 nn
// Added to the address of a part block to reach that part's volume: part blocks lie 0x100 apart
// from 0x310000, so part 3 is 0x310200 and its volume 0x31020D.
constexpr int kPartVolume = 0x0D;            // offset of Volume in a part block
// Where the model keeps the performance being edited, as ModelBlock() takes it; in a dump's header
// and footer the same place shows as 4F 00.
constexpr int kEditBuffer = 0x4F00;

/// The blocks of a whole performance after its header, in the order the instrument sends them.
constexpr int kPerformanceBlocks[] = {0x300000, 0x300100, 0x300200, 0x301000, 0x301100,
                                      0x310000, 0x310100, 0x310200, 0x310300, 0x316000,
                                      0x316100, 0x316200, 0x300300, 0x300400, 0x344000,
                                      0x344100, 0x344200, 0x344300, 0x344400};

/// The address of a bulk block in hex text ("31 01 00"), or "" for any other message.
std::string BulkAddress(const std::string &hex)
{
    // F0 43 0n 7F 00 bh bl ah am al ...: the address starts at byte 7.
    if (hex.size() < 30 || hex.compare(0, 5, "F0 43") != 0 || hex.compare(9, 5, "7F 00") != 0) {
        // Three characters stand for a byte, so byte 7 starts at character 21. The length is
        // tested first because compare() throws when its start lies beyond the text. It also sorts
        // out a ten-byte parameter change, whose 29 characters begin just like a bulk block.
        return {};
    }
    // Eight characters are three bytes: "F0 43 00 7F 00 00 00 0E 4F 00 ..." gives "0E 4F 00". The
    // device byte at character 6 is not looked at.
    return hex.substr(21, 8);
}

/// The data bytes of a bulk block in hex text (without byte count, address and checksum).
std::string BulkData(const std::string &hex)
{
    // Ten leading bytes take 30 characters, and " cs F7" at the end takes 6. A block with one data
    // byte has 38 characters and yields 2 of them; a header or footer without data has 35 and
    // yields an empty string.
    return hex.size() > 36 ? hex.substr(30, hex.size() - 36) : std::string();
}

/// A well-formed checksum: the bytes from the byte count to the checksum add up to 0 modulo 128.
bool ChecksumHolds(const std::string &hex)
{
    // Starts at byte 5, the high half of the byte count, and stops before the closing F7. For a
    // header with count 00 00, address 0E 4F 00 and checksum 23 the sum is 14 + 79 + 35 = 128,
    // which passes. Writing i + 1 < size() keeps the unsigned arithmetic right for an empty
    // message.
    const std::vector<std::uint8_t> bytes = ParseHexText(hex);
    int sum = 0;
    for (std::size_t i = 5; i + 1 < bytes.size(); ++i) {
        sum += bytes[i];
    }
    // Without the length test a text too short to hold an address could pass with a sum of 0.
    return bytes.size() > 7 && sum % 128 == 0;
}

// Keeps one entry per message, an empty string where the message is not a bulk block, so positions
// match those in the input and a stray message shows up in a comparison.
std::vector<std::string> BulkAddresses(const std::vector<std::string> &messages)
{
    std::vector<std::string> addresses;
    for (const std::string &message : messages) {
        addresses.push_back(BulkAddress(message));
    }
    return addresses;
}

// Writes an address as BulkAddress() returns it, so the two can be compared: 0x310100 becomes "31
// 01 00". A memory location works too: 0x4005 becomes "00 40 05", from which the caller cuts the
// leading "00 ".
std::string SpacedAddress(int address)
{
    return HexText(std::vector<std::uint8_t>{static_cast<std::uint8_t>(address >> 16),
                                             static_cast<std::uint8_t>((address >> 8) & 0x7F),
                                             static_cast<std::uint8_t>(address & 0x7F)});
}

/// Every action of a menu and its submenus.
void CollectActions(QMenu &menu, std::vector<QAction *> &actions)
{
    // Appends to the list without clearing it, a submenu's own action before the actions inside
    // it.
    for (QAction *action : menu.actions()) {
        actions.push_back(action);
        if (action->menu() != nullptr) {
            CollectActions(*action->menu(), actions);
        }
    }
}

} // namespace

// Messages run from the window through the in-process service to the recorder and on to the
// simulated instrument, whose replies come back through the service. init() builds that chain, a
// test may then prepare the model or the settings, and StartWindow() opens the editor and empties
// the recorder. Handlers for dialogs and menus have to be queued before the command that opens
// them, because the command may not return until its window is answered. Tests then call Drain()
// or wait on a condition, and compare the recorded messages or the model's memory with what they
// expect.
class TestPerformanceCommands : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyCommandIsEnabledButPasteAndSwap();
    void storeWritesTheUserMemory_data();
    void storeWritesTheUserMemory();
    void storeAnsweredNoSendsNothing();
    void saveDialogProposesTheTitleAndAddsTheExtension_data();
    void saveDialogProposesTheTitleAndAddsTheExtension();
    void savedFileLoadsBackUnchanged();
    void loadingAOneMessageSysexFile();
    void dialogsStartInTheFolderLastUsed();
    void initializeSendsTheNeutralPerformance();
    void pasteAndSwapFollowTheCopies_data();
    void pasteAndSwapFollowTheCopies();
    void pastePartSendsTheBlockReframed();
    void swapExchangesTwoParts();
    void copySysexMessage_data();
    void copySysexMessage();
    void systemSettingsPage();
    void silentInstrumentStoresNothing();
    void copyVoiceToPerformance_data();
    void copyVoiceToPerformance();

  private:
    void StartWindow();
    /// Waits until the send queue is idle and the instrument's replies have been handled.
    void Drain();
    /// Queues `handle` for the modal dialogs and popup menus that open (polled on the UI thread);
    /// it returns true when it dealt with the widget, and the next handler takes over.
    void WhenModal(std::function<bool(QWidget *)> handle);
    void AnswerStoreQuestion(bool yes, QString *asked = nullptr);
    void ChooseInBankMenu(int command, QRect *shownAt = nullptr);
    /// Accepts the next file dialog with fileName typed in (and the filter chosen, if given).
    void AcceptFileDialog(const QString &fileName, const QString &filter = {});
    void Trigger(int command);
    // Reads the instrument's memory directly, so nothing is added to the recorded messages; empty
    // when the model has no such block.
    std::optional<std::vector<std::uint8_t>> ModelBlock(int location, int block);
    // Needs the window that StartWindow() creates.
    CProgressWindow &Progress() { return m_window->Commands().ProgressWindow(); }

    // Lives as long as the test object, so files written by one test or data row are still there
    // for the next; tests therefore use different file names.
    QTemporaryDir m_folder;
    std::unique_ptr<CSimHost> m_instrument;
    // Stays the same object through the whole run, unlike the instrument behind it: init() points
    // it at the new instrument and cleanup() empties it.
    CRecordingEndpoint m_recorder;
    std::unique_ptr<CInProcessMidiService> m_service;
    std::unique_ptr<CQtUiDispatcher> m_dispatcher;
    std::unique_ptr<CMemorySettingsStore> m_settings;
    std::unique_ptr<CQtResources> m_resources;
    std::unique_ptr<CCalderaDlg> m_window;
    QTimer m_modalPoll;
    // Answers still to be given, in the order in which the windows are expected. An entry leaves
    // the queue once it has returned true, so an empty queue tells a test that its windows have
    // been dealt with.
    std::deque<std::function<bool(QWidget *)>> m_modalHandlers;
    // Polls that found a window open and nobody to take it; reset whenever a handler succeeds.
    int m_unhandledPolls = 0;
    QString m_unexpected; ///< the title of a window no handler took
};

void TestPerformanceCommands::initTestCase()
{
    // Registers the resource collection by hand, since one linked in from a static library does
    // not register itself.
    Q_INIT_RESOURCE(caldera);
    // Keeps the application's data and configuration locations apart from those of the person
    // running the tests.
    QStandardPaths::setTestModeEnabled(true);
    m_modalPoll.setInterval(10);
    // A modal dialog or menu runs its own event loop inside the command under test, so the test
    // function cannot act until it closes. This timer keeps firing in that loop and hands the open
    // window to the waiting handler. A popup is preferred to a modal dialog because it lies on top
    // and takes the input.
    connect(&m_modalPoll, &QTimer::timeout, this, [this] {
        QWidget *widget = QApplication::activePopupWidget();
        if (widget == nullptr) {
            widget = QApplication::activeModalWidget();
        }
        if (widget == nullptr) {
            return;
        }
        // The handler at the front is asked again on later polls until it accepts, which lets it
        // pass over a window that is still closing or not yet visible. At 10 ms a poll, a window
        // left unanswered for more than 300 polls, about 3 seconds, is closed and its title kept
        // for cleanup().
        if (!m_modalHandlers.empty() && m_modalHandlers.front()(widget)) {
            m_unhandledPolls = 0;
            m_modalHandlers.pop_front();
        } else if (++m_unhandledPolls > 300) {
            // Nobody expected this window: close it, so the command under test returns.
            m_unexpected = widget->windowTitle();
            // A message box's title often says little, so its text is added to the failure report.
            if (const auto *box = qobject_cast<QMessageBox *>(widget)) {
                m_unexpected += QStringLiteral(": ") + box->text();
            }
            m_unhandledPolls = 0;
            widget->close();
        }
    });
}

void TestPerformanceCommands::init()
{
    // The reply function looks up m_service when a reply arrives, not now. That allows the
    // instrument to be made first, although the service that carries its replies is created a few
    // lines below.
    m_instrument = std::make_unique<CSimHost>(
        SimOptions{}, SimDelivery::Synchronous,
        [this](std::span<const std::uint8_t> reply) { return m_service->Emit(kPortName, reply); });
    // The recorder passes on what it records, so the instrument still receives and answers the
    // editor's messages.
    m_recorder.SetNext(m_instrument.get());
    m_service = std::make_unique<CInProcessMidiService>();
    QVERIFY(m_service->AddPortPair(kPortName, &m_recorder));
    m_dispatcher = std::make_unique<CQtUiDispatcher>();
    m_settings = std::make_unique<CMemorySettingsStore>();
    // The settings are in memory and new for each test. They have to be written before
    // StartWindow(), which hands them to the editor.
    m_settings->WriteString("", "MidiIn", kPortName);
    m_settings->WriteString("", "MidiOut", kPortName);
    m_settings->WriteInt("", "Delay", 1);
    m_resources = std::make_unique<CQtResources>();
    QVERIFY(m_folder.isValid());
    m_modalPoll.start();
}

void TestPerformanceCommands::cleanup()
{
    // Taken out first and checked last: a failing QVERIFY2 returns at once, so checking here would
    // skip the teardown below, and leaving the text in the member would make the next test fail as
    // well.
    const QString unexpected = std::exchange(m_unexpected, QString());
    m_modalPoll.stop();
    m_modalHandlers.clear();
    m_unhandledPolls = 0;
    // A test that failed before StartWindow() has no window to close.
    if (m_window) {
        m_window->close();
    }
    // The window goes first because it was given references to the service, the dispatcher, the
    // settings and the resources, which are destroyed after it.
    m_window.reset();
    m_resources.reset();
    m_settings.reset();
    m_dispatcher.reset();
    m_service.reset();
    m_instrument.reset();
    // Drops what the test left recorded, including messages sent while the window closed, so that
    // the next test begins with an empty recorder.
    m_recorder.Take();
    QVERIFY2(unexpected.isEmpty(), qPrintable("a window nobody expected: " + unexpected));
}

void TestPerformanceCommands::StartWindow()
{
    CCalderaDlg::Options options;
    options.showSplash = false;
    options.sleeper = [](std::chrono::milliseconds) {}; // the order counts here, not the pauses
    // Store names the performance in the user bank's name file, in the device folder.
    m_window = std::make_unique<CCalderaDlg>(*m_service, *m_dispatcher, *m_settings, *m_resources,
                                             m_folder.filePath("device").toStdString(), options);
    m_window->Start();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The editor connects after Start() through the event loop, so the state is polled. Once it is
    // reached, the start-up traffic is drained and thrown away, and a test's first Take() holds
    // just what its own commands sent.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->Device().GetConnectionState(), 3, 10000);
    Drain();
    m_recorder.Take();
}

void TestPerformanceCommands::Drain()
{
    // An idle queue is not enough: a reply still waiting in the event loop can make the editor
    // send more. Each round waits for the queue, runs the event loop for 30 ms and counts as quiet
    // if nothing new was recorded; a new message starts the count again. Three quiet rounds in a
    // row end the wait. The recorded messages stay in the recorder.
    for (int quiet = 0; quiet < 3;) {
        QVERIFY(m_window->Device().GetSendQueue().WaitIdle(std::chrono::seconds(10)));
        const std::size_t sent = m_recorder.Count();
        QTest::qWait(30);
        quiet = m_window->Device().GetSendQueue().IsIdle() && m_recorder.Count() == sent ? quiet + 1
                                                                                         : 0;
    }
}

void TestPerformanceCommands::WhenModal(std::function<bool(QWidget *)> handle)
{
    m_modalHandlers.push_back(std::move(handle));
}

void TestPerformanceCommands::AnswerStoreQuestion(bool yes, QString *asked)
{
    // The pointer is kept in the handler, so the caller's string has to live until the question
    // has been answered. A window with another title is left for a later poll.
    WhenModal([yes, asked](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box == nullptr || box->windowTitle() != QStringLiteral("Store Performance")) {
            return false;
        }
        // The text is stored before the icon is checked, so it is still available to the test when
        // the box turns out not to be a question.
        if (asked != nullptr) {
            *asked = box->text();
        }
        if (box->icon() != QMessageBox::Question) {
            return false;
        }
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        return true;
    });
}

void TestPerformanceCommands::ChooseInBankMenu(int command, QRect *shownAt)
{
    // Plays the user's choice by keyboard. Like the answer to the question, shownAt is written
    // when the menu opens, so the rectangle must outlive this call.
    WhenModal([this, command, shownAt](QWidget *widget) {
        auto *menu = qobject_cast<QMenu *>(widget);
        if (menu == nullptr || !menu->isVisible()) {
            return false;
        }
        // Measured before a submenu opens or the menu closes, while the position is the one the
        // editor chose.
        if (shownAt != nullptr) {
            *shownAt = menu->geometry();
        }
        std::vector<QAction *> actions;
        CollectActions(*menu, actions);
        for (QAction *action : actions) {
            // An action without data would read as 0 through toInt(), so the data's presence is
            // tested first.
            if (action->data().isValid() && action->data().toInt() == command) {
                // Open the bank's submenu, then take the program in it with Return.
                for (QAction *bank : menu->actions()) {
                    // The action found in the flat list does not lead back to its menu here, so
                    // the bank is found by asking which submenu contains it.
                    if (bank->menu() != nullptr && bank->menu()->actions().contains(action)) {
                        menu->setActiveAction(bank);
                        bank->menu()->popup(menu->pos());
                        bank->menu()->setActiveAction(action);
                        QTest::keyClick(bank->menu(), Qt::Key_Return);
                        return true;
                    }
                }
                // The command sits directly in the top menu, so there is no submenu to open.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return true;
            }
        }
        // The command is not in the menu: close it and count the window as handled, so the test
        // goes on to its own checks instead of waiting for the poll to give up.
        QTest::keyClick(menu, Qt::Key_Escape);
        return true;
    });
}

void TestPerformanceCommands::AcceptFileDialog(const QString &fileName, const QString &filter)
{
    WhenModal([fileName, filter](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        // On a loaded machine the dialog of the step before can still be the active one for a
        // poll after it was accepted: each dialog is taken once.
        if (dialog == nullptr || !dialog->isVisible() || dialog->property("takenByTest").toBool()) {
            return false;
        }
        // Marked before it is accepted, so that a later poll that still finds this dialog leaves
        // the next handler in the queue for the next dialog.
        dialog->setProperty("takenByTest", true);
        if (!filter.isEmpty()) {
            // Choosing a filter in code does not count as the user's choice, so filterSelected is
            // emitted by hand for whoever listens to it.
            dialog->selectNameFilter(filter);
            emit dialog->filterSelected(filter);
        }
        dialog->selectFile(fileName);
        // QFileDialog::accept() is protected; calling the slot by name reaches it and runs the
        // dialog's own checks of the file name.
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    });
}

void TestPerformanceCommands::Trigger(int command)
{
    QAction *action = m_window->Action(command);
    QVERIFY(action != nullptr);
    // Triggering a disabled action does nothing, so without this check a test would fail much
    // later, for example while waiting for a dialog that never opens.
    QVERIFY2(action->isEnabled(), qPrintable(action->text()));
    action->trigger();
}

std::optional<std::vector<std::uint8_t>> TestPerformanceCommands::ModelBlock(int location,
                                                                             int block)
{
    std::optional<std::vector<std::uint8_t>> bytes;
    // The bytes are copied inside Access(), so the result no longer depends on the model's memory
    // once the call is over.
    m_instrument->Access([&](CVirtualMotifES &model) {
        if (auto data = model.ReadBlock(static_cast<std::uint32_t>(location),
                                        static_cast<std::uint32_t>(block))) {
            bytes = std::vector<std::uint8_t>(data->begin(), data->end());
        }
    });
    return bytes;
}

// ---------------------------------------------------------------------------------------------

void TestPerformanceCommands::everyCommandIsEnabledButPasteAndSwap()
{
    StartWindow();
    // Paste and Swap are not in this list; pasteAndSwapFollowTheCopies() checks that they start
    // disabled. The part commands have consecutive numbers, so kCopyPart1 + 3 is Copy for part 4.
    for (const int id : std::initializer_list<int>{
             CCalderaDlg::kLoadFromFile, CCalderaDlg::kSaveToFile, CCalderaDlg::kReceiveFromSynth,
             CCalderaDlg::kStore, CCalderaDlg::kStoreTo, CCalderaDlg::kInitializePerformance,
             CCalderaDlg::kCopySysexMessage, CCalderaDlg::kSystemSettings, CCalderaDlg::kCopyReverb,
             CCalderaDlg::kCopyChorus, CCalderaDlg::kCopyMasterEffect,
             CCalderaDlg::kCopyPart1 + 3}) {
        QVERIFY2(m_window->Action(id)->isEnabled(), qPrintable(m_window->Action(id)->text()));
    }
    for (const int id : std::initializer_list<int>{
             CCalderaDlg::kInitButton, CCalderaDlg::kOpenButton, CCalderaDlg::kSaveButton,
             CCalderaDlg::kReceiveButton, CCalderaDlg::kStoreButton, CCalderaDlg::kStoreToButton}) {
        QVERIFY(m_window->CommandButton(id)->isEnabled());
        QVERIFY(!m_window->CommandButton(id)->icon().isNull());
    }
    QCOMPARE(m_window->Action(CCalderaDlg::kLoadFromFile)->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(m_window->Action(CCalderaDlg::kSaveToFile)->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+S")));
    QVERIFY(!m_window->Action(CCalderaDlg::kStore)->icon().isNull());
}

void TestPerformanceCommands::storeWritesTheUserMemory_data()
{
    // Programs count from 0 here and from 1 in the question: 5 is asked as USER:006, and 127, the
    // last one, as USER:128.
    QTest::addColumn<bool>("storeTo");
    QTest::addColumn<bool>("numberShown");
    QTest::addColumn<int>("program");
    QTest::newRow("Store (F6) to the number shown") << false << true << 5;
    QTest::newRow("Store without a number asks the bank menu") << false << false << 17;
    QTest::newRow("Store to asks the bank menu") << true << true << 127;
}

void TestPerformanceCommands::storeWritesTheUserMemory()
{
    QFETCH(bool, storeTo);
    QFETCH(bool, numberShown);
    QFETCH(int, program);
    // The edit buffer's part 3 volume differs from what the user memory holds.
    m_instrument->Access(
        [](CVirtualMotifES &model) { model.Receive(ParameterChange(0x310200 + kPartVolume, 99)); });
    // The volume was changed in the model directly and before the window starts, so the editor
    // reads it on connecting and no message about it is recorded.
    StartWindow();
    const Patch target(program, Bank(0x3F, 0x40));
    auto *number =
        dynamic_cast<CMidiPatchEdit *>(m_window->SelectionPanel()->FindControl("Number", -1));
    QVERIFY(number != nullptr);
    // For Store to, the control shows program 0 while the menu will choose 127. A command that
    // took the number shown instead of the menu's choice would then ask about USER:001 and fail.
    // In the row without a number the control is left alone, which is what makes plain Store open
    // the menu.
    if (numberShown) {
        // What the number control shows, as after receiving it (no selection is sent).
        number->Binding()->SetPatch(storeTo ? Patch(0, Bank(0x3F, 0x40)) : target);
    }
    // Program 5 lies at 0x4005 and program 127 at 0x407F.
    const int location = 0x4000 + program;
    // The two must differ beforehand, or the comparison at the end would hold without a store.
    QVERIFY(ModelBlock(location, 0x310200) != ModelBlock(kEditBuffer, 0x310200));

    // The progress window must still show when the last message of the store has gone out.
    std::vector<std::string> sentWhenHidden;
    bool shown = false;
    QString progressText;
    class CVisibility final : public QObject
    {
      public:
        std::function<void(QEvent::Type)> seen;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
                seen(event->type());
            }
            // Returning false lets the event go on to the progress window, which is watched and
            // not held back.
            return false;
        }
    } visibility;
    // Runs inside the show or hide event itself. On hiding it takes what has been sent up to that
    // moment, so a message that went out later would be missing from the comparison below. A hide
    // before the first show is ignored, and a later one does not replace messages already taken.
    visibility.seen = [&](QEvent::Type type) {
        if (type == QEvent::Show) {
            shown = true;
            progressText = Progress().windowTitle() + QStringLiteral("|") + Progress().Text();
        } else if (shown && sentWhenHidden.empty()) {
            sentWhenHidden = m_recorder.Take();
        }
    };
    Progress().installEventFilter(&visibility);

    QString asked;
    QRect menuAt;
    // Puts the mouse at a known place inside the window, against which the menu's position is
    // checked later.
    QCursor::setPos(m_window->geometry().center());
    // The menu comes before the question, and the handlers are queued in that order: the number
    // has to be known before the editor can ask about overwriting it.
    if (!numberShown || storeTo) {
        ChooseInBankMenu(CBankMenu::kFirstCommand + target.GetCode(), &menuAt);
    }
    AnswerStoreQuestion(true, &asked);
    if (storeTo) {
        Trigger(CCalderaDlg::kStoreTo);
    } else {
        // Store goes by its key here, so the F6 shortcut is tested along with the command.
        QTest::keyClick(m_window.get(), Qt::Key_F6);
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_modalHandlers.empty(), 5000);
    if (!numberShown || storeTo) {
        // At the mouse, moved only as far as the screen needs.
        QVERIFY2(menuAt.topLeft() == QCursor::pos() || menuAt.contains(QCursor::pos()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(menuAt.x())
                                .arg(menuAt.y())
                                .arg(menuAt.width())
                                .arg(menuAt.height())));
    }
    // The number is shown from 1 and padded to three digits: program 5 gives "USER:006".
    QCOMPARE(
        asked,
        QStringLiteral("Overwrite performance USER:%1?").arg(program + 1, 3, 10, QLatin1Char('0')));
    QTRY_VERIFY_WITH_TIMEOUT(shown, 10000);
    QCOMPARE(progressText, QStringLiteral("Store Performance|Storing to flash..."));
    // Waits for the hide, which comes after the whole dump has been queued and sent; the list is
    // filled by the event filter.
    QTRY_VERIFY_WITH_TIMEOUT(!sentWhenHidden.empty(), 10000);
    Progress().removeEventFilter(&visibility);

    // Request, then header, the blocks at their edit-buffer addresses, footer, write to flash.
    const std::string hh = SpacedAddress(location).substr(3); // "40 nn"
    // For program 5 the list is 0E 40 05, the 19 block addresses, 0F 40 05 and 11 00 00. Only
    // header and footer name the user memory; the blocks between keep their own addresses.
    std::vector<std::string> expected = {"0E " + hh};
    for (const int block : kPerformanceBlocks) {
        expected.push_back(SpacedAddress(block));
    }
    expected.push_back("0F " + hh);
    expected.push_back("11 00 00");
    std::vector<std::string> addresses = BulkAddresses(sentWhenHidden);
    QVERIFY(!addresses.empty());
    // A request is too short to be a bulk block, so it appears as an empty string at the front and
    // would not match the expected list.
    addresses.erase(addresses.begin()); // the request of the edit buffer
    QCOMPARE(addresses, expected);
    // Messages that are not bulk blocks have no checksum of this kind and are passed over.
    for (const std::string &message : sentWhenHidden) {
        QVERIFY2(message.compare(0, 2, "F0") != 0 || BulkAddress(message).empty() ||
                     ChecksumHolds(message),
                 message.c_str());
    }
    // Compares what the instrument now holds, block by block, so a dump that looked right on the
    // wire but was not taken over would still fail.
    for (const int block : kPerformanceBlocks) {
        QCOMPARE(ModelBlock(location, block), ModelBlock(kEditBuffer, block));
    }
    // The store must leave the window usable again.
    QVERIFY(m_window->isEnabled());
}

void TestPerformanceCommands::storeAnsweredNoSendsNothing()
{
    StartWindow();
    auto *number =
        dynamic_cast<CMidiPatchEdit *>(m_window->SelectionPanel()->FindControl("Number", -1));
    // Program 3 has to appear as 004 in the question.
    number->Binding()->SetPatch(Patch(3, Bank(0x3F, 0x40)));
    QString asked;
    AnswerStoreQuestion(false, &asked);
    Trigger(CCalderaDlg::kStore);
    QTRY_VERIFY_WITH_TIMEOUT(m_modalHandlers.empty(), 5000);
    QVERIFY2(asked.startsWith(QStringLiteral("Overwrite performance ")), qPrintable(asked));
    QVERIFY2(asked.endsWith(QStringLiteral("?")), qPrintable(asked));
    QVERIFY2(asked.contains(QStringLiteral("004")), qPrintable(asked));
    // Gives a wrongly started store time to send something. The recorder was emptied by
    // StartWindow(), so even a request for the edit buffer would show.
    Drain();
    QVERIFY(m_recorder.Take().empty());
    QVERIFY(!Progress().isVisible());
}

void TestPerformanceCommands::saveDialogProposesTheTitleAndAddsTheExtension_data()
{
    // The proposal is a category abbreviation, a blank and the name: category 1 gives "Ap",
    // category 2 "Kb". Slashes cannot stand in a file name, so "a/b\c" is proposed as "abc". In
    // the last row the typed .syx wins over the .prf filter.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("proposal");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::newRow("performance file") << "My Sound" << 1 << "Ap My Sound"
                                      << "mine"
                                      << "Performance Files (*.prf)"
                                      << "mine.prf";
    QTest::newRow("sysex file") << "My Sound" << 1 << "Ap My Sound"
                                << "mine"
                                << "Sysex Files (*.syx)"
                                << "mine.syx";
    QTest::newRow("slashes dropped, own extension kept") << "a/b\\c" << 2 << "Kb abc"
                                                         << "take.syx"
                                                         << "Performance Files (*.prf)"
                                                         << "take.syx";
}

void TestPerformanceCommands::saveDialogProposesTheTitleAndAddsTheExtension()
{
    QFETCH(QString, name);
    QFETCH(int, category);
    QFETCH(QString, proposal);
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    m_instrument->Access([&](CVirtualMotifES &model) {
        // The name takes ten characters at 0x300000 to 0x300009, so a shorter one is padded with
        // blanks; otherwise the tail of the old name would remain.
        const QByteArray text = name.leftJustified(10, QLatin1Char(' ')).toLatin1();
        for (int i = 0; i < 10; ++i) {
            model.Receive(ParameterChange(0x300000 + i, text[i]));
        }
        model.Receive(ParameterChange(0x30000C, category));
    });
    // Written before the window starts, so the dialog opens in the temporary folder and the short
    // names typed there end up in it.
    m_settings->WriteString("", CPerformanceFileDialog::kFolderValue,
                            m_folder.path().toStdString());
    StartWindow();

    QString title;
    QStringList filters;
    QString proposed;
    QString folder;
    bool confirms = false;
    // Reads the dialog as the editor set it up before changing anything; the values are compared
    // after it has closed, since the dialog need not exist any longer by then.
    WhenModal([&](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        if (dialog == nullptr) {
            return false;
        }
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        folder = dialog->directory().absolutePath();
        confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        // The object name of the input line in Qt's own file dialog. If it is not found, the
        // proposal stays empty and the comparison below fails instead of crashing.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        proposed = edit != nullptr ? edit->text() : QString();
        dialog->selectNameFilter(filter);
        emit dialog->filterSelected(filter);
        dialog->selectFile(typed);
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    });
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(m_modalHandlers.empty(), 5000);
    QCOMPARE(title, QStringLiteral("Save Performance"));
    QCOMPARE(filters, QStringList({QStringLiteral("Performance Files (*.prf)"),
                                   QStringLiteral("Sysex Files (*.syx)")}));
    QCOMPARE(folder, QDir(m_folder.path()).absolutePath());
    QVERIFY(confirms);
    QCOMPARE(proposed, proposal);
    const QString path = QDir(m_folder.path()).filePath(written);
    // The file appears after the dump has arrived, so it is polled for, with a fresh QFileInfo at
    // each try. The rows write different names, so a file from an earlier row cannot satisfy this.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 0, 10000);
    // The file may be visible before the command has finished; wait for that too, so the window is
    // not closed in the middle of it.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->Commands().Performance().Pending(), PendingOperation::None,
                              10000);
}

void TestPerformanceCommands::savedFileLoadsBackUnchanged()
{
    m_settings->WriteString("", CPerformanceFileDialog::kFolderValue,
                            m_folder.path().toStdString());
    StartWindow();
    // Typed without an extension and without choosing a filter, which has to give round.prf.
    AcceptFileDialog(QStringLiteral("round"));
    Trigger(CCalderaDlg::kSaveToFile);
    QTRY_VERIFY_WITH_TIMEOUT(m_modalHandlers.empty(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->Commands().Performance().Pending(), PendingOperation::None,
                              10000);
    // The save itself asks the instrument for a dump; that traffic is dropped so that the later
    // list holds only the load.
    Drain();
    m_recorder.Take();

    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("round.prf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::vector<std::uint8_t> raw(bytes.begin(), bytes.end());
    // The file is the dump as the instrument sent it: header first, footer last.
    const std::string text = HexText(raw);
    // The address is read from the first message of the whole text, which is enough because
    // BulkAddress() looks just at the beginning.
    QVERIFY2(text.compare(0, 29, "F0 43 00 7F 00 00 00 0E 4F 00") == 0 ||
                 BulkAddress(text) == "0E 4F 00",
             text.substr(0, 40).c_str());
    std::vector<std::string> messages;
    // Cuts the file after each F7, the byte that ends a SysEx message, so that the pieces can be
    // compared with what is sent later.
    for (std::size_t start = 0; start < raw.size();) {
        std::size_t end = start;
        while (end < raw.size() && raw[end] != 0xF7) {
            ++end;
        }
        messages.push_back(HexText(std::span(raw).subspan(start, end + 1 - start)));
        start = end + 1;
    }
    // A header, 19 blocks and a footer: 21 messages.
    QCOMPARE(messages.size(), std::size(kPerformanceBlocks) + 2);
    QCOMPARE(BulkAddress(messages.front()), std::string("0E 4F 00"));
    QCOMPARE(BulkAddress(messages.back()), std::string("0F 4F 00"));

    // Change the edit buffer, then load the file: the same messages go out, then the request.
    m_instrument->Access(
        [](CVirtualMotifES &model) { model.Receive(ParameterChange(0x310000 + kPartVolume, 3)); });
    // Taken after the volume was set to 3, so it holds the state that loading has to undo.
    const auto before = ModelBlock(kEditBuffer, 0x310000);
    // The whole path: a name alone is looked up in the dialog's folder listing, which a loaded
    // machine may not have read yet ("file not found").
    AcceptFileDialog(path);
    // A shortcut works in the active window, and the save dialog has just had the focus.
    m_window->activateWindow();
    QTRY_VERIFY(m_window->isActiveWindow());
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(m_modalHandlers.empty(), 5000);
    Drain();
    std::vector<std::string> sent = m_recorder.Take();
    // More than the file's messages, because a request for the edit buffer follows them.
    QVERIFY(sent.size() > messages.size());
    QCOMPARE(std::vector<std::string>(sent.begin(), sent.begin() + messages.size()), messages);
    // Index 0 is the header and 0x310000 is the sixth block in the list, which puts part 1 at
    // index 6.
    QCOMPARE(BulkAddress(messages[6]), std::string("31 00 00"));
    QCOMPARE(ParseHexText(BulkData(messages[6])), *ModelBlock(kEditBuffer, 0x310000));
    // Shows that the load really replaced the changed volume, and that the comparison above did
    // not hold beforehand.
    QVERIFY(before != ModelBlock(kEditBuffer, 0x310000));
}

void TestPerformanceCommands::loadingAOneMessageSysexFile()
{
    StartWindow();
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("one.syx"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A single parameter change, not a dump, so a file without header and footer has to load as
    // well: its bytes go out as they are.
    const std::vector<std::uint8_t> change = ParameterChange(0x310100 + kPartVolume, 42);
    file.write(reinterpret_cast<const char *>(change.data()), static_cast<qint64>(change.size()));
    file.close();

    QString title;
    WhenModal([&](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        if (dialog == nullptr) {
            return false;
        }
        title = dialog->windowTitle();
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    });
    Trigger(CCalderaDlg::kLoadFromFile);
    QTRY_VERIFY_WITH_TIMEOUT(m_modalHandlers.empty(), 5000);
    Drain();
    QCOMPARE(title, QStringLiteral("Load Performance"));
    const std::vector<std::string> sent = m_recorder.Take();
    QVERIFY(sent.size() >= 2);
    QCOMPARE(sent.front(), HexText(change));
    // Then the edit buffer is asked for again, so the editor shows the new value.
    QVERIFY2(sent[1].find("0E 4F 00") != std::string::npos, sent[1].c_str());
    // The value from the file has reached part 2 in the instrument, not just the wire.
    QCOMPARE((*ModelBlock(kEditBuffer, 0x310100))[kPartVolume], std::uint8_t{42});
}

void TestPerformanceCommands::dialogsStartInTheFolderLastUsed()
{
    StartWindow();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder may be missing on a test machine; it is made so that it can serve as
    // the start folder.
    QDir().mkpath(documents);
    // Works on the same settings object as the window, so it sees the folder that the window's own
    // dialog stores. The settings are new for this test, so no folder is remembered at first.
    CPerformanceFileDialog files(*m_settings);
    QCOMPARE(files.StartFolder(), documents);

    // A load remembers the folder of the file.
    const QString sub = QDir(m_folder.path()).filePath(QStringLiteral("banks"));
    QVERIFY(QDir().mkpath(sub));
    QFile file(QDir(sub).filePath(QStringLiteral("x.syx")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const std::vector<std::uint8_t> change = ParameterChange(0x310000 + kPartVolume, 16);
    file.write(reinterpret_cast<const char *>(change.data()), static_cast<qint64>(change.size()));
    file.close();
    AcceptFileDialog(file.fileName());
    Trigger(CCalderaDlg::kLoadFromFile);
    QTRY_VERIFY_WITH_TIMEOUT(m_modalHandlers.empty(), 5000);
    QCOMPARE(files.StartFolder(), sub);

    // A folder that has gone leads back to the documents folder.
    QVERIFY(QDir(sub).removeRecursively());
    QCOMPARE(files.StartFolder(), documents);
}

void TestPerformanceCommands::initializeSendsTheNeutralPerformance()
{
    m_instrument->Access(
        [](CVirtualMotifES &model) { model.Receive(ParameterChange(0x310300 + kPartVolume, 7)); });
    // Part 4's volume was set to 7 before the start, as a mark that Initialize has to remove.
    StartWindow();
    QTest::mouseClick(m_window->CommandButton(CCalderaDlg::kInitButton), Qt::LeftButton);
    Drain();
    const std::vector<std::string> sent = m_recorder.Take();
    QVERIFY(sent.size() > 2);
    // The last thing sent asks for the edit buffer again.
    QVERIFY2(sent.back().find("0E 4F 00") != std::string::npos, sent.back().c_str());
    QVERIFY((*ModelBlock(kEditBuffer, 0x310300))[kPartVolume] != 7);
}

void TestPerformanceCommands::pasteAndSwapFollowTheCopies_data()
{
    QTest::addColumn<int>("copy");
    QTest::addColumn<QList<int>>("enabled");
    // A copied part can be pasted into or swapped with four parts, the one it came from included.
    // An effect can only be pasted back as the same effect, and has no swap.
    const QList<int> parts = {CCalderaDlg::kPastePart1,     CCalderaDlg::kPastePart1 + 1,
                              CCalderaDlg::kPastePart1 + 2, CCalderaDlg::kPastePart1 + 3,
                              CCalderaDlg::kSwapPart1,      CCalderaDlg::kSwapPart1 + 1,
                              CCalderaDlg::kSwapPart1 + 2,  CCalderaDlg::kSwapPart1 + 3};
    QTest::newRow("part 3") << CCalderaDlg::kCopyPart1 + 2 << parts;
    // QTest wants the value to have exactly the type of the column, which the int() ensures.
    QTest::newRow("reverb") << int(CCalderaDlg::kCopyReverb)
                            << QList<int>{CCalderaDlg::kPasteReverb};
    QTest::newRow("chorus") << int(CCalderaDlg::kCopyChorus)
                            << QList<int>{CCalderaDlg::kPasteChorus};
    QTest::newRow("master effect")
        << int(CCalderaDlg::kCopyMasterEffect) << QList<int>{CCalderaDlg::kPasteMasterEffect};
}

void TestPerformanceCommands::pasteAndSwapFollowTheCopies()
{
    QFETCH(int, copy);
    QFETCH(QList<int>, enabled);
    StartWindow();
    const QList<int> all = {
        CCalderaDlg::kPastePart1,     CCalderaDlg::kPastePart1 + 1,   CCalderaDlg::kPastePart1 + 2,
        CCalderaDlg::kPastePart1 + 3, CCalderaDlg::kSwapPart1,        CCalderaDlg::kSwapPart1 + 1,
        CCalderaDlg::kSwapPart1 + 2,  CCalderaDlg::kSwapPart1 + 3,    CCalderaDlg::kPasteReverb,
        CCalderaDlg::kPasteChorus,    CCalderaDlg::kPasteMasterEffect};
    // Nothing has been copied yet, so there is nothing to paste or swap.
    for (const int id : all) {
        QVERIFY(!m_window->Action(id)->isEnabled());
    }
    Trigger(copy);
    // The menu items are compared after the copy has settled, since its data may have to come from
    // the instrument.
    Drain();
    for (const int id : all) {
        // Checks both directions: the expected items are enabled and the others stay disabled.
        QCOMPARE(m_window->Action(id)->isEnabled(), enabled.contains(id));
    }
}

void TestPerformanceCommands::pastePartSendsTheBlockReframed()
{
    m_instrument->Access([](CVirtualMotifES &model) {
        // The two volumes differ, 111 in part 4 and 12 in part 2, so a paste that did nothing or
        // went the wrong way would show.
        model.Receive(ParameterChange(0x310300 + kPartVolume, 111));
        model.Receive(ParameterChange(0x310100 + kPartVolume, 12));
    });
    StartWindow();
    Trigger(CCalderaDlg::kCopyPart1 + 3);
    Drain();
    // Drops what the copy sent, so the list below holds the paste alone.
    m_recorder.Take();
    Trigger(CCalderaDlg::kPastePart1 + 1);
    Drain();
    const std::vector<std::string> sent = m_recorder.Take();
    // Part 4's data goes out under part 2's address, 31 01 00, between the header and footer of
    // the edit buffer.
    QCOMPARE(BulkAddresses(sent), (std::vector<std::string>{"0E 4F 00", "31 01 00", "0F 4F 00"}));
    // The checksum covers the address. Going from 31 03 00 to 31 01 00 lowers the sum by 2, so the
    // old checksum would no longer bring it to a multiple of 128.
    QVERIFY(ChecksumHolds(sent[1]));
    QCOMPARE((*ModelBlock(kEditBuffer, 0x310100))[kPartVolume], std::uint8_t{111});
    QCOMPARE(ModelBlock(kEditBuffer, 0x310100), ModelBlock(kEditBuffer, 0x310300));
}

void TestPerformanceCommands::swapExchangesTwoParts()
{
    m_instrument->Access([](CVirtualMotifES &model) {
        model.Receive(ParameterChange(0x310000 + kPartVolume, 21));
        model.Receive(ParameterChange(0x310200 + kPartVolume, 83));
    });
    StartWindow();
    // Both blocks are read before the copy, as the values that have to change places.
    const auto part1 = ModelBlock(kEditBuffer, 0x310000);
    const auto part3 = ModelBlock(kEditBuffer, 0x310200);
    Trigger(CCalderaDlg::kCopyPart1);
    Drain();
    // Swap works between the copied part and the chosen one: part 1 was copied, and kSwapPart1 + 2
    // names part 3.
    Trigger(CCalderaDlg::kSwapPart1 + 2);
    Drain();
    QCOMPARE(ModelBlock(kEditBuffer, 0x310000), part3);
    QCOMPARE(ModelBlock(kEditBuffer, 0x310200), part1);
}

void TestPerformanceCommands::copySysexMessage_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("without a colon") << "F0 43 10 7F 00 31 01 0D 64 F7"
                                     << "F0 43 10 7F 00 31 01 0D 64 F7";
    // With a colon, just the text after it and the blank is copied.
    QTest::newRow("after a colon and its blank") << "Sent: F0 43 10 7F 00 30 00 52 7F F7"
                                                 << "F0 43 10 7F 00 30 00 52 7F F7";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPerformanceCommands::copySysexMessage()
{
    QFETCH(QString, status);
    QFETCH(QString, clipboard);
    StartWindow();
    // A known text is put there first, so that in the empty row the result shows that the command
    // replaced it.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    m_window->SetStatusText(status.toStdString(), 1);
    Trigger(CCalderaDlg::kCopySysexMessage);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
}

void TestPerformanceCommands::systemSettingsPage()
{
    StartWindow();
    QString title;
    int controls = 0;
    int requested = -1;
    WhenModal([&](QWidget *widget) {
        auto *page = dynamic_cast<CPanelDlg *>(widget);
        if (page == nullptr || !page->isModal()) {
            return false;
        }
        title = page->windowTitle();
        controls = page->Panel().ControlCount();
        // The width is read from the page's opener while the page is open; the page is gone once
        // the command returns.
        requested = page->Opener().columnWidth;
        page->close();
        return true;
    });
    Trigger(CCalderaDlg::kSystemSettings);
    QVERIFY(m_modalHandlers.empty()); // the page ran modally and is closed again
    QCOMPARE(title, QStringLiteral(" System Settings"));
    QVERIFY(controls > 10);
    QCOMPARE(requested, 115);
    QVERIFY(m_window->Commands().SystemSettingsPage() == nullptr);
}

void TestPerformanceCommands::silentInstrumentStoresNothing()
{
    StartWindow();
    auto *number =
        dynamic_cast<CMidiPatchEdit *>(m_window->SelectionPanel()->FindControl("Number", -1));
    number->Binding()->SetPatch(Patch(9, Bank(0x3F, 0x40)));
    // In Voice mode the model does not answer the request for the performance, which leaves the
    // store waiting.
    m_instrument->Access([](CVirtualMotifES &model) { model.SetMode(SimMode::Voice); });
    const auto before = ModelBlock(0x4009, 0x300000);
    AnswerStoreQuestion(true);
    Trigger(CCalderaDlg::kStore);
    // Allows the command its full answer timeout and 10 seconds more for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->Commands().OutcomeBox() != nullptr,
                             CPerformanceCommands::kAnswerTimeoutMs + 10000);
    QCOMPARE(m_window->Commands().OutcomeBox()->text(),
             QStringLiteral("The instrument did not answer; nothing was stored."));
    QCOMPARE(m_window->Commands().Performance().Pending(), PendingOperation::None);
    // A dump that arrives later finishes nothing.
    m_instrument->Access([](CVirtualMotifES &model) { model.SetMode(SimMode::Performance); });
    // Back in Performance mode the instrument answers, and the dump now belongs to Receive. If the
    // old store were still pending, it would be written to 0x4009 and the comparison below would
    // fail.
    Trigger(CCalderaDlg::kReceiveFromSynth);
    Drain();
    QCOMPARE(ModelBlock(0x4009, 0x300000), before);
    QVERIFY(!Progress().isVisible());
}

void TestPerformanceCommands::copyVoiceToPerformance_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK copies the voice into part 2") << true;
    QTest::newRow("Cancel leaves the performance as it was") << false;
}

void TestPerformanceCommands::copyVoiceToPerformance()
{
    QFETCH(bool, ok);
    StartWindow();
    constexpr int kParts[] = {0x310000, 0x310100, 0x310200, 0x310300};
    std::map<int, std::optional<std::vector<std::uint8_t>>> before;
    for (const int part : kParts) {
        // The parts as they are before the command, for telling which of them changed.
        before[part] = ModelBlock(kEditBuffer, part);
    }
    // What someone copies elsewhere while the dialog is open; sent, it would change part 1.
    const std::string elsewhere = HexText(ParameterChange(0x310000 + kPartVolume, 5));
    QString backupText;
    QString title;
    bool partFollowsImportVoice = false;
    // Plays the whole dialog in one poll: reads the clipboard, replaces it, tries the check box,
    // chooses part and voice, and presses the button.
    WhenModal([&](QWidget *widget) {
        auto *dialog = qobject_cast<CImportVoiceDlg *>(widget);
        if (dialog == nullptr) {
            return false;
        }
        title = dialog->windowTitle();
        // Read before the next line overwrites it.
        backupText = QApplication::clipboard()->text();
        QApplication::clipboard()->setText(QString::fromStdString(elsewhere));
        // Two clicks lead back to the state the dialog opened with. The flag ends up true only if
        // the part list was disabled after the first click and enabled again after the second.
        dialog->ImportVoiceCheck()->click();
        partFollowsImportVoice = !dialog->PartCombo()->isEnabled();
        dialog->ImportVoiceCheck()->click();
        partFollowsImportVoice = partFollowsImportVoice && dialog->PartCombo()->isEnabled();
        // The list counts from 0, so index 1 is part 2.
        dialog->PartCombo()->setCurrentIndex(1);
        dialog->VoiceSelector()->ChangePatch(Patch(6, Bank(0x3F, 0x08))); // USER1 program 7
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        return true;
    });
    Trigger(CCalderaDlg::kCopyVoiceToPerformance);
    QTRY_VERIFY_WITH_TIMEOUT(m_modalHandlers.empty(), 10000);
    CPerformanceCommands &commands = m_window->Commands().Performance();
    // The dialog is closed long before the work is: the instrument still has to leave Voice mode
    // and get the performance back.
    QTRY_VERIFY_WITH_TIMEOUT(!commands.InVoiceMode() && !Progress().isVisible(), 10000);
    Drain();

    QCOMPARE(title, QStringLiteral("Voice Copier"));
    QVERIFY(partFollowsImportVoice);
    // The backup was on the clipboard as SysEx text, one message a line.
    QVERIFY2(backupText.startsWith(QStringLiteral("F0 43 00 7F 00 00 00 0E 4F 00")),
             qPrintable(backupText.left(40)));
    // 21 line ends for 21 messages, so the last line is ended too.
    QCOMPARE(backupText.count(QStringLiteral("\r\n")), int(std::size(kPerformanceBlocks)) + 2);

    // Request, Voice mode, the first voice of the first bank, [the voice's request], Performance
    // mode, the backup, [the voice], the request that shows the result.
    const std::vector<std::string> sent = m_recorder.Take();
    // Gives the position of the first equal message, or the size of the list when there is none. A
    // missing message therefore sorts after the ones that were sent.
    const auto at = [&sent](const std::string &message) {
        return std::find(sent.begin(), sent.end(), message) - sent.begin();
    };
    const auto size = static_cast<std::ptrdiff_t>(sent.size());
    const std::ptrdiff_t voiceMode = at("F0 43 10 7F 00 0A 00 01 00 F7");
    const std::ptrdiff_t firstVoice = at("C0 00");
    const std::ptrdiff_t voiceRequest = at("F0 43 20 7F 00 0E 0F 00 F7");
    const std::ptrdiff_t performanceMode = at("F0 43 10 7F 00 0A 00 01 01 F7");
    QVERIFY(size > 0 && sent.front() == "F0 43 20 7F 00 0E 4F 00 F7");
    // Besides the order, this leaves room for two messages between the mode change and the program
    // change, so the two positions read next lie inside the list.
    QVERIFY(voiceMode + 2 < firstVoice && firstVoice < performanceMode && performanceMode < size);
    // The bank goes out in two messages, high half then low half, before the program change, which
    // is what makes it take effect.
    QCOMPARE(sent[firstVoice - 2] + "|" + sent[firstVoice - 1], std::string("B0 00 3F|B0 20 00"));
    // After Cancel the voice is not asked for; its position is then the size of the list, the
    // comparison is false, and so is ok.
    QCOMPARE(voiceRequest < performanceMode, ok);
    // The backup starts with its header directly after the return to Performance mode, since what
    // is written into the edit buffer belongs to that mode.
    QCOMPARE(BulkAddress(sent[performanceMode + 1]), std::string("0E 4F 00"));
    QCOMPARE(sent.back(), std::string("F0 43 20 7F 00 0E 4F 00 F7"));
    QCOMPARE(at(elsewhere), size); // the clipboard's new text was never sent
    // The user's new clipboard text is left alone, not replaced by the backup when the command
    // ends.
    QCOMPARE(QApplication::clipboard()->text(), QString::fromStdString(elsewhere));

    SimMode mode = SimMode::Voice;
    m_instrument->Access([&](CVirtualMotifES &model) { mode = model.GetMode(); });
    QCOMPARE(mode, SimMode::Performance);
    for (const int part : kParts) {
        const auto now = ModelBlock(kEditBuffer, part);
        // Just part 2 may change, and just after OK: its block then starts with the chosen bank,
        // 3F 08, and program 6. The other parts, and after Cancel part 2 as well, have to come
        // back from the backup unchanged.
        if (ok && part == 0x310100) {
            QCOMPARE(std::vector<std::uint8_t>(now->begin(), now->begin() + 3),
                     (std::vector<std::uint8_t>{0x3F, 0x08, 6}));
        } else {
            QCOMPARE(now, before[part]);
        }
    }
    // The part chosen in the dialog is remembered after OK; after Cancel it stays at 0, although
    // the list had been set to 1.
    QCOMPARE(commands.VoiceOptions().zeroBasedPart, ok ? 1 : 0);
    QVERIFY(m_window->Commands().OutcomeBox() == nullptr);
    if (ok) {
        // The window is hidden by now but still holds its last title and text, so they can be
        // compared afterwards.
        QCOMPARE(Progress().windowTitle() + "|" + Progress().Text(),
                 QStringLiteral("Voice Copier|Copying voice..."));
        // The editor shows the performance with the voice's name.
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(m_window->Commands().PerformanceTitle())
                                      .section(QLatin1Char(':'), 1),
                                  QStringLiteral("User1 V007"), 5000);
    }
}

QTEST_MAIN(TestPerformanceCommands)
#include "tst_PerformanceCommands.moc"

/*
 * Drives a patch selector with simulated mouse, wheel and key events and compares what it shows
 * with what reaches a text log. Build() makes a panel from a small XML section, hands the selector
 * three banks and empties the log, so a test reads only what its own gestures caused. The fake
 * device and the patch sink write to the same log, which lets one list check the order of both.
 * Gestures change the binding's patch at once, while sending waits for a delay, so tests check the
 * two separately. Menus and the dialog hold up the gesture that opens them, so a timer armed
 * beforehand inspects and closes them. With an environment variable set, main() shows a demo
 * window instead of running the tests.
 */
#include "PanelTestSupport.h"
#include "binding/IPatchSink.h"
#include "device/BankNameMap.h"
#include "device/BankVector.h"
#include "device/CMotifES.h"
#include "device/MemorySettingsStore.h"
#include "panels/CMidiPatchEdit.h"
#include "panels/PanelColors.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/QtResources.h"
#include "sim/CVirtualMotifESService.h"

#include <QMenu>
#include <QtTest>

#include <memory>

namespace {

// Bank keys hold the high byte times 256 plus the low byte: 0x3F08 is high 63, low 8, which the
// selector shows as "063/008".
constexpr int kPre1 = 0x3F00;
constexpr int kUser1 = 0x3F08;
constexpr int kGm = 0x0000;
// Passed to FindControl() with the title "Voice" when RunDemo() looks up the selector.
constexpr int kPatchKind = 9;

/// Records "select PROGRAM HIGH LOW ch CHANNEL" and "selected ADDRESS" into the device's log.
class CRecordingPatchSink final : public IPatchSink
{
  public:
    // Keeps only a reference, so the log's owner must outlive every use of the sink. Build()
    // destroys the old panel before it replaces the device that holds the log.
    explicit CRecordingPatchSink(CBindingLog &log) : m_log(log) {}

    void SelectProgram(int program, const MidiWord &bank, int zeroBasedChannel) override
    {
        m_log.Add("select " + std::to_string(program) + " " + std::to_string(bank.high) + " " +
                  std::to_string(bank.low) + " ch " + std::to_string(zeroBasedChannel));
    }
    // A selector without an address reports kNoAddress, which is logged as "-1" instead of being
    // formatted as an address.
    void OnPatchSelected(int effectiveAddress) override
    {
        m_log.Add("selected " + (effectiveAddress == kNoAddress ? std::string("-1")
                                                                : AddressText(effectiveAddress)));
    }

  private:
    CBindingLog &m_log;
};

QStringList Lines(const std::vector<std::string> &lines)
{
    QStringList all;
    for (const std::string &line : lines) {
        all << QString::fromStdString(line);
    }
    return all;
}

// Keeps only the lines that alter the sound and drops requests and "modified". The space in the
// pattern matters: without it, "selected 310100" would also match "select".
QStringList Changes(const std::vector<std::string> &lines)
{
    return Lines(lines).filter(QRegularExpression("^(change|select) "));
}

// Marks a checked entry with " [x]", so one string comparison covers both the text and the check
// mark. For example, "063/008" becomes "063/008 [x]".
QStringList ActionTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions()) {
        texts << action->text() + (action->isChecked() ? " [x]" : "");
    }
    return texts;
}

// The voice selector reads the part's voice-dependent offsets (group 1) again after each send.
const char *const kVoiceStrip =
    R"(<section name="S"><patch title="Voice" address="31xx00" width="134" request="1"/>)"
    R"(<edit title="Cutoff" address="31xx0A" group="1"/></section>)";
// Having no address, this selector cannot send parameter changes; its choice goes out through
// IPatchSink::SelectProgram().
const char *const kNumber =
    R"(<section name="S"><patch title="Number" width="70" no_names="1" bold="1"/></section>)";

} // namespace

/// Gestures on the patch selector against a recording device: the delayed send, the selector
/// without an address, arrows, wheel and keys, and the bank menu.
class TestMidiPatchEdit : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void fiveQuickStepsSendOnePatch();
    void pendingSendSurvivesFocusLoss();
    void numberSelectsByProgramChange();
    void steps_data();
    void steps();
    void arrowIsHotWhileHeld();
    void bankMenuListsTheBanks();
    void shiftClickListsCategories();
    void menuDoesNotReopenAtOnce();
    void dialogCancelGoesBackToTheOldPatch();

  private:
    /// Builds xml's section "S" on the panel of part index 1 into a shown host, gives the
    /// selector the banks PRE1 (128), USER1 (40) and GM (128), and returns it. With a device the
    /// panel also opens dialogs on it; parameters still go to the recording sink.
    CMidiPatchEdit *Build(const std::string &xml, CMidiDevice *device = nullptr);

    // Members are destroyed in reverse order of declaration, so the panel goes first, then the
    // host, banks, sink, device and document. The panel and selector are given raw pointers to
    // these objects, so keep the panel last.
    std::unique_ptr<CXmlDocument> m_document;
    std::unique_ptr<FakeDevice> m_device;
    std::unique_ptr<CRecordingPatchSink> m_patchSink;
    std::unique_ptr<BankVector> m_banks;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<CPanel> m_panel;
};

// Qt Test calls this before each test function and before each data row, so no widgets from the
// previous run remain to take focus or events. The panel goes before the host widget it was built
// in.
void TestMidiPatchEdit::init()
{
    m_panel.reset();
    m_host.reset();
}

CMidiPatchEdit *TestMidiPatchEdit::Build(const std::string &xml, CMidiDevice *device)
{
    // The old panel and host must go before the objects below are replaced, because the panel
    // still points to the previous document, device and sink.
    m_panel.reset();
    m_host.reset();
    m_document = ElementDocument("<root>" + xml + "</root>");
    m_device = std::make_unique<FakeDevice>();
    m_patchSink = std::make_unique<CRecordingPatchSink>(m_device->log);
    m_banks = std::make_unique<BankVector>();
    // The order of adding is the order used for stepping and for the bank menu, and gives the
    // indexes 0, 1 and 2 that tests pass to GetAt(). USER1 has only 40 programs, so clamping
    // shows: its last program is 39, not 127.
    m_banks->Add(std::make_unique<BankInfo>(kPre1, 128));
    m_banks->Add(std::make_unique<BankInfo>(kUser1, 40));
    m_banks->Add(std::make_unique<BankInfo>(kGm, 128));
    m_host = std::make_unique<QWidget>();
    m_host->resize(400, 300);
    // The fake device supplies the services. The sink is then replaced so that program selections
    // land in the same log as parameter changes.
    PanelServices services = m_device->Services(m_document.get(), nullptr);
    services.patchSink = m_patchSink.get();
    services.device = device;
    m_panel = std::make_unique<CPanel>(services);
    m_panel->SetScale(1.0);
    m_panel->Init(m_host.get(), 0, 0, 24, 140);
    // Part index 1 fills the "xx" of the addresses, so 31xx00 becomes 310100.
    m_panel->BuildByName("S", 1, "");
    m_host->show();
    // Focus and popups need a window that is on the screen. If it is not exposed in time, the null
    // result makes the QVERIFY in the calling test fail.
    if (!QTest::qWaitForWindowExposed(m_host.get())) {
        return nullptr;
    }
    CMidiPatchEdit *selector = nullptr;
    for (int i = 0; i < m_panel->ControlCount() && selector == nullptr; ++i) {
        selector = dynamic_cast<CMidiPatchEdit *>(m_panel->Control(i));
    }
    if (selector != nullptr) {
        selector->SetBanks(m_banks.get());
        // Discards whatever building the panel and setting the banks logged, so the expected lists
        // start with the test's own actions.
        m_device->log.Take();
    }
    return selector;
}

void TestMidiPatchEdit::fiveQuickStepsSendOnePatch()
{
    CMidiPatchEdit *selector = Build(kVoiceStrip);
    QVERIFY(selector != nullptr);
    QCOMPARE(m_panel->Control(1), static_cast<IMidiWnd *>(selector)); // after its title label
    // The patch occupies three consecutive addresses: bank high, bank low and program. The bytes
    // 63, 8 and 5 give bank 063/008 and program 5, shown as A06 because the displayed number
    // counts from one.
    for (std::uint8_t i = 0; i < 3; ++i) {
        const std::uint8_t number[] = {0x3F, 0x08, 0x05};
        selector->Receive(ParameterChangeMessage(0x310100 + i, {number[i]}));
    }
    QCOMPARE(selector->accessibleName(), QString("063/008:A06"));
    selector->setFocus();
    // The pauses are shorter than the send delay, so each key arrives while a send is still
    // pending. Five steps take program 5 to 10, and only that last value may be sent.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(selector, Qt::Key_Down);
        QTest::qWait(30);
    }
    QCOMPARE(selector->Binding()->GetPatch().program, 10);
    QCOMPARE(selector->accessibleName(), QString("063/008:A11")); // shown at once
    // A timer never fires early: 150 ms after the last step nothing has gone out.
    QTest::qWait(150);
    QVERIFY(selector->IsSendPending());
    // Taking the log also empties it, so the "modified" expected below belongs to the delayed send
    // and not to the key presses.
    QCOMPARE(Changes(m_device->log.Take()), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(!selector->IsSendPending(), 2000);
    // The three bytes go out in address order, with "show" only on the last. The selector then
    // reads its own bytes back, followed by 31010A, the Cutoff offset in group 1, and only then
    // reports the selection.
    QCOMPARE(Lines(m_device->log.Take()),
             (QStringList{"modified", "change 310100 63", "change 310101 8",
                          "change 310102 10 show", "request 310100", "request 310101",
                          "request 310102", "request 31010A", "selected 310100"}));
    QCOMPARE(selector->toolTip(), QString("063/008:011 (A11)"));
}

void TestMidiPatchEdit::pendingSendSurvivesFocusLoss()
{
    CMidiPatchEdit *selector = Build(kVoiceStrip);
    QVERIFY(selector != nullptr);
    // Setting the patch through the binding does not start a send, so the pending one checked
    // below comes from the End key.
    selector->Binding()->SetPatch(Patch(0, Bank(63, 0)));
    // The host owns this widget as its parent and deletes it. It exists only to take the focus
    // away from the selector.
    auto *other = new QWidget(m_host.get());
    other->setFocusPolicy(Qt::StrongFocus);
    other->show();
    selector->setFocus();
    QTest::keyClick(selector, Qt::Key_End);
    QVERIFY(selector->IsSendPending());
    other->setFocus();
    QVERIFY(!selector->hasFocus());
    QTRY_VERIFY_WITH_TIMEOUT(!selector->IsSendPending(), 2000);
    // End went from program 0 to 127, the last of PRE1's 128. Losing the focus must neither drop
    // the send nor change its value.
    QCOMPARE(Changes(m_device->log.Take()),
             (QStringList{"change 310100 63", "change 310101 0", "change 310102 127 show"}));
}

void TestMidiPatchEdit::numberSelectsByProgramChange()
{
    CMidiPatchEdit *selector = Build(kNumber);
    QVERIFY(selector != nullptr);
    BankVector performances;
    // Key 0x3F40 is bank high 63, low 64, the two numbers expected in the "select" line.
    performances.Add(std::make_unique<BankInfo>(0x3F40, 128));
    selector->SetBanks(&performances);
    QCOMPARE(selector->accessibleName(), QString()); // nothing selected yet
    selector->setFocus();
    // With nothing selected, the first Down lands on program 0 and the second on program 1, shown
    // as 002.
    QTest::keyClick(selector, Qt::Key_Down); // the first performance
    QTest::keyClick(selector, Qt::Key_Down);
    QCOMPARE(selector->accessibleName(), QString("002 (A02)"));
    QTRY_VERIFY_WITH_TIMEOUT(!selector->IsSendPending(), 2000);
    // One "select" line proves that the step through program 0 was never sent. Program and channel
    // count from zero here, so program 1 is the one displayed as 002.
    QCOMPARE(Lines(m_device->log.Take()),
             (QStringList{"modified", "select 1 63 64 ch 0", "selected -1"}));
    selector->Request(); // no address: nothing to ask for
    QCOMPARE(Lines(m_device->log.Take()), QStringList());
}

// Each row gives a gesture, the patch before it and the patch expected after it; steps() runs once
// per row. The banks follow each other as PRE1, USER1, GM and wrap around at the ends.
void TestMidiPatchEdit::steps_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("fromKey");
    QTest::addColumn<int>("fromProgram");
    QTest::addColumn<int>("toKey");
    QTest::addColumn<int>("toProgram");
    QTest::newRow("lower arrow: next") << "lower" << kPre1 << 5 << kPre1 << 6;
    QTest::newRow("upper arrow: previous") << "upper" << kPre1 << 5 << kPre1 << 4;
    QTest::newRow("upper arrow wraps to the last bank") << "upper" << kPre1 << 0 << kGm << 127;
    // Stepping past the end of a bank enters the next one: USER1 ends at 39, so the next patch is
    // GM 0.
    QTest::newRow("wheel down: next") << "wheel down" << kUser1 << 39 << kGm << 0;
    QTest::newRow("wheel up: previous") << "wheel up" << kGm << 0 << kUser1 << 39;
    // The Page keys move by a whole bank and keep the program where it exists. Program 100 does
    // not exist in USER1, so it becomes 39, while Page Up from PRE1 3 wraps to GM 3.
    QTest::newRow("Page Down clamps") << "PgDown" << kPre1 << 100 << kUser1 << 39;
    QTest::newRow("Page Up wraps") << "PgUp" << kPre1 << 3 << kGm << 3;
    QTest::newRow("Home") << "Home" << kUser1 << 20 << kUser1 << 0;
    QTest::newRow("End clamps") << "End" << kUser1 << 2 << kUser1 << 39;
    QTest::newRow("Left") << "Left" << kPre1 << 5 << kPre1 << 4;
    QTest::newRow("Right") << "Right" << kPre1 << 5 << kPre1 << 6;
    QTest::newRow("Up") << "Up" << kPre1 << 5 << kPre1 << 4;
    QTest::newRow("numeric plus") << "KpPlus" << kPre1 << 5 << kPre1 << 6;
    QTest::newRow("numeric minus") << "KpMinus" << kPre1 << 5 << kPre1 << 4;
}

void TestMidiPatchEdit::steps()
{
    QFETCH(QString, gesture);
    QFETCH(int, fromKey);
    QFETCH(int, fromProgram);
    QFETCH(int, toKey);
    QFETCH(int, toProgram);
    CMidiPatchEdit *selector = Build(kVoiceStrip);
    QVERIFY(selector != nullptr);
    selector->Binding()->SetPatch(Patch(fromProgram, Bank::FromKey(fromKey)));
    selector->setFocus();
    // The arrows lie at the right edge, so x is 3 pixels inside it. The y position picks the
    // arrow: 3 from the top is the upper one, 3 from the bottom the lower one.
    const QPoint right(selector->width() - 3, 0);
    if (gesture == "lower" || gesture == "upper") {
        const QPoint at = right + QPoint(0, gesture == "lower" ? selector->height() - 3 : 3);
        QTest::mouseClick(selector, Qt::LeftButton, {}, at);
    } else if (gesture.startsWith("wheel")) {
        // Qt reports one notch of a usual wheel as 120, positive when turned away from the user,
        // which selects the previous patch.
        const int delta = gesture == "wheel up" ? 120 : -120;
        const QPointF at(10, 6);
        QWheelEvent wheel(at, selector->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(selector, &wheel);
    } else if (gesture == "PgDown") {
        QTest::keyClick(selector, Qt::Key_PageDown);
    } else if (gesture == "PgUp") {
        QTest::keyClick(selector, Qt::Key_PageUp);
    } else if (gesture == "Home") {
        QTest::keyClick(selector, Qt::Key_Home);
    } else if (gesture == "End") {
        QTest::keyClick(selector, Qt::Key_End);
    } else if (gesture == "Left") {
        QTest::keyClick(selector, Qt::Key_Left);
    } else if (gesture == "Right") {
        QTest::keyClick(selector, Qt::Key_Right);
    } else if (gesture == "Up") {
        QTest::keyClick(selector, Qt::Key_Up);
    } else if (gesture == "KpPlus") {
        QTest::keyClick(selector, Qt::Key_Plus, Qt::KeypadModifier);
    } else if (gesture == "KpMinus") {
        QTest::keyClick(selector, Qt::Key_Minus, Qt::KeypadModifier);
    }
    // The binding already holds the new patch although the send is still pending, so no wait is
    // needed before these checks.
    QCOMPARE(selector->Binding()->GetPatch().bank.GetBankKey(), toKey);
    QCOMPARE(selector->Binding()->GetPatch().program, toProgram);
    QVERIFY(selector->IsSendPending());
    QVERIFY(QApplication::activePopupWidget() == nullptr); // no gesture here opens the menu
}

void TestMidiPatchEdit::arrowIsHotWhileHeld()
{
    CMidiPatchEdit *selector = Build(kVoiceStrip);
    QVERIFY(selector != nullptr);
    selector->Binding()->SetPatch(Patch(5, Bank(63, 0)));
    const QPoint lower(selector->width() - 3, selector->height() - 3);
    // Press and release are sent separately, because the highlight exists only between them and a
    // complete click would hide it.
    QTest::mousePress(selector, Qt::LeftButton, {}, lower);
    QCOMPARE(selector->GetHotArrow(), HotArrow::Lower);
    QTest::mouseRelease(selector, Qt::LeftButton, {}, lower);
    QCOMPARE(selector->GetHotArrow(), HotArrow::None);
    const QPoint upper(selector->width() - 3, 3);
    QTest::mousePress(selector, Qt::LeftButton, {}, upper);
    QCOMPARE(selector->GetHotArrow(), HotArrow::Upper);
    QTest::mouseRelease(selector, Qt::LeftButton, {}, upper);
    // The lower arrow went from 5 to 6 and the upper one back to 5, so both clicks took effect and
    // cancel out.
    QCOMPARE(selector->Binding()->GetPatch().program, 5);
}

void TestMidiPatchEdit::bankMenuListsTheBanks()
{
    CMidiPatchEdit *selector = Build(kVoiceStrip);
    QVERIFY(selector != nullptr);
    selector->Binding()->SetPatch(Patch(2, Bank(63, 8)));
    // The ampersand checks the escaping: Qt menus treat a single "&" as a shortcut marker, so the
    // entry must contain "&&" to display one.
    m_banks->GetAt(1).SetName(0, "Pf:A&B");
    QStringList top;
    QStringList user;
    // Must be armed before the click, which returns only after the menu has closed. If no menu is
    // open when it fires, the lists stay empty and the comparisons below fail.
    QTimer::singleShot(50, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        top = ActionTexts(*menu);
        if (QMenu *submenu = menu->actions().at(1)->menu()) {
            user = ActionTexts(*submenu);
        }
        // Ends the menu's event loop. Without it the click below would not return.
        menu->close();
    });
    QTest::mouseClick(selector, Qt::LeftButton, {}, QPoint(10, 6));
    // The check marks follow the current patch: USER1 in the top menu and program 2, shown as A03,
    // in its submenu. A program without a name is listed as "---".
    QCOMPARE(top, (QStringList{"063/000", "063/008 [x]", "000/000"}));
    QCOMPARE(user.size(), 40);
    QCOMPARE(user.at(0), QString("A01  Pf:A&&B"));
    QCOMPARE(user.at(2), QString("A03  --- [x]"));
    QCOMPARE(selector->Binding()->GetPatch().program, 2); // closed without a choice
    // Opening and closing the menu without choosing must not schedule a send.
    QVERIFY(!selector->IsSendPending());
}

void TestMidiPatchEdit::shiftClickListsCategories()
{
    CMidiPatchEdit *selector = Build(kVoiceStrip);
    QVERIFY(selector != nullptr);
    // The part of a name before the colon is its category. "Pf" appears in two banks, so its
    // submenu must gather patches from both.
    m_banks->GetAt(0).SetName(0, "Pf:Grand");
    m_banks->GetAt(0).SetName(1, "Or:Jazz");
    m_banks->GetAt(2).SetName(0, "Pf:Upright");
    // This is GM program 0, "Pf:Upright", so both the "Pf" category and that entry are expected to
    // be checked.
    selector->Binding()->SetPatch(Patch(0, Bank(0, 0)));
    QStringList top;
    QStringList pianos;
    QTimer::singleShot(50, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        top = ActionTexts(*menu);
        if (QMenu *submenu = menu->actions().at(0)->menu()) {
            pianos = ActionTexts(*submenu);
        }
        menu->close();
    });
    QTest::mouseClick(selector, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 6));
    QCOMPARE(top, (QStringList{"Pf [x]", QString::fromUtf8("Or \u2014 Organ")}));
    // Entries run in bank order and carry the bank number, which tells patches of one category
    // apart. Programs without a name are not listed.
    QCOMPARE(pianos, (QStringList{"063/000:Pf:Grand", "000/000:Pf:Upright [x]"}));
}

void TestMidiPatchEdit::menuDoesNotReopenAtOnce()
{
    CMidiPatchEdit *selector = Build(kVoiceStrip);
    QVERIFY(selector != nullptr);
    selector->Binding()->SetPatch(Patch(0, Bank(63, 0)));
    // Alt+Down opens it too; the choice of another patch is taken.
    QTimer::singleShot(50, this, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        QMenu *gm = menu->actions().at(2)->menu();
        if (gm == nullptr) {
            menu->close();
            return;
        }
        // Walks the menu by keyboard: Right opens the GM submenu at index 2, and Return picks its
        // entry at index 4, which is program 4.
        menu->setActiveAction(menu->actions().at(2));
        QTest::keyClick(menu, Qt::Key_Right);
        gm->setActiveAction(gm->actions().at(4));
        QTest::keyClick(gm, Qt::Key_Return);
    });
    selector->setFocus();
    QTest::keyClick(selector, Qt::Key_Down, Qt::AltModifier);
    // GM has bank key 0, so the patch code is just the program number, 4.
    QCOMPARE(selector->Binding()->GetPatch().GetCode(), 4);
    QVERIFY(selector->IsSendPending());
    QCOMPARE(selector->toolTip(), QString("000/000:005 (A05)"));
    bool reopened = false;
    // If the click below did open a menu, it would block until this timer records the popup and
    // closes it.
    QTimer::singleShot(30, this, [&reopened] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            reopened = true;
            popup->close();
        }
    });
    QTest::mouseClick(selector, Qt::LeftButton, {}, QPoint(10, 6));
    // When no menu opens, the click returns at once. Waiting longer than the timer's 30 ms lets it
    // run while the captured local still exists.
    QTest::qWait(60);
    QVERIFY(!reopened);
}

void TestMidiPatchEdit::dialogCancelGoesBackToTheOldPatch()
{
    // Registers the compiled-in resource collection explicitly, which Qt needs when such a
    // collection is linked from a static library.
    Q_INIT_RESOURCE(caldera);
    CVirtualMotifESService sim(SimOptions{}, SimDelivery::Synchronous);
    CQtUiDispatcher dispatcher;
    CMemorySettingsStore settings;
    CQtResources resources;
    // Holds references to the objects above, so they are declared first and destroyed after it.
    CMotifES device(sim.Service(), dispatcher, settings, resources, "");
    CMidiPatchEdit *selector = Build(kVoiceStrip, &device);
    QVERIFY(selector != nullptr);
    selector->Binding()->SetPatch(Patch(5, Bank(63, 0)));
    // Both flags start with the value that fails the checks, so the test cannot pass if the timer
    // below never finds the dialog.
    bool refreshDuringDialog = true;
    bool dialogSeen = false;
    QTimer::singleShot(50, this, [&] {
        dialogSeen = selector->PatchDialog() != nullptr &&
                     QApplication::activeModalWidget() == selector->PatchDialog();
        refreshDuringDialog = selector->Binding()->RefreshAllowed();
        // Bank 63/8 with program 9 differs from the starting patch in both bank and program, so
        // the preview and the later restore cannot be confused in the log.
        selector->PreviewPatch(Patch(9, Bank(63, 8)).GetCode()); // the user tries another one
    });
    // The preview goes out while the dialog is open, without refreshing the voice's offsets.
    QTimer::singleShot(50 + 400, this, [&] {
        if (selector->PatchDialog() != nullptr) {
            selector->PatchDialog()->reject();
        }
    });
    selector->setFocus();
    // Return opens the dialog, and this call comes back only after it has closed. Both timers
    // therefore have to be armed already.
    QTest::keyClick(selector, Qt::Key_Return);
    QVERIFY(dialogSeen);
    QVERIFY(!refreshDuringDialog);
    QVERIFY(selector->Binding()->RefreshAllowed());
    // Compared with a normal send, the request for 31010A is missing, because refreshing is off
    // while the dialog is open. The restored patch is still waiting for its delay, so it is not in
    // this list yet.
    QCOMPARE(
        Lines(m_device->log.Take()),
        (QStringList{"modified", "change 310100 63", "change 310101 8", "change 310102 9 show",
                     "request 310100", "request 310101", "request 310102", "selected 310100"}));
    // Cancel: the patch from before the dialog is shown and sent again.
    QCOMPARE(selector->Binding()->GetPatch().GetCode(), Patch(5, Bank(63, 0)).GetCode());
    QVERIFY(selector->IsSendPending());
    QTRY_VERIFY_WITH_TIMEOUT(!selector->IsSendPending(), 2000);
    QCOMPARE(Changes(m_device->log.Take()),
             (QStringList{"change 310100 63", "change 310101 0", "change 310102 5 show"}));
    // The device is a local that ends with this function, while the panel is a member that would
    // live on until the next init().
    m_panel.reset(); // before the device it is attached to
    m_host.reset();
}

namespace {

/// With CALDERA_PATCH_DEMO set ("strip" or "menu"), shows the header and the strip of part 1
/// built from the program's template, its Voice selector on the shipped voice banks, and with
/// "menu" its bank menu opened, until the program is stopped: a way to look at the selector.
int RunDemo(const QByteArray &what)
{
    // Static objects last until the program ends, so the panels can keep using the templates,
    // device and banks for as long as the event loop runs.
    static ShippedTemplates shipped;
    static FakeDevice device;
    static BankNameMap bankNames;
    static BankVector voices;
    voices.Load(shipped.valueLists, kVoiceBanksList, bankNames, "");
    const PanelServices services = device.Services(&shipped.document, &shipped.valueLists);
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPalette colors = window->palette();
    colors.setColor(QPalette::Window, PanelColors(nullptr).Role(ColorRole::Workspace));
    window->setPalette(colors);
    window->setAutoFillBackground(true);
    window->resize(520, 90);
    auto *strip = new CPanel(services);
    // The strip is built first because BuildHeader() takes the finished strip as its source.
    strip->SetGridMode(false);
    strip->Init(window, 10, 40, 32, 78);
    strip->BuildByName("Perf:Part", 0, "");
    auto *header = new CPanel(services);
    header->SetGridMode(false);
    header->Init(window, 10, 15, 24, 100);
    header->BuildHeader(*strip);
    // The cast gives null if the control is missing or of another type; the demo then ends with
    // exit code 1 without showing a window.
    auto *selector = dynamic_cast<CMidiPatchEdit *>(strip->FindControl("Voice", kPatchKind));
    if (selector == nullptr) {
        return 1;
    }
    // Strip and header are separate panels, so both must be set to the same tab for the titles to
    // match the controls below them.
    strip->SelectTab(0);
    header->SelectTab(0);
    selector->SetBanks(&voices);
    selector->Binding()->SetPatch(Patch(17, Bank(63, 8)));
    selector->update();
    window->show();
    if (what == "menu") {
        // Waits until the event loop runs and the window is up, then clicks the selector's field
        // away from its arrows. With the selector as context object, the timer is dropped if the
        // selector is destroyed first.
        QTimer::singleShot(300, selector, [selector] {
            QTest::mouseClick(selector, Qt::LeftButton, {}, QPoint(10, 6));
        });
    }
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    // Widgets need the application object, so it is created before both the demo and the tests.
    QApplication app(argc, argv);
    const QByteArray demo = qgetenv("CALDERA_PATCH_DEMO");
    // Any value that is not empty starts the demo, but only "menu" also opens the bank menu.
    if (!demo.isEmpty()) {
        return RunDemo(demo);
    }
    TestMidiPatchEdit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CMidiPatchEdit.moc"

// The whole editor window against the in-process virtual instrument: it connects, receives the
// performance into its panels, sends keyboard edits, asks for Performance mode when the
// instrument does not answer, moves between pages and part strips by keyboard, takes the PLG
// board names and writes the colour scheme when it closes. Also the program itself: a second
// instance ends at once, and the start script's switch stores the virtual instrument as ports.

#include "EditorWindowFixture.h"
#include "ParameterChange.h"
#include "app/CCalderaApp.h"
#include "app/CCalderaDlg.h"
#include "app/HotKeys.h"
#include "binding/CEditBinding.h"
#include "device/CMotifES.h"
#include "device/IMidiPanel.h"
#include "device/MemorySettingsStore.h"
#include "panels/CMidiCaptionCtrl.h"
#include "panels/CMidiEdit.h"
#include "panels/CMidiTabCtrl.h"
#include "panels/CPanel.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/QtResources.h"
#include "sim/CVirtualMotifESService.h"

#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// The kind EditOf passes to FindControl; the cast there still checks the control's class.
constexpr int kEditKind = 5;
// The three address bytes are 31 01 0D, and the middle one is the part index. Part 1, index 0, has
// its volume at 0x31000D.
constexpr int kPartVolume = 0x31010D;   // part 2 (index 1) Volume
constexpr int kCommonVolume = 0x300052; // performance Volume
constexpr int kCategory = 0x30000C;     // performance category

// Gives null for a null panel and for a control that is not a CMidiEdit. BindingValue accepts that
// null, so the two can be nested inside a polling check.
CMidiEdit *EditOf(CPanel *panel, const char *title)
{
    return panel != nullptr ? dynamic_cast<CMidiEdit *>(panel->FindControl(title, kEditKind))
                            : nullptr;
}

// -1 stands for a missing edit or binding. A MIDI data byte lies between 0 and 127, so a polling
// comparison cannot mistake -1 for a value and simply goes on waiting.
int BindingValue(const CMidiEdit *edit)
{
    return edit != nullptr && edit->Binding() != nullptr ? edit->Binding()->Value() : -1;
}

/// A panel that only records the hot keys the device hands it.
class CHotKeyRecorder final : public IMidiPanel
{
  public:
    // Registered with the device from construction to destruction, so the device must outlive the
    // recorder. A local recorder meets this: it is gone before cleanup destroys the window that
    // owns the device.
    explicit CHotKeyRecorder(CMidiDevice &device) : m_device(device) { m_device.AddPanel(this); }
    ~CHotKeyRecorder() override { m_device.RemovePanel(this); }
    const CMidiDevice *GetMidiDevice() const override { return &m_device; }
    void ReceiveAll(const CMidiBuffer &) override {}
    void LearnNote(int, int) override {}
    void ControlChange(int, int) override {}
    void RequestAll(int, int) override {}
    // Keeps one entry per delivery, in order, so a key delivered twice shows up as two codes.
    void HotKeyAll(int keyCode) override { codes.push_back(keyCode); }

    std::vector<int> codes;

  private:
    CMidiDevice &m_device;
};

} // namespace

// Qt Test runs init and cleanup around each test function and each of its data rows, so no row
// sees the window, settings or instrument memory of another. QObject has to stay the first base
// class, as moc requires.
class TestCalderaDlg : public QObject, private CEditorWindowFixture
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void connectsAndShowsThePerformance();
    void everyControlFitsTheWindow();
    void withoutPortsNothingIsRequested();
    void keyboardEditReachesTheInstrument();
    void patchSelectionReloadsWithoutWatchdog_data();
    void patchSelectionReloadsWithoutWatchdog();
    void watchdogAsksForPerformanceMode_data();
    void watchdogAsksForPerformanceMode();
    void ctrlTabWrapsAroundThePages_data();
    void ctrlTabWrapsAroundThePages();
    void ctrlBracketsMoveAcrossPartStrips_data();
    void ctrlBracketsMoveAcrossPartStrips();
    void ctrlDigitFromCommonPanelGoesToThePartsVoice();
    void keysNotConsumedReachThePanels_data();
    void keysNotConsumedReachThePanels();
    void plgStripsTakeTheBoardNames_data();
    void plgStripsTakeTheBoardNames();
    void enterAndEscapeDoNotClose();
    void closingWritesTheColours();
    void pagePictures();

    void hotKeyCodes_data();
    void hotKeyCodes();
    void virtualInstrumentSwitch_data();
    void virtualInstrumentSwitch();
    void secondInstanceEndsAtOnce();

  private:
    // These helpers are not slots, so Qt Test does not run them as tests.
    void StartWindow();
    void WaitForPerformance();
    void ModelDo(const std::function<void(CVirtualMotifES &)> &use);
};

void TestCalderaDlg::init()
{
    // The default port makes the settings name the virtual instrument in both directions, so a
    // window started without further changes connects by itself.
    InitWindowFixture();
}

void TestCalderaDlg::cleanup()
{
    // Qt Test calls this after a failed test as well, so the window goes before the instrument in
    // that case too.
    ResetWindowFixture();
}

void TestCalderaDlg::StartWindow()
{
    // Ports and zoom are read from m_settings, so a test that needs others writes them before this
    // call.
    ShowWindow();
}

/// Settled, and part 2's volume shows the instrument's value.
void TestCalderaDlg::WaitForPerformance()
{
    // A quiet send queue does not yet prove that the panels show the new values, so one control is
    // polled afterwards as well.
    WaitUntilSettled();
    // The expected value is read from the instrument, which keeps the tests independent of the
    // performance it starts with. It is empty for an address outside every block and must be
    // checked before it is dereferenced.
    const std::optional<int> volume = ModelByte(kPartVolume);
    QVERIFY(volume.has_value());
    QTRY_COMPARE_WITH_TIMEOUT(BindingValue(EditOf(m_window->PartStrip(1), "Volume")), *volume,
                              10000);
}

void TestCalderaDlg::ModelDo(const std::function<void(CVirtualMotifES &)> &use)
{
    // Callers bring results out through captured locals and read them right after this call, so
    // Access has to finish running use before it returns.
    m_sim->Host().Access(use);
}

void TestCalderaDlg::connectsAndShowsThePerformance()
{
    StartWindow();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Caldera"));
    // The connection is made after the window is shown, so the text is polled and not compared
    // once.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->StatusText(0), QStringLiteral("Motif ES7 connected"),
                              10000);
    WaitForPerformance();

    // Every panel picked its values out of the dump.
    QTRY_COMPARE_WITH_TIMEOUT(BindingValue(EditOf(m_window->CommonPanel(), "Volume")),
                              *ModelByte(kCommonVolume), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(BindingValue(EditOf(m_window->SelectionPanel(), "Cat")),
                              *ModelByte(kCategory), 5000);
    for (int part = 0; part < CCalderaDlg::kPartStripCount; ++part) {
        // The part index goes into the middle address byte: part 1 gives 0x31010D, the same as
        // kPartVolume, and part 3 gives 0x31030D.
        const int address = 0x31000D | (part << 8);
        QTRY_COMPARE_WITH_TIMEOUT(BindingValue(EditOf(m_window->PartStrip(part), "Volume")),
                                  *ModelByte(address), 5000);
    }

    // The window's fixed parts.
    QCOMPARE(m_window->PageCount(), 8);
    QCOMPARE(m_window->PageTabs()->tabText(0), QStringLiteral("General"));
    QCOMPARE(m_window->PageTabs()->tabText(7), QStringLiteral("Controllers"));
    QCOMPARE(m_window->CurrentPage(), 0);
    QCOMPARE(m_window->PartsTitlePanel()->GetTitle(), std::string("Performance Parts - General"));
    QVERIFY(m_window->CommandButton(CCalderaDlg::kReceiveButton)->isEnabled());
    QVERIFY(m_window->CommandButton(CCalderaDlg::kStoreButton)->isEnabled());
    QVERIFY(m_window->Action(CCalderaDlg::kAbout)->isEnabled());
    QVERIFY(!m_window->Action(CCalderaDlg::kPastePart1)->isEnabled());
    // The offset picks the fourth swap action, so the ids of the swap actions must stay
    // consecutive.
    QVERIFY(!m_window->Action(CCalderaDlg::kSwapPart1 + 3)->isEnabled());
    // Checked for null first because the next line dereferences the action.
    QVERIFY(m_window->Action(CCalderaDlg::kPasteChorus) != nullptr);
    QVERIFY(!m_window->Action(CCalderaDlg::kPasteChorus)->isEnabled());
}

void TestCalderaDlg::everyControlFitsTheWindow()
{
    StartWindow();
    // A widget's geometry is relative to its parent, so comparing it with this rectangle makes
    // sense only while the controls are placed in the central widget's coordinates.
    const QRect client = m_window->centralWidget()->rect();
    std::vector<CPanel *> panels = {m_window->SelectionPanel(), m_window->CommonPanel(),
                                    m_window->PartsTitlePanel(), m_window->HeaderRow()};
    for (int part = 0; part < CCalderaDlg::kPartStripCount; ++part) {
        panels.push_back(m_window->PartStrip(part));
    }
    for (int plg = 0; plg < CCalderaDlg::kPlgStripCount; ++plg) {
        panels.push_back(m_window->PlgStrip(plg));
    }
    // Every page of the strips, not only the one shown.
    for (const CPanel *panel : panels) {
        for (int i = 0; i < panel->ControlCount(); ++i) {
            IMidiWnd *control = panel->Control(i);
            // Control may answer null for an index below ControlCount; such a slot has nothing to
            // measure.
            if (control == nullptr) {
                continue;
            }
            const QRect place = control->GetWindow()->geometry();
            // An empty rectangle passes, since a control without width or height covers nothing.
            // The title is the failure message, to name the control that sticks out.
            QVERIFY2(place.isEmpty() || client.contains(place),
                     qPrintable(QString::fromStdString(control->GetInfo().title)));
        }
    }
    QVERIFY(client.contains(m_window->PageTabs()->geometry()));
    // Stricter than contains, which would let the tabs reach the last pixel row. In a client area
    // 600 pixels high the last row is 599, so the tabs may end at 598 at the lowest.
    QVERIFY(m_window->PageTabs()->geometry().bottom() < client.bottom());
}

void TestCalderaDlg::withoutPortsNothingIsRequested()
{
    // Replaces the port names written by init, and must come before the window is started.
    m_settings->WriteString("", "MidiIn", "");
    m_settings->WriteString("", "MidiOut", "");
    StartWindow();
    QCOMPARE(m_window->StatusText(0), QStringLiteral("Not connected"));
    // Twice the connect delay leaves time for a delayed attempt to show itself before the state is
    // checked.
    QTest::qWait(2 * CCalderaDlg::kConnectDelayMs);
    QCOMPARE(m_window->Device().GetConnectionState(), 0);
    // The key and the Receive button are tried separately; an armed watchdog would reveal that
    // either of them had started a request.
    QTest::keyClick(m_window.get(), Qt::Key_F5);
    QVERIFY(!m_window->IsWatchdogArmed());
    QTest::mouseClick(m_window->CommandButton(CCalderaDlg::kReceiveButton), Qt::LeftButton);
    QVERIFY(!m_window->IsWatchdogArmed());
    QCOMPARE(m_window->StatusText(0), QStringLiteral("Not connected"));
}

void TestCalderaDlg::patchSelectionReloadsWithoutWatchdog_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("reloads");
    // -1 takes the place of a parameter address when a whole performance was chosen; 0x310000 lies
    // in the block of the part with index 0.
    QTest::newRow("a performance number reloads") << -1 << true;
    QTest::newRow("a part's voice does not") << 0x310000 << false;
}

void TestCalderaDlg::patchSelectionReloadsWithoutWatchdog()
{
    QFETCH(int, address);
    QFETCH(bool, reloads);
    StartWindow();
    WaitForPerformance();
    // Adding 9 modulo 128 gives a value that is still a data byte and never the old one: 100
    // becomes 109, 120 becomes 1.
    const int changed = (*ModelByte(kPartVolume) + 9) % 128;
    // The change is made in the instrument and not through the editor, so the panel shows it only
    // after the performance has been fetched again.
    ModelDo([&](CVirtualMotifES &model) { model.Receive(ParameterChange(kPartVolume, changed)); });

    m_window->OnPatchSelected(address);
    // Checked in both rows: unlike F5, choosing a patch leaves the watchdog unarmed even when it
    // reloads.
    QVERIFY(!m_window->IsWatchdogArmed());
    CMidiEdit *volume = EditOf(m_window->PartStrip(1), "Volume");
    if (reloads) {
        QTRY_COMPARE_WITH_TIMEOUT(BindingValue(volume), changed, 5000);
    } else {
        // There is no event to wait for when nothing should happen, so a reload gets a fixed time
        // in which it would show.
        QTest::qWait(300);
        QVERIFY(BindingValue(volume) != changed);
    }
}

void TestCalderaDlg::keyboardEditReachesTheInstrument()
{
    StartWindow();
    WaitForPerformance();
    CMidiEdit *volume = EditOf(m_window->PartStrip(1), "Volume");
    QVERIFY(volume != nullptr);
    const int before = *ModelByte(kPartVolume);
    // At 127 the key would have no room to add one, and the test could not tell an edit from none.
    QVERIFY(before < 127);

    volume->setFocus();
    QTest::keyClick(volume, Qt::Key_Up);
    // The instrument's memory comes first, as it proves that the edit was sent; the control alone
    // could change without any message.
    QTRY_COMPARE_WITH_TIMEOUT(*ModelByte(kPartVolume), before + 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(BindingValue(volume), before + 1, 5000);
    // The last parameter change sent is shown in the second status part.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->StatusText(1).contains(QStringLiteral("31 01 0D")), 5000);
}

void TestCalderaDlg::watchdogAsksForPerformanceMode_data()
{
    QTest::addColumn<bool>("answerYes");
    QTest::newRow("yes switches the mode and reloads") << true;
    QTest::newRow("no leaves the instrument as it is") << false;
}

void TestCalderaDlg::watchdogAsksForPerformanceMode()
{
    QFETCH(bool, answerYes);
    StartWindow();
    WaitForPerformance();

    // The instrument's part 2 volume changes behind the editor's back, then it goes to Voice
    // mode, where it does not answer performance requests.
    const int changed = (*ModelByte(kPartVolume) + 17) % 128;
    ModelDo([&](CVirtualMotifES &model) {
        model.Receive(ParameterChange(kPartVolume, changed));
        model.SetMode(SimMode::Voice);
    });

    QString asked;
    QString title;
    // The question is answered from a timer because a modal box can hold up the code that opened
    // it in an event loop of its own, where timers still fire. Each tick does nothing until a
    // message box is the active modal widget.
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        // Text and title are copied before the click, which closes the box. The checks further
        // down work on the copies only.
        asked = box->text();
        title = box->windowTitle();
        box->button(answerYes ? QMessageBox::Yes : QMessageBox::No)->click();
        answer.stop();
    });
    answer.start();

    QTest::keyClick(m_window.get(), Qt::Key_F5);
    // Checked at once after the key, before the instrument's silence can lead to the question.
    QVERIFY(m_window->IsWatchdogArmed());
    QTRY_COMPARE_WITH_TIMEOUT(asked, QStringLiteral("Do you want to switch to Performance mode?"),
                              10000);
    QCOMPARE(title, QStringLiteral("Performance Mode Needed"));

    CMidiEdit *volume = EditOf(m_window->PartStrip(1), "Volume");
    if (answerYes) {
        // The lambda is called inside the macro, so each poll asks the model for its mode again. A
        // value computed beforehand would never change while waiting.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                bool performance = false;
                ModelDo([&](CVirtualMotifES &model) {
                    performance = model.GetMode() == SimMode::Performance;
                });
                return performance;
            }(),
            5000);
        // The changed volume can reach the panel only through a second request, so this shows that
        // the editor reloads by itself after switching the mode.
        QTRY_COMPARE_WITH_TIMEOUT(BindingValue(volume), changed, 5000);
        QVERIFY(!m_window->IsWatchdogArmed());
    } else {
        // After No nothing may happen, so time is allowed for a late switch or reload before the
        // mode, the old volume and the watchdog are checked.
        QTest::qWait(300);
        bool voice = false;
        ModelDo([&](CVirtualMotifES &model) { voice = model.GetMode() == SimMode::Voice; });
        QVERIFY(voice);
        QVERIFY(BindingValue(volume) != changed);
        QVERIFY(!m_window->IsWatchdogArmed());
    }
}

void TestCalderaDlg::ctrlTabWrapsAroundThePages_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("expected");
    QTest::newRow("next page") << 2 << false << 3;
    // There are eight pages, 0 to 7, so one step on from 7 gives 0 and one step back from 0 gives
    // 7. A page added or removed changes both wrapping rows.
    QTest::newRow("next from the last page wraps to the first") << 7 << false << 0;
    QTest::newRow("previous page") << 3 << true << 2;
    QTest::newRow("previous from the first page wraps to the last") << 0 << true << 7;
}

void TestCalderaDlg::ctrlTabWrapsAroundThePages()
{
    QFETCH(int, start);
    QFETCH(bool, backwards);
    QFETCH(int, expected);
    StartWindow();
    m_window->SelectPage(start);

    // The key arrives while a control of a strip holds the focus.
    CMidiEdit *volume = EditOf(m_window->PartStrip(0), "Volume");
    QVERIFY(volume != nullptr);
    volume->setFocus();
    if (backwards) {
        // Qt reports Tab with Shift as Key_Backtab, so the backwards rows must send that key and
        // not Key_Tab with Shift.
        QTest::keyClick(volume, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    } else {
        QTest::keyClick(volume, Qt::Key_Tab, Qt::ControlModifier);
    }
    QCOMPARE(m_window->CurrentPage(), expected);
    QCOMPARE(m_window->PageTabs()->currentIndex(), expected);
    // The expected title is built from the tab's own label, so renaming a page does not break this
    // test.
    const std::string page = m_window->PageTabs()->tabText(expected).toStdString();
    QCOMPARE(m_window->PartsTitlePanel()->GetTitle(), "Performance Parts - " + page);
    // Each strip and the header row has a current tab of its own, so one of them could stay behind
    // while the page tabs move on.
    for (int part = 0; part < CCalderaDlg::kPartStripCount; ++part) {
        QCOMPARE(m_window->PartStrip(part)->CurrentTab(), expected);
    }
    for (int plg = 0; plg < CCalderaDlg::kPlgStripCount; ++plg) {
        QCOMPARE(m_window->PlgStrip(plg)->CurrentTab(), expected);
    }
    QCOMPARE(m_window->HeaderRow()->CurrentTab(), expected);
    // Volume belongs to the first page.
    QCOMPARE(volume->isVisible(), expected == 0);
}

void TestCalderaDlg::ctrlBracketsMoveAcrossPartStrips_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    // The columns hold indexes from 0 while the row names count strips from 1: strip 4 is index 3,
    // and Ctrl+2 leads to index 1.
    QTest::newRow("] moves to the next strip") << 1 << int(Qt::Key_BracketRight) << 2;
    QTest::newRow("] from strip 4 wraps to strip 1") << 3 << int(Qt::Key_BracketRight) << 0;
    QTest::newRow("[ moves to the previous strip") << 2 << int(Qt::Key_BracketLeft) << 1;
    QTest::newRow("[ from strip 1 wraps to strip 4") << 0 << int(Qt::Key_BracketLeft) << 3;
    QTest::newRow("Ctrl+2 keeps the control") << 3 << int(Qt::Key_2) << 1;
}

void TestCalderaDlg::ctrlBracketsMoveAcrossPartStrips()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    StartWindow();
    CMidiEdit *volume = EditOf(m_window->PartStrip(from), "Volume");
    QVERIFY(volume != nullptr);
    volume->setFocus();
    const auto [strip, index] = m_window->FocusPosition();
    QCOMPARE(strip, from);
    // With an index above 0, keeping the same control can be told apart from falling back to the
    // first one in the new strip.
    QVERIFY(index > 0);

    QTest::keyClick(volume, static_cast<Qt::Key>(key), Qt::ControlModifier);
    QCOMPARE(m_window->FocusPosition(), std::make_pair(to, index));
    // Checked on the widget as well, since equal indexes prove the same control only while the
    // strips list their controls in the same order.
    QCOMPARE(m_window->focusWidget(), EditOf(m_window->PartStrip(to), "Volume"));
}

void TestCalderaDlg::ctrlDigitFromCommonPanelGoesToThePartsVoice()
{
    StartWindow();
    CMidiEdit *common = EditOf(m_window->CommonPanel(), "Volume");
    QVERIFY(common != nullptr);
    common->setFocus();
    // A strip of -1 means that the focus is outside the part strips, so there is no position
    // within a strip to carry over.
    QCOMPARE(m_window->FocusPosition().first, -1);

    // Digits count from 1 and strips from 0, so Ctrl+3 leads to strip 2.
    QTest::keyClick(common, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(m_window->FocusPosition().first, 2);
    // The voice selector when the panels build it; otherwise the strip's first focusable control.
    if (IMidiWnd *voice = m_window->PartStrip(2)->FindControl("Voice", -1)) {
        QCOMPARE(m_window->focusWidget(), voice->GetWindow());
    }
}

void TestCalderaDlg::keysNotConsumedReachThePanels_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("code"); // -1: consumed by the window
    // Letters and digits are expected as their character codes, M as 77 and 1 as 49, whatever the
    // modifiers; function keys have numbers of their own, listed in hotKeyCodes_data.
    QTest::newRow("F8 toggles hot-key boxes") << int(Qt::Key_F8) << 0 << 119;
    QTest::newRow("a letter") << int(Qt::Key_M) << 0 << int('M');
    QTest::newRow("Ctrl+1 moves the focus and is passed on")
        << int(Qt::Key_1) << int(Qt::ControlModifier) << int('1');
    QTest::newRow("Ctrl+Tab is consumed") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << -1;
    QTest::newRow("F5 is consumed") << int(Qt::Key_F5) << 0 << -1;
    QTest::newRow("F6 is consumed") << int(Qt::Key_F6) << 0 << -1;
}

void TestCalderaDlg::keysNotConsumedReachThePanels()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, code);
    // With no ports there is no transfer to wait for, and F5 finds nothing to request.
    m_settings->WriteString("", "MidiIn", "");
    m_settings->WriteString("", "MidiOut", "");
    StartWindow();
    // Made after the window because it needs its device. As a local it also unregisters before
    // cleanup destroys that device.
    CHotKeyRecorder recorder(m_window->Device());
    CMidiEdit *volume = EditOf(m_window->PartStrip(0), "Pan");
    QVERIFY(volume != nullptr);
    volume->setFocus();
    // F6 runs Store, which asks where to store: that question is closed unanswered.
    QTimer closer;
    // The timer runs during the key click, which may not return while the question is open. An
    // active popup is closed first, and a modal window only when there is none.
    QObject::connect(&closer, &QTimer::timeout, &closer, [] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popup->close();
        } else if (QWidget *modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    closer.start(50);
    // Sent to the focused control: the key passes its parents on the way up, yet counts once.
    QTest::keyClick(volume, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    if (code == -1) {
        QVERIFY(recorder.codes.empty());
    } else {
        // The whole list is compared, so a second delivery of the same key fails the test just as
        // a wrong code does.
        QCOMPARE(recorder.codes, std::vector<int>{code});
    }
}

void TestCalderaDlg::plgStripsTakeTheBoardNames_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    // The caption is the part of the board name after the hyphen here: PLG150-AN gives AN. An
    // empty Name is not the same as a missing section: the first disables the strip, the second
    // keeps the caption P1.
    QTest::newRow("a board name ending in AN") << "[PLG1]\nName=PLG150-AN\nTotal=0\n"
                                               << "AN" << true;
    QTest::newRow("an empty board name disables the strip") << "[PLG1]\nName=\nTotal=0\n"
                                                            << "" << false;
    QTest::newRow("no section leaves the strip as it was") << ""
                                                           << "P1" << true;
}

void TestCalderaDlg::plgStripsTakeTheBoardNames()
{
    QFETCH(QString, installed);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    StartWindow();
    // The lists are filled first, because RefreshPlgStrips is the call that carries the names over
    // to the strips.
    m_window->Device().GetValueLists().LoadText(installed.toStdString());
    m_window->RefreshPlgStrips();
    CPanel *strip = m_window->PlgStrip(0);
    QCOMPARE(QString::fromStdString(strip->GetTitle()), caption);
    // The strip's drawing state and the enabled state of its widgets are separate, so both are
    // checked.
    QCOMPARE(strip->DrawsEnabled(), enabled);
    QCOMPARE(strip->Control(0)->GetWindow()->isEnabled(), enabled);
    // The other slots are untouched.
    QCOMPARE(m_window->PlgStrip(1)->GetTitle(), std::string("P2"));
}

void TestCalderaDlg::enterAndEscapeDoNotClose()
{
    StartWindow();
    // Return is the key of the main block and Enter that of the keypad; Qt reports them as
    // different keys. Each goes to the window and also to a button, which handles it before its
    // parents do.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(m_window.get(), key);
        QTest::keyClick(m_window->CommandButton(CCalderaDlg::kReceiveButton), key);
    }
    QVERIFY(m_window->isVisible());
}

void TestCalderaDlg::closingWritesTheColours()
{
    StartWindow();
    // Shows that the key is absent while the window is open, so finding it later proves that
    // closing wrote it.
    QVERIFY(!m_settings->Contains("Colors", "color00"));
    QVERIFY(m_window->close());
    // No scheme was chosen in this test, so the colours written have to be those of the green one,
    // which makes it the default.
    const CColorTable::Colors &green = CColorTable::SchemeColors(ColorScheme::Green);
    for (int role = 0; role < CColorTable::kRoleCount; ++role) {
        // The role is padded to two digits: role 3 is stored as color03.
        const std::string name =
            QStringLiteral("color%1").arg(role, 2, 10, QChar('0')).toStdString();
        QVERIFY2(m_settings->Contains("Colors", name), name.c_str());
        QCOMPARE(m_settings->GetInt("Colors", name, -1), green[static_cast<std::size_t>(role)]);
    }
}

void TestCalderaDlg::hotKeyCodes_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("code");
    // Function keys run on without a gap: F8 is 112 + 7 = 119 and F24 is 112 + 23 = 135. A key
    // without a hot-key code gives 0.
    QTest::newRow("F1") << int(Qt::Key_F1) << 112;
    QTest::newRow("F8") << int(Qt::Key_F8) << 119;
    QTest::newRow("F24") << int(Qt::Key_F24) << 135;
    QTest::newRow("letter") << int(Qt::Key_Q) << int('Q');
    QTest::newRow("digit") << int(Qt::Key_7) << int('7');
    QTest::newRow("up arrow") << int(Qt::Key_Up) << 38;
    QTest::newRow("no code") << int(Qt::Key_VolumeUp) << 0;
    QTest::newRow("modifier key alone") << int(Qt::Key_Control) << 0;
}

void TestCalderaDlg::hotKeyCodes()
{
    QFETCH(int, qtKey);
    QFETCH(int, code);
    QCOMPARE(HotKeyFromQtKey(qtKey), code);
}

void TestCalderaDlg::virtualInstrumentSwitch_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<bool>("writes");
    // The switch writes only when both directions are empty. One named port is enough to keep it
    // off, and the empty direction then stays empty.
    QTest::newRow("both ports empty") << ""
                                      << "" << true;
    QTest::newRow("input named") << "USB MIDI 1"
                                 << "" << false;
    QTest::newRow("output named") << ""
                                  << "USB MIDI 1" << false;
}

void TestCalderaDlg::virtualInstrumentSwitch()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(bool, writes);
    CMemorySettingsStore store;
    // An empty input is left out of the store while an empty output is written as "", so the first
    // row covers a missing key as well as an empty value.
    if (!in.isEmpty()) {
        store.WriteString("", "MidiIn", in.toStdString());
    }
    store.WriteString("", "MidiOut", out.toStdString());
    QCOMPARE(CCalderaApp::UseVirtualInstrumentIfUnset(store), writes);
    QCOMPARE(store.GetString("", "MidiIn", ""),
             writes ? std::string(kVirtualMotifESPortName) : in.toStdString());
    QCOMPARE(store.GetString("", "MidiOut", ""),
             writes ? std::string(kVirtualMotifESPortName) : out.toStdString());
}

void TestCalderaDlg::secondInstanceEndsAtOnce()
{
#ifndef CALDERA_EXE
    QSKIP("the caldera program is not built");
#else
    // Home, configuration, data, temporary and runtime folders all point here, so the programs
    // started below leave the user's settings alone and do not meet the lock of an editor already
    // running. Both processes get the same environment, without which the second could not find
    // the first one's lock.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), scratch.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       scratch.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), scratch.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("TMPDIR"), scratch.path());
    // The lock is the user's: it lives in the runtime folder of the user's session.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch.path());
    environment.remove(QStringLiteral("XDG_SESSION_ID"));
    // The offscreen platform needs no display, so the editors start on a machine without a screen.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The editors must not join the JACK server the other tests share: the first one is ended
    // from outside, and a client that vanishes without closing can stall a server in sync mode.
    environment.insert(QStringLiteral("JACK_DEFAULT_SERVER"),
                       QStringLiteral("caldera-none-%1").arg(QCoreApplication::applicationPid()));
    environment.insert(QStringLiteral("JACK_NO_START_SERVER"), QStringLiteral("1"));

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(CALDERA_EXE), {});
    QVERIFY(first.waitForStarted(10000));
    // The first instance holds the lock once its lock file exists.
    const QString lock = scratch.filePath(QStringLiteral("Orbweave-cdx.lock"));
    // Without this wait either process could take the lock first, and the second one might be the
    // one that stays.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lock), 20000);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(CALDERA_EXE), {});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    // A second start is no failure to the caller: the exit code is 0, and the notice goes to
    // standard error while standard output stays empty.
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(second.readAllStandardOutput().isEmpty());
    QVERIFY(second.readAllStandardError().contains("Caldera is already running"));

    // The first one runs on undisturbed; it is ended here by its own handle.
    QCOMPARE(first.state(), QProcess::Running);
    // terminate asks the program to end and kill forces it after ten seconds. Waiting in both
    // cases keeps it from running on after its scratch folder is removed.
    first.terminate();
    if (!first.waitForFinished(10000)) {
        first.kill();
        QVERIFY(first.waitForFinished(10000));
    }
#endif
}

QTEST_MAIN(TestCalderaDlg)
/// Not a check: with CALDERA_WINDOW_PICTURES=FOLDER set, writes the connected window on each page
/// as page<N>.png there, for looking at the screens (run it under Xvfb with QT_QPA_PLATFORM=xcb).
void TestCalderaDlg::pagePictures()
{
    const QString folder = qEnvironmentVariable("CALDERA_WINDOW_PICTURES");
    if (folder.isEmpty()) {
        QSKIP("CALDERA_WINDOW_PICTURES names no folder");
    }
    // Every page at each zoom in the default scheme and the two readable ones.
    const std::pair<ColorScheme, const char *> schemes[] = {{ColorScheme::Green, "green"},
                                                            {ColorScheme::Dark, "dark"},
                                                            {ColorScheme::HighContrast, "hc"}};
    // Three zooms, three schemes and eight pages make 72 pictures.
    for (const int zoom : {100, 150, 200}) {
        // The old window goes before the zoom is written, so the next one is built with the new
        // value. On the first round there is no window and this does nothing.
        m_window.reset();
        m_settings->WriteInt("", "Zoom", zoom);
        StartWindow();
        WaitForPerformance();
        for (const auto &[scheme, name] : schemes) {
            // The scheme is changed on the open window, so only a new zoom needs a new window and
            // another wait for the performance.
            m_window->ColorTable().LoadScheme(scheme);
            for (int page = 0; page < m_window->PageCount(); ++page) {
                m_window->SelectPage(page);
                // Lets the event loop run, so the page is laid out and painted before it is
                // grabbed.
                QTest::qWait(100);
                // The name holds page, zoom and scheme: page 0 at 150 in the dark scheme becomes
                // page0-150-dark.png. The folder has to exist, as saving does not create it and
                // the check then fails.
                QVERIFY(m_window->grab().save(
                    folder + QStringLiteral("/page%1-%2-%3.png").arg(page).arg(zoom).arg(name)));
            }
        }
    }
}

#include "tst_CalderaDlg.moc"

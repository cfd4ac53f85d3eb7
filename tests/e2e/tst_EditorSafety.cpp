// The editor window against the in-process virtual instrument, on the journeys where it used to
// mislead or lose work: the instrument goes away and comes back, the editor starts before it,
// edits meet a performance selection, a file load, an initialisation or Exit, a page change
// moves the focus, and a stray arrow key lands on the performance number.

#include "EditorWindowFixture.h"
#include "ParameterChange.h"
#include "app/CCalderaDlg.h"
#include "app/CChangesGuard.h"
#include "binding/CEditBinding.h"
#include "binding/CPatchBinding.h"
#include "device/CMotifES.h"
#include "device/ITimerService.h"
#include "device/MemorySettingsStore.h"
#include "panels/CMidiEdit.h"
#include "panels/CMidiPatchEdit.h"
#include "panels/CPanel.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/QtResources.h"
#include "sim/CVirtualMotifESService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

// Plays out journeys in which edits could be lost or the connection misread, with two helpers in
// place of time and the user. CHandTimers holds the device's answer-watch timer until WatchRound
// fires it, and CBoxAnswerer clicks a button in the message boxes that open. A journey begins with
// StartWindow, mostly followed by WaitForPerformance, which waits until the part 2 volume in the
// window equals the simulated instrument's. Tests then change the instrument through ModelDo or
// SetAway, act with keys and menu actions, and check status text, title, questions asked and the
// instrument's bytes.
constexpr int kEditKind = 5;
constexpr int kPartVolume = 0x31010D; // part 2 (index 1) Volume
constexpr const char *kNotResponding = "Motif ES7 not responding";
constexpr const char *kConnected = "Motif ES7 connected";

/// The device's answer-watch timer, fired by the test.
class CHandTimers final : public ITimerService
{
  public:
    // Ignores the interval, as only Fire makes the timer run out. There is one entry per id:
    // starting an id again replaces its target. The target is held as a plain pointer and must
    // outlive its entry.
    void StartTimer(ITimerTarget &target, int timerId, int) override
    {
        m_running[timerId] = &target;
    }
    void StopTimer(ITimerTarget &, int timerId) override { m_running.erase(timerId); }
    bool Fire(int timerId)
    {
        const auto it = m_running.find(timerId);
        if (it == m_running.end()) {
            return false;
        }
        ITimerTarget *target = it->second;
        // The entry goes before the callback runs, so a timer that OnTimer starts again under the
        // same id stays registered for the next Fire. Erasing it afterwards would drop the new
        // one.
        m_running.erase(it);
        target->OnTimer(timerId);
        return true;
    }

  private:
    std::map<int, ITimerTarget *> m_running;
};

/// Answers every message box that opens with one button and remembers the texts asked.
class CBoxAnswerer final : public QObject
{
  public:
    explicit CBoxAnswerer(QMessageBox::StandardButton answer, bool tickCheckBox = false)
        : m_answer(answer), m_tick(tickCheckBox)
    {
        // A modal box runs its own event loop while the test code waits inside the call that
        // opened it; the polling timer still fires in that loop and can press the button.
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            asked.append(box->text());
            if (m_tick && box->checkBox() != nullptr) {
                box->checkBox()->setChecked(true);
            }
            // The box must offer this standard button, since button() returns null for one it does
            // not have.
            box->button(m_answer)->click();
        });
        m_poll.start();
    }

    QStringList asked;

  private:
    QTimer m_poll;
    QMessageBox::StandardButton m_answer;
    bool m_tick;
};

enum class Loss
{
    Silent,
    PortsGone,
};

enum class Path
{
    SelectNumber,
    Initialise,
    Exit,
};

} // namespace

// Lets the two enums travel as QVariant test data for addColumn and QFETCH. The macro specialises
// a template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Loss)
Q_DECLARE_METATYPE(Path)

class TestEditorSafety : public QObject, private CEditorWindowFixture
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void instrumentGoesAwayAndComesBack_data();
    void instrumentGoesAwayAndComesBack();
    void editorStartedBeforeTheInstrument();
    void titleMarksEditsUntilStored();
    void discardQuestion_data();
    void discardQuestion();
    void focusStaysOnTheStripAfterAPageChange_data();
    void focusStaysOnTheStripAfterAPageChange();
    void strayArrowOnNumberWaitsAndAsks();

  private:
    void StartWindow();
    void WaitForPerformance();
    /// One round of the device's answer watch once everything queued has gone out.
    void WatchRound();
    void SetAway(Loss loss, bool away);
    void ModelDo(const std::function<void(CVirtualMotifES &)> &use);
    /// A keyboard edit of part 2's volume; returns the value sent.
    int EditVolume();
    CMidiPatchEdit *Number() const;
    /// Whether the connection state text is shown whole in the status bar, not only set there.
    bool StateTextShownWhole() const;

    // The window is given this object's address, so it is a member that lasts beyond StartWindow.
    CHandTimers m_timers;
};

void TestEditorSafety::init()
{
    InitWindowFixture();
}

void TestEditorSafety::cleanup()
{
    ResetWindowFixture();
}

void TestEditorSafety::StartWindow()
{
    CCalderaDlg::Options options;
    options.deviceTimers = &m_timers;
    ShowWindow(options);
}

void TestEditorSafety::WaitForPerformance()
{
    WaitUntilSettled();
    CMidiEdit *volume =
        dynamic_cast<CMidiEdit *>(m_window->PartStrip(1)->FindControl("Volume", kEditKind));
    QVERIFY(volume != nullptr && volume->Binding() != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(volume->Binding()->Value(), *ModelByte(kPartVolume), 10000);
}

void TestEditorSafety::WatchRound()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_window->Device().GetSendQueue().IsIdle(), 10000);
    QTest::qWait(50); // replies already delivered reach the UI thread
    // Fire returns false when the device has not started its watch, so a round also checks that
    // the watch is running. The waits after it cover whatever the callback queued.
    QVERIFY(m_timers.Fire(CMidiDevice::kAnswerTimerId));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->Device().GetSendQueue().IsIdle(), 10000);
    QTest::qWait(50);
}

void TestEditorSafety::SetAway(Loss loss, bool away)
{
    if (loss == Loss::Silent) {
        ModelDo([away](CVirtualMotifES &model) {
            // Starts from the current faults and changes only silent, so other simulated faults
            // stay as they were. The port itself remains present in this case.
            SimFaults faults = model.GetOptions().faults;
            faults.silent = away;
            model.SetFaults(faults);
        });
    } else {
        m_sim->Service().SetPresent(kVirtualMotifESPortName, !away);
    }
}

void TestEditorSafety::ModelDo(const std::function<void(CVirtualMotifES &)> &use)
{
    m_sim->Host().Access(use);
}

// Presses Down only at the top of the range, so that the key has room to change the value: 100
// gives 101, 127 gives 126. The result is worked out from the value before the key, not read back,
// so a caller that needs the instrument to have it must wait.
int TestEditorSafety::EditVolume()
{
    auto *volume =
        dynamic_cast<CMidiEdit *>(m_window->PartStrip(1)->FindControl("Volume", kEditKind));
    const int before = volume->Binding()->Value();
    volume->setFocus();
    QTest::keyClick(volume, before < 127 ? Qt::Key_Up : Qt::Key_Down);
    return before < 127 ? before + 1 : before - 1;
}

CMidiPatchEdit *TestEditorSafety::Number() const
{
    return dynamic_cast<CMidiPatchEdit *>(m_window->SelectionPanel()->FindControl("Number", -1));
}

// Looks for a visible label with the state text and compares its width with the width it asks for;
// a narrower label would cut the text off. The result is also false when no visible label has the
// text.
bool TestEditorSafety::StateTextShownWhole() const
{
    const QString text = m_window->StatusText(0);
    for (const QLabel *label : m_window->statusBar()->findChildren<QLabel *>()) {
        if (label->text() == text && label->isVisible()) {
            return label->width() >= label->sizeHint().width();
        }
    }
    return false;
}

void TestEditorSafety::instrumentGoesAwayAndComesBack_data()
{
    QTest::addColumn<Loss>("loss");
    QTest::newRow("falls silent") << Loss::Silent;
    QTest::newRow("its ports go away") << Loss::PortsGone;
}

void TestEditorSafety::instrumentGoesAwayAndComesBack()
{
    QFETCH(Loss, loss);
    StartWindow();
    WaitForPerformance();
    CBoxAnswerer answerer(QMessageBox::No);

    SetAway(loss, true);
    // The receive key is pressed while nothing can answer, and two watch rounds later the device
    // must report state 4.
    QTest::keyClick(m_window.get(), Qt::Key_F5);
    WatchRound();
    WatchRound();
    QCOMPARE(m_window->Device().GetConnectionState(), 4);
    if (loss == Loss::Silent) {
        QCOMPARE(m_window->StatusText(0), QString::fromUtf8(kNotResponding));
    } else {
        QCOMPARE(m_window->StatusText(0),
                 QStringLiteral("Motif ES7 not responding; waiting for MIDI port \"Caldera "
                                "Virtual Motif ES\""));
    }
    QTRY_VERIFY_WITH_TIMEOUT(StateTextShownWhole(), 5000);
    // The watchdog runs its course without the Performance-mode question: a silent instrument
    // is not in the wrong mode.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsWatchdogArmed(), 10000);
    QVERIFY2(answerer.asked.isEmpty(), qPrintable(answerer.asked.join(QLatin1Char('|'))));
    WatchRound();
    QCOMPARE(m_window->Device().GetConnectionState(), 4);

    // It comes back with other data; the editor finds it and loads the performance again.
    SetAway(loss, false);
    // Adding 21 modulo 128 keeps the value within 0 to 127 and makes it differ from the old one:
    // 100 becomes 121, 120 becomes 13. With an equal value the final wait could pass on data
    // loaded before the loss.
    const int changed = (*ModelByte(kPartVolume) + 21) % 128;
    ModelDo([&](CVirtualMotifES &model) { model.Receive(ParameterChange(kPartVolume, changed)); });
    WatchRound();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->StatusText(0), QString::fromUtf8(kConnected), 10000);
    WaitForPerformance();
    QVERIFY(answerer.asked.isEmpty());
}

void TestEditorSafety::editorStartedBeforeTheInstrument()
{
    m_sim->Service().SetPresent(kVirtualMotifESPortName, false);
    StartWindow();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->StatusText(0),
                              QStringLiteral("Waiting for MIDI port \"Caldera Virtual Motif ES\""),
                              10000);
    QTRY_VERIFY_WITH_TIMEOUT(StateTextShownWhole(), 5000);
    WatchRound();
    // An instrument not found yet leaves the state at 0, while one lost after connecting gives 4
    // in the test above.
    QCOMPARE(m_window->Device().GetConnectionState(), 0);

    m_sim->Service().SetPresent(kVirtualMotifESPortName, true);
    QTest::keyClick(m_window.get(), Qt::Key_F5); // the receive key looks at once
    WaitForPerformance();
    QCOMPARE(m_window->StatusText(0), QString::fromUtf8(kConnected));
}

void TestEditorSafety::titleMarksEditsUntilStored()
{
    StartWindow();
    WaitForPerformance();
    const QString title = m_window->windowTitle();
    QVERIFY2(title.startsWith(QStringLiteral("Caldera \u2014 ")), qPrintable(title));
    QVERIFY(!title.endsWith(QStringLiteral(" *")));

    EditVolume();
    // Compared without waiting: the mark has to be there as soon as the key press returns.
    QCOMPARE(m_window->windowTitle(), title + QStringLiteral(" *"));

    // Saving stores nothing in the instrument, but keeps the edits: the mark goes.
    m_window->Changes().MarkUnchanged();
    QCOMPARE(m_window->windowTitle(), title);
}

void TestEditorSafety::discardQuestion_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("askSetting");
    QTest::addColumn<bool>("asked");
    const std::pair<const char *, Path> paths[] = {
        {"select", Path::SelectNumber},
        {"initialise", Path::Initialise},
        {"exit", Path::Exit},
    };
    // Three rows for each path, nine in all. A question is expected only when there are edits and
    // the setting is on.
    for (const auto &[name, path] : paths) {
        QTest::addRow("%s with edits asks", name) << path << true << true << true;
        QTest::addRow("%s without edits goes ahead", name) << path << false << true << false;
        QTest::addRow("%s with the question off goes ahead", name)
            << path << true << false << false;
    }
}

void TestEditorSafety::discardQuestion()
{
    QFETCH(Path, path);
    QFETCH(bool, edited);
    QFETCH(bool, askSetting);
    QFETCH(bool, asked);
    m_settings->WriteInt("", CChangesGuard::kAskValue, askSetting ? 1 : 0);
    StartWindow();
    WaitForPerformance();
    int sent = -1;
    if (edited) {
        sent = EditVolume();
        // The edit has to arrive before the path is tried. Arriving later, it could change the
        // volume or the message count by which the test tells whether the action happened.
        QTRY_COMPARE_WITH_TIMEOUT(*ModelByte(kPartVolume), sent, 5000);
    }
    const auto received = [this] {
        std::uint32_t count = 0;
        ModelDo([&](CVirtualMotifES &model) { count = model.GetStatistics().received; });
        return count;
    };
    CBoxAnswerer answerer(QMessageBox::No);
    bool happened = false;
    switch (path) {
    case Path::SelectNumber: {
        // Another user performance; what the instrument shows afterwards tells whether it went.
        CMidiPatchEdit *number = Number();
        QVERIFY(number != nullptr);
        // Down steps from patch 0 to patch 1, whose stored block is written at 0x4001 below. That
        // block is a copy of the edit buffer's with volume 3, so a volume of 3 in the edit buffer
        // later means the performance was selected. This works only while the volume before is not
        // 3.
        number->Binding()->SetPatch(Patch(0, Bank(0x3F, 0x40)));
        ModelDo([](CVirtualMotifES &model) {
            std::optional<SimBytes> common = model.ReadBlock(0x4F00, 0x310100);
            QVERIFY(common.has_value());
            (*common)[0x0D] = 3; // user performance 2's part 2 volume differs
            QVERIFY(model.WriteBlock(0x4001, 0x310100, *common));
        });
        number->setFocus();
        QTest::keyClick(number, Qt::Key_Down);
        QTest::keyClick(number, Qt::Key_Return);
        // A fixed wait, because a refused selection gives no event to wait for.
        QTest::qWait(300);
        happened = *ModelByte(kPartVolume) == 3;
        break;
    }
    case Path::Initialise: {
        // The initial performance is a run of messages; a refused one sends none.
        const std::uint32_t before = received();
        m_window->Action(CCalderaDlg::kInitializePerformance)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->Device().GetSendQueue().IsIdle(), 10000);
        QTest::qWait(300);
        // More than ten further messages count as the run having gone out, which leaves room for a
        // few unrelated ones.
        happened = received() > before + 10;
        break;
    }
    case Path::Exit:
        m_window->close();
        happened = !m_window->isVisible();
        break;
    }
    QCOMPARE(answerer.asked.isEmpty(), !asked);
    if (asked) {
        QCOMPARE(answerer.asked.first(), QString::fromUtf8(CChangesGuard::kQuestion));
        QVERIFY2(!happened, "answering No keeps the edits");
        QVERIFY(m_window->windowTitle().endsWith(QStringLiteral(" *")));
    } else {
        QVERIFY(happened);
    }
}

void TestEditorSafety::focusStaysOnTheStripAfterAPageChange_data()
{
    QTest::addColumn<int>("strip");
    QTest::addColumn<bool>("backwards");
    QTest::newRow("first strip, forward") << 0 << false;
    QTest::newRow("second strip, backward") << 1 << true;
    QTest::newRow("last strip, forward") << 3 << false;
}

void TestEditorSafety::focusStaysOnTheStripAfterAPageChange()
{
    QFETCH(int, strip);
    QFETCH(bool, backwards);
    StartWindow();
    auto *volume =
        dynamic_cast<CMidiEdit *>(m_window->PartStrip(strip)->FindControl("Volume", kEditKind));
    QVERIFY(volume != nullptr);
    volume->setFocus();
    QCOMPARE(m_window->FocusPosition().first, strip);
    for (int page = 0; page < m_window->PageCount(); ++page) {
        if (backwards) {
            // Keys go to the widget that has the focus now, since the page change may have moved
            // it away from the volume edit.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                            Qt::ControlModifier | Qt::ShiftModifier);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        }
        QCOMPARE(m_window->FocusPosition().first, strip);
        // Focus must not stay on a control of the page that was left and is now hidden.
        QVERIFY(QApplication::focusWidget()->isVisible());
    }
}

void TestEditorSafety::strayArrowOnNumberWaitsAndAsks()
{
    StartWindow();
    WaitForPerformance();
    CMidiPatchEdit *number = Number();
    QVERIFY(number != nullptr);
    const Patch shown(4, Bank(0x3F, 0x40));
    // A known patch, number 4, is set first so that the end of the test can tell that answering No
    // brought the number back after the arrow key.
    number->Binding()->SetPatch(shown);
    const int sent = EditVolume();
    QTRY_COMPARE_WITH_TIMEOUT(*ModelByte(kPartVolume), sent, 5000);

    CBoxAnswerer answerer(QMessageBox::No);
    number->setFocus();
    QTest::keyClick(number, Qt::Key_Down);
    // Nothing is selected while the step waits.
    QVERIFY(number->Binding()->HasPendingSend());
    // No Return is pressed here: the wait ends by itself, and after it exactly one question must
    // have been asked.
    QTRY_VERIFY_WITH_TIMEOUT(!number->Binding()->HasPendingSend(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.asked.size(), 1, 5000);
    QCOMPARE(answerer.asked.first(), QString::fromUtf8(CChangesGuard::kQuestion));
    // Kept: the instrument still holds the edit, the number shows the performance of before.
    QTest::qWait(300);
    QCOMPARE(*ModelByte(kPartVolume), sent);
    QCOMPARE(number->Binding()->GetPatch(), shown);
}

QTEST_MAIN(TestEditorSafety)
#include "tst_EditorSafety.moc"

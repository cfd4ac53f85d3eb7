// The editor window for people who need it larger or read it with a screen reader: it starts at
// the remembered zoom; View > Zoom and its keys scale the window, panels, fonts, buttons and
// page dialogs and remember the choice; controls keep their values; no title is clipped at any
// zoom; the status bar says the last edit in words; controls tell screen readers their names.

#include "EditorWindowFixture.h"
#include "app/CCalderaDlg.h"
#include "app/CZoomMenu.h"
#include "base/ColorMath.h"
#include "binding/CEditBinding.h"
#include "device/CMotifES.h"
#include "device/MemorySettingsStore.h"
#include "panels/CMidiButton.h"
#include "panels/CMidiCaptionCtrl.h"
#include "panels/CMidiEdit.h"
#include "panels/CMidiLabel.h"
#include "panels/CMidiPatchEdit.h"
#include "panels/CMidiTabCtrl.h"
#include "panels/CPanel.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/QtResources.h"
#include "sim/CVirtualMotifESService.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <cmath>
#include <memory>
#include <optional>

namespace {

// The kind EditOf passes to FindControl beside the title. The lookup for "Number" in
// noValueIsShortened passes -1 in its place and relies on its cast alone.
constexpr int kEditKind = 5;

// Finds a value field by its title. The result is null when the panel is null, when nothing
// matches or when the match is another class, because dynamic_cast turns each mismatch into null.
// Callers therefore test the pointer with QVERIFY before using it.
CMidiEdit *EditOf(CPanel *panel, const char *title)
{
    return panel != nullptr ? dynamic_cast<CMidiEdit *>(panel->FindControl(title, kEditKind))
                            : nullptr;
}

/// Whether got is want scaled by factor, each edge within a pixel of rounding either way.
bool IsScaled(const QRect &want, const QRect &got, double factor)
{
    // Rounds the scaled edge before comparing. An edge at 33 scaled by 1.25 gives 41.25, which
    // rounds to 41, so 40, 41 and 42 pass.
    auto near = [factor](int base, int value) {
        return std::abs(std::lround(base * factor) - value) <= 1;
    };
    // QRect::right() and bottom() lie one pixel inside the real edge, so 1 is added before
    // scaling. With left 10 and width 20, right() is 29 and the edge is 30; at 200 % the edge is
    // 60, and a correct right() of 59 gives 60 too. Scaling 29 itself would give 58 and use up the
    // whole tolerance.
    return near(want.left(), got.left()) && near(want.top(), got.top()) &&
           near(want.right() + 1, got.right() + 1) && near(want.bottom() + 1, got.bottom() + 1);
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot of the same name ending
// in _data. The fixture base supplies m_window and m_settings. QObject has to stay the first base,
// because moc requires it.
class TestCalderaReadable : public QObject, private CEditorWindowFixture
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void startsAtTheRememberedZoom_data();
    void startsAtTheRememberedZoom();
    void zoomScalesTheWindow_data();
    void zoomScalesTheWindow();
    void keysZoomWhereverTheFocusIs();
    void valuesSurviveAZoom();
    void noTitleIsClipped_data();
    void noTitleIsClipped();
    void noValueIsShortened_data();
    void noValueIsShortened();
    void statusBarSaysTheEditInWords();
    void darkPanelsDarkenMenusAndStatusBar_data();
    void darkPanelsDarkenMenusAndStatusBar();
    void screenReadersReadAndSetControls_data();
    void screenReadersReadAndSetControls();
    void screenReadersReadTheOtherControls_data();
    void screenReadersReadTheOtherControls();

  private:
    // Kept out of the slots so that Qt Test does not run it as a test of its own.
    void StartWindow();
};

// Runs before every data row, not just once per test function, so no row sees the settings or the
// window of the row before. The window is not shown here, because many tests first write settings
// that it must find at its start.
void TestCalderaReadable::init()
{
    InitWindowFixture("");
}

// Qt Test calls this after a failed check as well. QVERIFY and QCOMPARE leave the test function at
// once on failure, so clearing up at the end of a test body would be skipped.
void TestCalderaReadable::cleanup()
{
    ResetWindowFixture();
}

// Call this after writing the zoom or the MIDI ports to m_settings and before the first use of
// m_window. A zoom written later would not be the remembered one that the window starts with.
void TestCalderaReadable::StartWindow()
{
    ShowWindow();
}

void TestCalderaReadable::startsAtTheRememberedZoom_data()
{
    QTest::addColumn<int>("stored"); // 0: nothing stored
    QTest::addColumn<int>("expected");
    // The offscreen screen is small, so a first start keeps 100 %.
    QTest::newRow("first start") << 0 << 100;
    QTest::newRow("75") << 75 << 75;
    QTest::newRow("200") << 200 << 200;
    // A stored value that is no zoom step falls back to 100, not to its neighbours 125 or 150.
    QTest::newRow("not a step") << 133 << 100;
}

void TestCalderaReadable::startsAtTheRememberedZoom()
{
    QFETCH(int, stored);
    QFETCH(int, expected);
    // For the value 0 the key is left out altogether. Writing a 0 would make the Contains check at
    // the end of the test meaningless.
    if (stored != 0) {
        m_settings->WriteInt("", "Zoom", stored);
    }
    StartWindow();
    QCOMPARE(m_window->ZoomPercent(), expected);
    QVERIFY(m_window->ZoomMenu()->StepAction(expected)->isChecked());
    const QFont font = m_window->PartStrip(0)->Control(1)->GetWindow()->font();
    // Control fonts are 8 points at 100 %, so the rows expect 6 points at 75 % and 16 points at
    // 200 %.
    QCOMPARE(font.pointSizeF(), 8.0 * expected / 100.0);
    // A first start chooses without writing, so a later screen can choose again.
    QCOMPARE(m_settings->Contains("", "Zoom"), stored != 0);
}

void TestCalderaReadable::zoomScalesTheWindow_data()
{
    QTest::addColumn<int>("percent");
    QTest::newRow("75") << 75;
    QTest::newRow("125") << 125;
    QTest::newRow("150") << 150;
    QTest::newRow("200") << 200;
}

// Records sizes at 100 %, zooms through the menu action, compares everything with the recorded
// sizes, then returns to 100 %. No zoom is stored beforehand, so the window starts at 100 % and
// the recorded geometry is a valid base for the factor.
void TestCalderaReadable::zoomScalesTheWindow()
{
    QFETCH(int, percent);
    const double factor = percent / 100.0;
    StartWindow();
    // Strips are counted from 0 while the texts count parts from 1, so PartStrip(1) is part 2.
    QWidget *volume = EditOf(m_window->PartStrip(1), "Volume");
    QWidget *name = m_window->SelectionPanel()->Control(1)->GetWindow();
    QPushButton *store = m_window->CommandButton(CCalderaDlg::kStoreButton);
    QVERIFY(volume != nullptr && store != nullptr);
    const QRect volumeAt100 = volume->geometry();
    const QRect nameAt100 = name->geometry();
    const QRect storeAt100 = store->geometry();
    const QSize workspaceAt100 = m_window->centralWidget()->size();
    const QSize windowAt100 = m_window->size();
    // The program's font, in points or in pixels, whichever it is given in.
    auto appFontSize = [] {
        // pointSizeF() is -1 for a font whose size was set in pixels, and pixelSize() is then the
        // valid one. The test only compares the size with itself at another zoom, so the unit does
        // not matter as long as it stays the same.
        const QFont font = QApplication::font();
        return font.pointSizeF() > 0 ? font.pointSizeF() : qreal(font.pixelSize());
    };
    const qreal appFontAt100 = appFontSize();

    m_window->ZoomMenu()->StepAction(percent)->trigger();
    QCOMPARE(m_window->ZoomPercent(), percent);
    QCOMPARE(m_settings->GetInt("", "Zoom", 0), percent);
    QVERIFY2(IsScaled(volumeAt100, volume->geometry(), factor), "part 2 Volume");
    QVERIFY2(IsScaled(nameAt100, name->geometry(), factor), "selection panel control");
    QVERIFY2(IsScaled(storeAt100, store->geometry(), factor), "Store button");
    QCOMPARE(volume->font().pointSizeF(), 8.0 * factor);
    // Half a unit is allowed because a pixel size is a whole number. A 13 pixel font at 125 %
    // would be 16.25, and 16 is accepted.
    QVERIFY(std::abs(appFontSize() - appFontAt100 * factor) <= 0.5);
    const QSize workspace = m_window->centralWidget()->size();
    QVERIFY(std::abs(workspace.width() - workspaceAt100.width() * factor) <= 3);
    QVERIFY(std::abs(workspace.height() - workspaceAt100.height() * factor) <= 3);
    // The window fits its contents: fixed at the new size, which holds the workspace.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    QVERIFY(m_window->width() >= workspace.width());
    QVERIFY(m_window->centralWidget()->rect().contains(m_window->PageTabs()->geometry()));

    // Going back must restore the exact geometry, without the tolerance used above. Sizes worked
    // out from the already scaled ones would keep their rounding errors and fail here.
    m_window->ZoomMenu()->ActualSizeAction()->trigger();
    QCOMPARE(volume->geometry(), volumeAt100);
    QCOMPARE(name->geometry(), nameAt100);
    QCOMPARE(store->geometry(), storeAt100);
    QCOMPARE(m_window->centralWidget()->size(), workspaceAt100);
    QCOMPARE(m_window->size(), windowAt100);
    QCOMPARE(appFontSize(), appFontAt100);
}

// Sends the keys to a focused value field, not to the window. That field takes typed digits as a
// new value, so Ctrl+0 in particular must reach the zoom and not the field. The steps go 100, 125,
// 150, back to 125, and then Ctrl+0 returns to 100.
void TestCalderaReadable::keysZoomWhereverTheFocusIs()
{
    StartWindow();
    QWidget *volume = EditOf(m_window->PartStrip(2), "Volume");
    QVERIFY(volume != nullptr);
    volume->setFocus();
    // Focus arrives only once the window is active, which may take some turns of the event loop,
    // so this polls instead of checking once.
    QTRY_VERIFY(volume->hasFocus());
    QTest::keyClick(volume, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(m_window->ZoomPercent(), 125);
    QTest::keyClick(volume, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(m_window->ZoomPercent(), 150);
    QTest::keyClick(volume, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(m_window->ZoomPercent(), 125);
    QTest::keyClick(volume, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(m_window->ZoomPercent(), 100);
    QVERIFY(volume->hasFocus());
}

// Zooms while connected to the simulated instrument and checks two things: the value and its text
// stay the same, and the zoom itself sends nothing.
void TestCalderaReadable::valuesSurviveAZoom()
{
    m_settings->WriteString("", "MidiIn", kVirtualMotifESPortName);
    m_settings->WriteString("", "MidiOut", kVirtualMotifESPortName);
    StartWindow();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->Device().GetConnectionState(), 3, 10000);
    CMidiEdit *volume = EditOf(m_window->PartStrip(1), "Volume");
    QVERIFY(volume != nullptr && volume->Binding() != nullptr);
    // A value below 0 means that none has arrived yet. The queue must be idle as well, since
    // otherwise a message left over from the start could not be told from one caused by the zoom.
    QTRY_VERIFY_WITH_TIMEOUT(
        volume->Binding()->Value() >= 0 && m_window->Device().GetSendQueue().IsIdle(), 10000);
    const int before = volume->Binding()->Value();
    const std::string text = volume->Binding()->DisplayText();
    m_window->SetZoomPercent(200);
    QCOMPARE(volume->Binding()->Value(), before);
    QCOMPARE(volume->Binding()->DisplayText(), text);
    // Checked at once and without waiting, because a wait would give any message queued by the
    // zoom time to drain unnoticed.
    QVERIFY(m_window->Device().GetSendQueue().IsIdle());
}

// These rows also serve noValueIsShortened, so a change here alters both tests.
void TestCalderaReadable::noTitleIsClipped_data()
{
    QTest::addColumn<int>("percent");
    QTest::newRow("100") << 100;
    QTest::newRow("150") << 150;
    QTest::newRow("200") << 200;
}

// Every label and caption of every panel and every page of the strips: the text as drawn fits
// the room it is drawn in, and a shortened one has the whole text as its tooltip. At least the
// long header titles of the narrow strip columns need the shortening.
void TestCalderaReadable::noTitleIsClipped()
{
    QFETCH(int, percent);
    // The zoom is stored before the start, so this measures a window that opens at that zoom, not
    // one that is zoomed afterwards.
    m_settings->WriteInt("", "Zoom", percent);
    StartWindow();
    // The panels are gathered once and stay the same for all pages. Their controls are read again
    // inside the page loop, after each SelectPage.
    std::vector<CPanel *> panels = {m_window->SelectionPanel(), m_window->CommonPanel(),
                                    m_window->PartsTitlePanel(), m_window->HeaderRow()};
    for (int part = 0; part < CCalderaDlg::kPartStripCount; ++part) {
        panels.push_back(m_window->PartStrip(part));
    }
    for (int plg = 0; plg < CCalderaDlg::kPlgStripCount; ++plg) {
        panels.push_back(m_window->PlgStrip(plg));
    }
    for (int page = 0; page < m_window->PageCount(); ++page) {
        m_window->SelectPage(page); // the parts caption takes the page's name
        int measured = 0;
        int shortened = 0;
        for (const CPanel *panel : panels) {
            for (int i = 0; i < panel->ControlCount(); ++i) {
                IMidiWnd *control = panel->Control(i);
                // A control without any area shows nothing on this page, so its title has no room
                // to be measured against.
                if (control == nullptr || control->GetWindow()->geometry().isEmpty()) {
                    continue;
                }
                FittedText drawn;
                QRect room;
                QString whole;
                // Labels and captions offer the same three facts but are tried as separate
                // classes. Any other control is skipped, as its texts are not titles.
                if (auto *label = dynamic_cast<CMidiLabel *>(control)) {
                    drawn = label->DrawnTitle();
                    room = label->TitleRect();
                    whole = QString::fromStdString(label->GetInfo().title);
                } else if (auto *caption = dynamic_cast<CMidiCaptionCtrl *>(control)) {
                    drawn = caption->DrawnTitle();
                    room = caption->TitleRect();
                    whole = QString::fromStdString(caption->GetInfo().title);
                } else {
                    continue;
                }
                if (whole.isEmpty()) {
                    continue;
                }
                ++measured;
                const QString where = QStringLiteral("\"%1\" on page %2").arg(whole).arg(page);
                // Measured with the font the title was really drawn in, which may differ from the
                // widget's own. This holds for shortened titles too: the cut text must still fit.
                QVERIFY2(QFontMetrics(drawn.font).horizontalAdvance(drawn.text) <= room.width(),
                         qPrintable(where));
                QVERIFY2(QFontMetrics(drawn.font).height() <= control->GetWindow()->height() + 1,
                         qPrintable(where + QStringLiteral(" is too tall")));
                if (drawn.text != whole) {
                    ++shortened;
                    QCOMPARE(control->GetWindow()->toolTip(), whole);
                } else {
                    // The rule works in both directions: a tooltip appears only where the drawn
                    // text differs from the whole title.
                    QVERIFY2(control->GetWindow()->toolTip().isEmpty(),
                             qPrintable(where + QStringLiteral(" has a needless tooltip")));
                }
            }
        }
        // Guards against an empty pass. If the casts or the empty-geometry test skipped every
        // control, the loops above would check nothing and still succeed.
        QVERIFY(measured > 10);
        qInfo("page %d at %d %%: %d titles measured, %d shortened", page, percent, measured,
              shortened);
    }
}

void TestCalderaReadable::noValueIsShortened_data()
{
    noTitleIsClipped_data();
}

// The values of the performance the instrument sends, on every page of the strips: each is drawn
// whole in its field (narrowed if need be, never cut short).
void TestCalderaReadable::noValueIsShortened()
{
    QFETCH(int, percent);
    m_settings->WriteInt("", "Zoom", percent);
    m_settings->WriteString("", "MidiIn", kVirtualMotifESPortName);
    m_settings->WriteString("", "MidiOut", kVirtualMotifESPortName);
    StartWindow();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->Device().GetConnectionState(), 3, 10000);
    CMidiEdit *volume = EditOf(m_window->PartStrip(0), "Volume");
    QVERIFY(volume != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(
        volume->Binding()->Value() >= 0 && m_window->Device().GetSendQueue().IsIdle(), 10000);
    // The Number shows a number once one is chosen ("001 (A01)").
    auto *number =
        dynamic_cast<CMidiPatchEdit *>(m_window->SelectionPanel()->FindControl("Number", -1));
    QVERIFY(number != nullptr);
    // Picks an entry by keyboard, with Up to move and Return to accept. The wait that follows
    // looks for the bracket, because the longer form with it is the text whose width matters here.
    number->setFocus();
    QTest::keyClick(number, Qt::Key_Up);
    QTest::keyClick(number, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromStdString(number->Binding()->Text()).contains('('),
                             10000);
    std::vector<CPanel *> panels = {m_window->SelectionPanel(), m_window->CommonPanel()};
    for (int part = 0; part < CCalderaDlg::kPartStripCount; ++part) {
        panels.push_back(m_window->PartStrip(part));
    }
    for (int plg = 0; plg < CCalderaDlg::kPlgStripCount; ++plg) {
        panels.push_back(m_window->PlgStrip(plg));
    }
    QStringList shortened;
    for (int page = 0; page < m_window->PageCount(); ++page) {
        m_window->SelectPage(page);
        // Values may still be on their way after a page change, so measuring waits for the queue
        // to empty. Fields without text are skipped below and would otherwise escape the check.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->Device().GetSendQueue().IsIdle(), 10000);
        int measured = 0;
        for (const CPanel *panel : panels) {
            for (int i = 0; i < panel->ControlCount(); ++i) {
                IMidiWnd *control = panel->Control(i);
                // isVisible() is also false when a parent is hidden, so controls of strips that
                // are not showing are left out.
                if (control == nullptr || !control->GetWindow()->isVisible()) {
                    continue;
                }
                QString whole;
                FittedText drawn;
                QRect room;
                if (auto *edit = dynamic_cast<CMidiEdit *>(control);
                    edit != nullptr && edit->Binding() != nullptr) {
                    whole = QString::fromStdString(edit->Binding()->Text());
                    drawn = edit->DrawnText();
                    room = edit->TextRect();
                } else if (auto *patch = dynamic_cast<CMidiPatchEdit *>(control);
                           patch != nullptr && patch->Binding() != nullptr) {
                    whole = QString::fromStdString(patch->Binding()->Text());
                    drawn = patch->DrawnText();
                    room = patch->TextRect();
                } else {
                    continue;
                }
                if (whole.isEmpty()) {
                    continue;
                }
                ++measured;
                // Two separate faults count: text that was cut, and text that is whole but wider
                // than its field.
                if (drawn.text != whole ||
                    QFontMetrics(drawn.font).horizontalAdvance(drawn.text) > room.width()) {
                    // The last three texts go into one arg() call, which fills %2 to %4 in a
                    // single pass. With chained calls, a value containing something like "%3"
                    // would itself be replaced.
                    shortened << QStringLiteral("page %1: %2 \"%3\" drawn as \"%4\"")
                                     .arg(page)
                                     .arg(QString::fromStdString(control->GetInfo().title), whole,
                                          drawn.text);
                }
            }
        }
        QVERIFY(measured > 10);
    }
    QVERIFY2(shortened.isEmpty(), qPrintable(shortened.join(QLatin1Char('\n'))));
}

// Types a value as a user would, then follows it through the binding, the status text, the
// clipboard and the instrument's memory.
void TestCalderaReadable::statusBarSaysTheEditInWords()
{
    m_settings->WriteString("", "MidiIn", kVirtualMotifESPortName);
    m_settings->WriteString("", "MidiOut", kVirtualMotifESPortName);
    StartWindow();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->Device().GetConnectionState(), 3, 10000);
    CMidiEdit *volume = EditOf(m_window->PartStrip(1), "Volume");
    QVERIFY(volume != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(
        volume->Binding()->Value() >= 0 && m_window->Device().GetSendQueue().IsIdle(), 10000);
    volume->setFocus();
    QTRY_VERIFY(volume->hasFocus());
    // A typed value, as a musician would enter it.
    QTest::keyClick(volume, '1');
    // The first digit opens the entry field, and the remaining digits must go to that field.
    // Together they make 103, which takes effect on Return.
    QVERIFY(volume->TypedEntry() != nullptr);
    QTest::keyClicks(volume->TypedEntry(), QStringLiteral("03"));
    QTest::keyClick(volume->TypedEntry(), Qt::Key_Return);
    QCOMPARE(volume->Binding()->Value(), 103);
    const QString status = m_window->StatusText(1);
    // The last byte compared, 67, is hexadecimal for 103 (6 x 16 + 7). Only the beginning is
    // compared, so the rest of the message is not checked here.
    QVERIFY2(status.startsWith(QStringLiteral("Part 2 Volume 103: F0 43 10 7F 00 31 01 0D 67")),
             qPrintable(status));
    // Copy SysEx Message still copies the message alone.
    m_window->Action(CCalderaDlg::kCopySysexMessage)->trigger();
    // The message starts two characters after the colon, past the colon and the space. In "Part 2
    // Volume 103: F0" the colon is at index 17, so the copy must equal the text from index 19.
    QCOMPARE(QApplication::clipboard()->text(), status.mid(status.indexOf(QLatin1Char(':')) + 2));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->Device().GetSendQueue().IsIdle(), 5000);
    // The address is made of the message bytes 31 01 0D. An empty optional never equals 103, so a
    // byte that is absent fails as well as a wrong one.
    QTRY_COMPARE_WITH_TIMEOUT(ModelByte(0x31010D), std::optional<int>(103), 5000);

    // A common control has no part in its words.
    CMidiEdit *common = EditOf(m_window->CommonPanel(), "Volume");
    QVERIFY(common != nullptr);
    common->SetValue(90, true);
    QVERIFY2(
        m_window->StatusText(1).startsWith(QStringLiteral("Volume 90: F0 43 10 7F 00 30 00 52")),
        qPrintable(m_window->StatusText(1)));
}

// Roles are stored as int, because a column type must be known to Qt's meta-type system and int
// always is.
void TestCalderaReadable::screenReadersReadAndSetControls_data()
{
    QTest::addColumn<QString>("panel"); // "common", "part N" (1-based)
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("setTo");
    QTest::addColumn<QString>("value");
    QTest::newRow("part 2 volume")
        << "part 2"
        << "Volume" << int(QAccessible::SpinBox) << "Part 2 Volume" << 103 << "103";
    // Separates the stored number from the shown text: 52 is 12 below 64 and reads "L12". The
    // accessible number must stay 52 while the accessible text follows the display.
    QTest::newRow("part 4 pan, shown with an offset")
        << "part 4"
        << "Pan" << int(QAccessible::SpinBox) << "Part 4 Pan" << 52 << "L12";
    QTest::newRow("common volume")
        << "common"
        << "Volume" << int(QAccessible::SpinBox) << "Volume" << 90 << "90";
}

// Read through Qt's accessibility interface, as AT-SPI hands it to a screen reader.
void TestCalderaReadable::screenReadersReadAndSetControls()
{
    QFETCH(QString, panel);
    QFETCH(QString, title);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(int, setTo);
    QFETCH(QString, value);
    StartWindow();
    // "part 4" loses its first five characters, leaving "4", and minus 1 gives strip index 3.
    CPanel *owner = panel == QStringLiteral("common")
                        ? m_window->CommonPanel()
                        : m_window->PartStrip(panel.mid(5).toInt() - 1);
    CMidiEdit *edit = EditOf(owner, title.toUtf8().constData());
    QVERIFY(edit != nullptr);
    // Qt keeps and owns the interface it returns, so the test must not delete it.
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(edit);
    QVERIFY(access != nullptr);
    QCOMPARE(int(access->role()), role);
    QCOMPARE(access->text(QAccessible::Name), name);
    QAccessibleValueInterface *number = access->valueInterface();
    QVERIFY(number != nullptr);
    QCOMPARE(number->minimumValue().toInt(), edit->Binding()->Min());
    QCOMPARE(number->maximumValue().toInt(), edit->Binding()->Max());
    // Sets the value from the screen reader's side, then reads it back from both the binding and
    // the interface, which shows that the two share one value.
    number->setCurrentValue(setTo);
    QCOMPARE(edit->Binding()->Value(), setTo);
    QCOMPARE(number->currentValue().toInt(), setTo);
    QCOMPARE(access->text(QAccessible::Value), value);
}

// The value column is matched as a beginning only, so the real text may go on after it. An empty
// value means that the control must report no text at all.
void TestCalderaReadable::screenReadersReadTheOtherControls_data()
{
    QTest::addColumn<QString>("panel"); // "selection", "part N" (1-based)
    QTest::addColumn<int>("kind");      // the first control of this kind in the panel
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("performance name")
        << "selection" << int(ControlKind::String) << int(QAccessible::EditableText) << "Name"
        << "Init Perf ";
    QTest::newRow("part 1 voice") << "part 1" << int(ControlKind::Patch)
                                  << int(QAccessible::ComboBox) << "Part 1 Voice"
                                  << "PRE1:A01";
    QTest::newRow("part 1 key range")
        << "part 1" << int(ControlKind::Range) << int(QAccessible::Slider) << "Part 1 Key Range"
        << "C-2 to G8";
    QTest::newRow("part 2 use") << "part 2" << int(ControlKind::Check) << int(QAccessible::CheckBox)
                                << "Part 2 Use"
                                << "";
}

// Check boxes, text fields, ranges and patch selectors through Qt's accessibility interface;
// a check box toggles by its action as a click would.
void TestCalderaReadable::screenReadersReadTheOtherControls()
{
    QFETCH(QString, panel);
    QFETCH(int, kind);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, value);
    m_settings->WriteString("", "MidiIn", kVirtualMotifESPortName);
    m_settings->WriteString("", "MidiOut", kVirtualMotifESPortName);
    StartWindow();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->Device().GetConnectionState(), 3, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->Device().GetSendQueue().IsIdle(), 10000);
    CPanel *owner = panel == QStringLiteral("selection")
                        ? m_window->SelectionPanel()
                        : m_window->PartStrip(panel.mid(5).toInt() - 1);
    QVERIFY(owner != nullptr);
    IMidiWnd *control = nullptr;
    // The loop condition stops at the first match, so a later control of the same kind cannot
    // replace it.
    for (int i = 0; i < owner->ControlCount() && control == nullptr; ++i) {
        if (owner->Control(i) != nullptr &&
            static_cast<int>(owner->Control(i)->GetKind()) == kind) {
            control = owner->Control(i);
        }
    }
    QVERIFY(control != nullptr);
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(control->GetWindow());
    QVERIFY(access != nullptr);
    QCOMPARE(int(access->role()), role);
    QCOMPARE(access->text(QAccessible::Name), name);
    if (value.isEmpty()) {
        QVERIFY(access->text(QAccessible::Value).isEmpty()); // its state says it
    } else {
        // The text comes from the instrument and may arrive after the queue is idle, hence the
        // further wait.
        QTRY_VERIFY_WITH_TIMEOUT(access->text(QAccessible::Value).startsWith(value), 5000);
    }
    if (kind == int(ControlKind::Check)) {
        QVERIFY(access->state().checkable);
        const bool checked = access->state().checked;
        QAccessibleActionInterface *action = access->actionInterface();
        QVERIFY(action != nullptr);
        QVERIFY(action->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        action->doAction(QAccessibleActionInterface::toggleAction());
        // state() returns a fresh copy on each call, so the earlier value had to be saved before
        // toggling. The flag is a bit field, and the cast gives QCOMPARE two operands of type
        // bool.
        QCOMPARE(bool(access->state().checked), !checked);
    }
}

void TestCalderaReadable::darkPanelsDarkenMenusAndStatusBar_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<bool>("dark");
    QTest::newRow("Green (the default)") << int(ColorScheme::Green) << false;
    QTest::newRow("Grey") << int(ColorScheme::Grey) << false;
    QTest::newRow("Dark") << int(ColorScheme::Dark) << true;
    QTest::newRow("High Contrast") << int(ColorScheme::HighContrast) << true;
}

// With dark panels the menus, the status bar and the program's other windows turn dark too, their
// texts (enabled and disabled) readable at 4.5:1; with light panels the desktop's palette stays,
// also after a dark scheme was used.
void TestCalderaReadable::darkPanelsDarkenMenusAndStatusBar()
{
    QFETCH(int, scheme);
    QFETCH(bool, dark);
    StartWindow();
    // Taken while the default scheme, a light one, is in use, so this is still the desktop's
    // palette and can serve as the reference for the light rows.
    const QPalette system = QApplication::palette();
    // Every row passes through Dark first. For the light rows this proves that leaving a dark
    // scheme brings the desktop's colours back.
    m_window->ColorTable().LoadScheme(ColorScheme::Dark);
    m_window->ColorTable().LoadScheme(static_cast<ColorScheme>(scheme));
    QCoreApplication::processEvents();
    const QPalette now = m_window->menuBar()->palette();
    QCOMPARE(m_window->statusBar()->palette().color(QPalette::Window), now.color(QPalette::Window));
    if (!dark) {
        QCOMPARE(now.color(QPalette::Window), system.color(QPalette::Window));
        QCOMPARE(now.color(QPalette::WindowText), system.color(QPalette::WindowText));
        return;
    }
    // QColor lightness runs from 0 to 255, so the limit of 100 lies well in the darker half.
    QVERIFY(now.color(QPalette::Window).lightness() < 100);
    // rgb() carries the alpha in its top byte, which is FF for an opaque colour and would make the
    // int negative. The mask keeps only red, green and blue.
    const auto rgb = [](const QColor &color) { return static_cast<int>(color.rgb() & 0xFFFFFF); };
    const struct
    {
        QPalette::ColorGroup group;
        QPalette::ColorRole text;
        QPalette::ColorRole background;
    } pairs[] = {
        {QPalette::Active, QPalette::WindowText, QPalette::Window},
        {QPalette::Active, QPalette::ButtonText, QPalette::Button},
        {QPalette::Active, QPalette::Text, QPalette::Base},
        {QPalette::Active, QPalette::HighlightedText, QPalette::Highlight},
        {QPalette::Disabled, QPalette::WindowText, QPalette::Window},
        {QPalette::Disabled, QPalette::ButtonText, QPalette::Button},
        {QPalette::Disabled, QPalette::Text, QPalette::Base},
    };
    // A page button of the common panel keeps dark text on its light face.
    CMidiButton *button = nullptr;
    for (int i = 0; i < m_window->CommonPanel()->ControlCount() && button == nullptr; ++i) {
        button = dynamic_cast<CMidiButton *>(m_window->CommonPanel()->Control(i));
    }
    QVERIFY(button != nullptr);
    // repaint() paints at once instead of queuing, so the palette read next is the one the button
    // has after being painted in the new scheme.
    button->repaint();
    const QPalette face = button->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled}) {
        const double ratio = ContrastRatio(rgb(face.color(group, QPalette::ButtonText)),
                                           rgb(face.color(group, QPalette::Button)));
        // 4.5:1 is the contrast that WCAG level AA asks of normal text; black on white reaches
        // 21:1. Disabled text is held to the same limit here.
        QVERIFY2(ratio >= 4.5,
                 qPrintable(QStringLiteral("button, group %1: %2:1").arg(group).arg(ratio)));
    }
    for (const auto &pair : pairs) {
        const double ratio = ContrastRatio(rgb(now.color(pair.group, pair.text)),
                                           rgb(now.color(pair.group, pair.background)));
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("roles %1 on %2, group %3: %4:1")
                                              .arg(pair.text)
                                              .arg(pair.background)
                                              .arg(pair.group)
                                              .arg(ratio)));
    }
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestCalderaReadable)
#include "tst_CalderaReadable.moc"

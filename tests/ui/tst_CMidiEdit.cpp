/*
 * Drives edits, combos and their page buttons with mouse, wheel and keys, then compares the value
 * shown with the messages a recording device logged. Typically a test builds section "S" from XML,
 * seeds a value through Receive, makes a gesture and reads the binding for the display and the log
 * for the output. The two differ in time: a drag changes the value at once but sends after a
 * pause, so those tests wait until no send is pending. The page tests follow a combo or button
 * into the dialog it opens, whose opener and base address decide what it shows.
 */
#include "PanelTestSupport.h"
#include "panels/CMidiButton.h"
#include "panels/CMidiEdit.h"
#include "panels/CPanelDlg.h"
#include "panels/PanelColors.h"

#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include <algorithm>

namespace {
// Counts the lines that start with prefix. A match is looked for at position 0 alone, so "change"
// does not count a line that merely contains the word.
int CountPrefix(const std::vector<std::string> &lines, const std::string &prefix)
{
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string &l) { return l.rfind(prefix, 0) == 0; }));
}

/// The parameter changes among lines, as a list Qt Test prints when a comparison fails.
QStringList Changes(const std::vector<std::string> &lines)
{
    QStringList changes;
    for (const std::string &line : lines) {
        if (line.rfind("change ", 0) == 0) {
            changes << QString::fromStdString(line);
        }
    }
    return changes;
}

// Keeps the "modified" and "request" lines too, for tests that pin the complete log and its order.
QStringList Lines(const std::vector<std::string> &lines)
{
    QStringList all;
    for (const std::string &line : lines) {
        all << QString::fromStdString(line);
    }
    return all;
}
} // namespace

/// Gestures on the edit control and the pages it and its buttons open, against a recording
/// device.
class TestMidiEdit : public QObject
{
    Q_OBJECT

  private slots:
    void dragSendsOnceAfterThePause();
    void relativeDragStopsAtTheEndAndTurnsAtOnce();
    void barClickAndBarDrag();
    void defaultGestures_data();
    void defaultGestures();
    void keys_data();
    void keys();
    void wheelOnComboSelectsThePreviousEntry();
    void comboArrows();
    void valueMenuChoosesAnEntry();
    void longListMenuHasSubmenus();
    void learningTakesTheNextNote();
    void controllerMovesTheEdit();
    void tapTempoSendsAfterTheSecondTap();
    void valueBarColours_data();
    void valueBarColours();
    void pageFromEffectTypeCombo_data();
    void pageFromEffectTypeCombo();
    void pageForTypeWithoutSectionClosesAtOnce();
    void pageRequestsAgainOnF5();
    void typedValue_data();
    void typedValue();
    void lettersJumpThroughAList_data();
    void lettersJumpThroughAList();

  private:
    /// Builds xml's section "S" into a shown host and returns the first edit titled title.
    CMidiEdit *Build(const std::string &xml, const std::string &title);

    ShippedTemplates m_shipped;
    // The panel refers to the document and the device through its services, so they are declared
    // before it and outlive it when the members are destroyed.
    std::unique_ptr<CXmlDocument> m_document;
    std::unique_ptr<FakeDevice> m_device;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<CPanel> m_panel;
};

CMidiEdit *TestMidiEdit::Build(const std::string &xml, const std::string &title)
{
    // Released in this order because the old panel still refers to the host, document and device
    // that are replaced next. Data-driven tests come through here once per row.
    m_panel.reset();
    m_host.reset();
    m_document = ElementDocument("<root>" + xml + "</root>");
    m_device = std::make_unique<FakeDevice>();
    m_host = std::make_unique<QWidget>();
    m_host->resize(400, 300);
    m_panel = std::make_unique<CPanel>(m_device->Services(m_document.get(), &m_shipped.valueLists));
    m_panel->SetScale(1.0);
    m_panel->Init(m_host.get(), 0, 0, 24, 100);
    m_panel->BuildByName("S", 0, "");
    m_host->show();
    // Null stands for a window that was not exposed as well as for a missing edit, so one check in
    // the caller covers both.
    if (!QTest::qWaitForWindowExposed(m_host.get())) {
        return nullptr;
    }
    return dynamic_cast<CMidiEdit *>(m_panel->FindControl(title, 5));
}

void TestMidiEdit::dragSendsOnceAfterThePause()
{
    CMidiEdit *edit =
        Build(R"(<section name="S"><edit title="Volume" address="31xx0D"/></section>)", "Volume");
    QVERIFY(edit != nullptr);
    edit->Receive(ParameterChangeMessage(0x31000D, {64}));
    const QPoint start(20, 6); // above the bar: a relative drag
    QTest::mousePress(edit, Qt::LeftButton, {}, start);
    // Two pixels make one step: the moves add up to 20 pixels, so 64 rises by 10 to 74.
    for (int dx = 2; dx <= 20; dx += 2) {
        QTest::mouseMove(edit, start + QPoint(dx, 0));
    }
    QCOMPARE(edit->Binding()->Value(), 74); // the display follows every move
    // Ten moves have changed the display but sent nothing. Sending at each move would flood the
    // instrument.
    QCOMPARE(CountPrefix(m_device->log.Take(), "change"), 0);
    QVERIFY(edit->IsSendPending());
    // The button is still down here, so it is the pause and not the release that sends the value.
    QTRY_VERIFY_WITH_TIMEOUT(!edit->IsSendPending(), 1000);
    const auto lines = m_device->log.Take();
    QCOMPARE(Changes(lines), QStringList{"change 31000D 74 show"});
    QCOMPARE(CountPrefix(lines, "request 31000D"), 1);
    // The value 74 has gone out already, so letting go without a further move must not send it a
    // second time.
    QTest::mouseRelease(edit, Qt::LeftButton, {}, start + QPoint(20, 0));
    QTest::qWait(30);
    QVERIFY(Changes(m_device->log.Take()).empty());
}

void TestMidiEdit::relativeDragStopsAtTheEndAndTurnsAtOnce()
{
    CMidiEdit *edit =
        Build(R"(<section name="S"><edit title="Volume" address="31xx0D"/></section>)", "Volume");
    QVERIFY(edit != nullptr);
    edit->Receive(ParameterChangeMessage(0x31000D, {120}));
    const QPoint start(10, 6);
    QTest::mousePress(edit, Qt::LeftButton, {}, start);
    // 40 pixels are 20 steps, and 120 + 20 stops at 127.
    QTest::mouseMove(edit, start + QPoint(40, 0));
    QCOMPARE(edit->Binding()->Value(), 127);
    // Two pixels back must lower the value at once, to 126. Counting from the starting point would
    // give 120 + 19 = 139, still held at 127, and the edit would seem stuck until the overshoot
    // was undone.
    QTest::mouseMove(edit, start + QPoint(38, 0));
    QCOMPARE(edit->Binding()->Value(), 126);
    QTest::mouseRelease(edit, Qt::LeftButton, {}, start + QPoint(38, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!edit->IsSendPending(), 1000);
    // One change with the final value: the stop at 127 on the way is not sent.
    QCOMPARE(Changes(m_device->log.Take()), QStringList{"change 31000D 126 show"});
}

void TestMidiEdit::barClickAndBarDrag()
{
    CMidiEdit *edit =
        Build(R"(<section name="S"><edit title="Volume" address="31xx0D"/></section>)", "Volume");
    QVERIFY(edit != nullptr);
    const int left = edit->BarLeft();
    const int right = edit->BarRight();
    // Four pixels above the lower edge lies on the bar, where the position sets the value
    // directly. A press near the top starts a relative drag instead.
    const int barY = edit->height() - 4;
    QTest::mousePress(edit, Qt::LeftButton, {}, QPoint((left + right) / 2, barY));
    // The value is the pressed share of the bar's width, rounded down. With a bar from 10 to 110,
    // the middle is 50 of 100 pixels: 127 * 50 / 100 = 63.
    QCOMPARE(edit->Binding()->Value(), 127 * ((right - left) / 2) / (right - left));
    QCOMPARE(Changes(m_device->log.Take()).size(), 1); // a click sends at once
    QTest::mouseMove(edit, QPoint(right + 30, barY));
    QCOMPARE(edit->Binding()->Value(), 127); // clamped beyond the bar
    QTest::mouseRelease(edit, Qt::LeftButton, {}, QPoint(right + 30, barY));
    // Unlike the first press, the drag that follows it waits for the pause before it sends.
    QTRY_VERIFY_WITH_TIMEOUT(!edit->IsSendPending(), 1000);
    QCOMPARE(Changes(m_device->log.Take()), QStringList{"change 31000D 127 show"});
}

void TestMidiEdit::defaultGestures_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("gesture");
    // The one change expected from the gesture; the tempo row leaves it blank because nothing may
    // go out.
    QTest::addColumn<QString>("sent");
    const QString reverb = R"(<edit title="E" address="31xx12" default="127"/>)";
    QTest::newRow("double-click sends the default") << reverb << "double"
                                                    << "change 310012 127 show";
    QTest::newRow("ctrl-click sends the default") << reverb << "ctrl"
                                                  << "change 310012 127 show";
    // Without a default the edit goes to the middle of 0 to 127, which is 64 and not 63.
    QTest::newRow("no default gives the middle") << R"(<edit title="E" address="31xx12"/>)"
                                                 << "double"
                                                 << "change 310012 64 show";
    QTest::newRow("both pair keys reset") << reverb << "home+end"
                                          << "change 310012 127 show";
    QTest::newRow("tempo edit ignores double-click")
        << R"(<edit title="E" address="31xx12" tempo="1" default="120"/>)"
        << "double"
        << "";
}

void TestMidiEdit::defaultGestures()
{
    QFETCH(QString, element);
    QFETCH(QString, gesture);
    QFETCH(QString, sent);
    CMidiEdit *edit = Build(R"(<section name="S">)" + element.toStdString() + "</section>", "E");
    QVERIFY(edit != nullptr);
    // The starting value of 10 differs from the results the rows expect, so a gesture that does
    // nothing cannot pass for one that works.
    edit->Receive(ParameterChangeMessage(0x310012, {10}));
    const QPoint inside(20, 6);
    if (gesture == "double") {
        QTest::mouseDClick(edit, Qt::LeftButton, {}, inside);
    } else if (gesture == "ctrl") {
        QTest::mousePress(edit, Qt::LeftButton, Qt::ControlModifier, inside);
        QTest::mouseRelease(edit, Qt::LeftButton, Qt::ControlModifier, inside);
    } else {
        edit->setFocus();
        // End goes down while Home is still held, which is what makes the two a pair. Two key
        // clicks in a row would not overlap.
        QTest::keyPress(edit, Qt::Key_Home);
        QTest::keyPress(edit, Qt::Key_End);
        QTest::keyRelease(edit, Qt::Key_End);
        QTest::keyRelease(edit, Qt::Key_Home);
    }
    // Gives a delayed send time to show up; without it the tempo row could pass just by looking
    // too early.
    QTest::qWait(30);
    auto changes = Changes(m_device->log.Take());
    if (gesture == "home+end") {
        // Home alone first goes to the maximum; holding End too resets.
        QVERIFY(!changes.empty());
        changes = QStringList{changes.back()};
    }
    // A list holding one blank string is not equal to an empty list, so the case without a message
    // needs its own branch.
    QCOMPARE(changes, sent.isEmpty() ? QStringList() : QStringList{sent});
}

void TestMidiEdit::keys_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected");
    // A page step is 32 for this range: 64 + 32 = 96, and from 96 the sum of 128 is held at 127.
    QTest::newRow("page up from the middle") << 64 << int(Qt::Key_PageUp) << 0 << 96;
    QTest::newRow("page up clamps at the top") << 96 << int(Qt::Key_PageUp) << 0 << 127;
    // At the top the value stays the same, and then no message may go out either.
    QTest::newRow("page up at the top does nothing") << 127 << int(Qt::Key_PageUp) << 0 << 127;
    QTest::newRow("end goes to min") << 64 << int(Qt::Key_End) << 0 << 0;
    QTest::newRow("right steps up") << 64 << int(Qt::Key_Right) << 0 << 65;
    // The keypad modifier is what tells the two minus keys apart. The one on the main keyboard
    // leaves the value alone, as it begins a typed number.
    QTest::newRow("keypad minus steps down")
        << 64 << int(Qt::Key_Minus) << int(Qt::KeypadModifier) << 63;
    QTest::newRow("main minus does nothing") << 64 << int(Qt::Key_Minus) << 0 << 64;
}

void TestMidiEdit::keys()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    CMidiEdit *edit =
        Build(R"(<section name="S"><edit title="E" address="31xx0D"/></section>)", "E");
    QVERIFY(edit != nullptr);
    edit->Receive(ParameterChangeMessage(0x31000D, {static_cast<std::uint8_t>(from)}));
    edit->setFocus();
    QTest::keyClick(edit, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(edit->Binding()->Value(), expected);
    // There is no wait before reading the log, so a key step has to send at once, unlike a drag.
    QCOMPARE(Changes(m_device->log.Take()).size(), expected != from ? 1 : 0);
}

void TestMidiEdit::wheelOnComboSelectsThePreviousEntry()
{
    CMidiEdit *edit = Build(
        R"(<section name="S"><combo title="Velocity Curve" address="000012" items="norm|soft|hard|wide|fixed"/></section>)",
        "Velocity Curve");
    QVERIFY(edit != nullptr);
    // Five entries are numbered 0 to 4.
    QCOMPARE(edit->Binding()->Max(), 4);
    edit->Receive(ParameterChangeMessage(0x000012, {2}));
    // A delta of 120 is one notch of a usual wheel, and a positive one means away from the user.
    // In a list that goes to the entry above, so 2 becomes 1, although on a number one would
    // expect up to mean more.
    QWheelEvent up(QPointF(10, 5), edit->mapToGlobal(QPointF(10, 5)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit, &up);
    QCOMPARE(edit->Binding()->Value(), 1);
    QCOMPARE(Changes(m_device->log.Take()), QStringList{"change 000012 1 show"});
}

void TestMidiEdit::comboArrows()
{
    CMidiEdit *edit = Build(
        R"(<section name="S"><combo title="C" address="000012" items="a|b|c"/></section>)", "C");
    QVERIFY(edit != nullptr);
    const int x = edit->width() - 3;
    // The arrows sit at the right edge, one above the other, so x stays the same and y picks the
    // direction.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, 2)); // upper arrow: no value yet
    QCOMPARE(edit->Binding()->Value(), -1);
    // From "no value" (-1) the first click down selects entry 0 and the second entry 1.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() - 2));
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() - 2));
    QCOMPARE(edit->Binding()->Value(), 1);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, 2));
    QCOMPARE(edit->Binding()->Value(), 0);
    // The values sent are 0, 1 and 0. The very first click changed nothing, so it adds no line.
    QCOMPARE(Changes(m_device->log.Take()).size(), 3);
}

void TestMidiEdit::valueMenuChoosesAnEntry()
{
    CMidiEdit *edit = Build(
        R"(<section name="S"><combo title="C" address="000012" items="a|b&amp;c|d"/></section>)",
        "C");
    QVERIFY(edit != nullptr);
    QStringList seen;
    // Set up before the click because the open menu runs its own event loop, and mouseClick
    // returns after the menu has closed. The timer fires inside that loop and plays the user.
    QTimer::singleShot(50, this, [&seen] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // If no menu came up, seen stays empty and the comparison after the click reports it.
        if (menu == nullptr) {
            return;
        }
        for (QAction *action : menu->actions()) {
            seen << action->text();
        }
        // Picks the third entry by position and confirms it with Return, which also closes the
        // menu and lets the click return.
        menu->setActiveAction(menu->actions().at(2));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, 6));
    // In a Qt menu text a single "&" marks the shortcut letter, so an entry that contains one has
    // it doubled.
    QCOMPARE(seen, (QStringList{"a", "b&&amp;c", "d"}));
    QCOMPARE(edit->Binding()->Value(), 2);
    QCOMPARE(Changes(m_device->log.Take()), QStringList{"change 000012 2 show"});
    // The click that closed the menu does not open it again at once.
    bool reopened = false;
    // Watches for a second menu. It has to close the popup as well, or the click below would not
    // return and the test would hang.
    QTimer::singleShot(30, this, [&reopened] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            reopened = true;
            popup->close();
        }
    });
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, 6));
    // Waits beyond the 30 ms of the timer, so the lambda has run before its result is read and
    // while the variable it refers to still exists.
    QTest::qWait(60);
    QVERIFY(!reopened);
}

void TestMidiEdit::longListMenuHasSubmenus()
{
    CMidiEdit *edit = Build(
        R"(<section name="S"><combo title="Arp" address="000012" size="2" items="ARPType"/></section>)",
        "Arp");
    QVERIFY(edit != nullptr);
    // More than 512 entries at 256 to a submenu make at least three submenus, which the last check
    // relies on.
    QVERIFY(edit->Binding()->Values().Size() > 512);
    // The caller owns the menu, hence the unique_ptr. It is examined without being shown, so no
    // nested event loop is involved.
    std::unique_ptr<QMenu> menu(edit->CreateValueMenu());
    QVERIFY(menu != nullptr);
    QStringList submenus;
    for (QAction *action : menu->actions()) {
        // Entries that are plain actions have no menu of their own and are skipped.
        if (action->menu() != nullptr) {
            submenus << action->text();
            QVERIFY(action->menu()->actions().size() <= 256);
        }
    }
    // "Preset 0001" ... fall into "Preset", 256 at a time.
    const qsizetype first = submenus.indexOf("Preset");
    // indexOf gives -1 when there is no such title. The message then lists the titles found, so
    // the failure can be read without a debugger.
    QVERIFY2(first >= 0, qPrintable(submenus.join(", ")));
    QCOMPARE(submenus.mid(first, 3), (QStringList{"Preset", "Preset (2)", "Preset (3)"}));
}

void TestMidiEdit::learningTakesTheNextNote()
{
    CMidiEdit *edit = Build(
        R"(<section name="S"><edit title="Note" address="000020" note="1"/></section>)", "Note");
    QVERIFY(edit != nullptr);
    // On an edit with note="1" the context menu event starts learning; on the effect type combo
    // further down the same event opens a page.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(edit, &menu);
    QCOMPARE(edit->Binding()->Text(), std::string("[key]"));
    m_panel->LearnNote(60, 100);
    QCOMPARE(edit->Binding()->Value(), 60);
    // One note ends the learning. Otherwise ordinary playing would go on changing the parameter.
    QVERIFY(!edit->Binding()->IsLearning());
    QCOMPARE(Changes(m_device->log.Take()), QStringList{"change 000020 60 show"});
    m_panel->LearnNote(61, 100); // not learning any more
    QCOMPARE(edit->Binding()->Value(), 60);
}

void TestMidiEdit::controllerMovesTheEdit()
{
    CMidiEdit *edit =
        Build(R"(<section name="S"><edit title="Pan" address="31xx0E" cc="10" min="1"/></section>)",
              "Pan");
    QVERIFY(edit != nullptr);
    // Controller 7 is not the one named in cc="10", so it must not move this edit.
    m_panel->ControlChange(7, 100);
    QVERIFY(Changes(m_device->log.Take()).empty());
    // A controller value of 0 lies below min="1", and the lowest value sent has to be 1.
    m_panel->ControlChange(10, 0);
    QCOMPARE(Changes(m_device->log.Take()), QStringList{"change 31000E 1 show"});
}

void TestMidiEdit::tapTempoSendsAfterTheSecondTap()
{
    CMidiEdit *edit = Build(
        R"(<section name="S"><edit title="Tempo" address="000030" size="2" min="5" max="300" tempo="1"/></section>)",
        "Tempo");
    QVERIFY(edit != nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Space);
    // A short wait, so that a tempo sent by mistake after a single tap would be in the log.
    QTest::qWait(30);
    QVERIFY(Changes(m_device->log.Take()).empty()); // one tap is no tempo
    // Together with the 30 ms above this makes 500 ms between the taps, and 60000 / 500 = 120
    // beats per minute.
    QTest::qWait(470);
    QTest::keyClick(edit, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!edit->IsSendPending(), 1000);
    const auto changes = Changes(m_device->log.Take());
    QCOMPARE(changes.size(), 1);
    // About 500 ms apart: 120 beats per minute, less when the machine is slow.
    QVERIFY2(edit->Binding()->Value() > 60 && edit->Binding()->Value() <= 120,
             qPrintable(changes[0]));
}

void TestMidiEdit::valueBarColours_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("column"); // relative to the zero point (bipolar) or the bar's left end
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    // With an offset of -64 the raw value 70 reads 70 - 64 = +6 and is drawn from the zero point
    // to the right. Column 1 is therefore inside the coloured part and column -10 on the plain
    // side.
    QTest::newRow("bipolar above zero is red") << -64 << 70 << 1 << "+6"
                                               << "red";
    QTest::newRow("bipolar below zero is green") << -64 << 50 << -2 << "-14"
                                                 << "green";
    QTest::newRow("bipolar above zero leaves the left half plain") << -64 << 70 << -10 << "+6"
                                                                   << "highlight";
    // At exactly zero there is no length to draw, so a mark shows where the centre is.
    QTest::newRow("zero shows a mark") << -64 << 64 << 0 << "0"
                                       << "mark";
    QTest::newRow("unipolar starts orange") << 0 << 100 << 1 << "100"
                                            << "orange";
    QTest::newRow("unipolar minimum is plain") << 0 << 0 << 10 << "0"
                                               << "highlight";
}

// The bar is read back from the drawn pixels: the colours tell a musician at a glance whether a
// bipolar value lies above or below its centre.
void TestMidiEdit::valueBarColours()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    CMidiEdit *edit =
        Build(R"(<section name="S"><edit title="E" no_title="1" address="000001" offset=")" +
                  std::to_string(offset) + R"(" width="130"/></section>)",
              "E");
    QVERIFY(edit != nullptr);
    edit->Receive(ParameterChangeMessage(0x000001, {static_cast<std::uint8_t>(value)}));
    QCOMPARE(QString::fromStdString(edit->Binding()->Text()), text);
    const int left = edit->BarLeft();
    const int width = edit->BarRight() - left;
    // The zero point lies at the offset's share of the width. With a bar 127 pixels wide and an
    // offset of -64, that is 64 pixels from the left end; without an offset it is the left end
    // itself.
    const int zero = offset < 0 ? left + width * (-offset) / 127 : left;
    // Samples one pixel on the same row the bar test clicks, four pixels above the lower edge.
    const QColor pixel = edit->grab().toImage().pixelColor(zero + column, edit->height() - 4);
    const QByteArray what = pixel.name().toLatin1();
    // Ranges instead of exact colours, because the bar's shade changes along its length. The
    // colour found is printed when a check fails.
    if (colour == "red") {
        QVERIFY2(pixel.red() > 200 && pixel.green() < 80, what);
    } else if (colour == "green") {
        QVERIFY2(pixel.green() > 150 && pixel.red() < 100, what);
    } else if (colour == "mark") {
        // Orange to yellow, the unipolar colours.
        QVERIFY2(pixel.red() > 200 && pixel.green() > 150 && pixel.blue() < 100, what);
    } else if (colour == "orange") {
        QVERIFY2(pixel.red() > 200 && pixel.green() > 150 && pixel.green() < 230, what);
    } else {
        // The plain part of the bar has one flat colour, so here an exact comparison is possible.
        QCOMPARE(pixel, PanelColors(nullptr).HighlightControl());
    }
}

void TestMidiEdit::pageFromEffectTypeCombo_data()
{
    QTest::addColumn<bool>("fromButton");
    // Both ways of opening the page must lead to the same dialog; the checks after the branch are
    // shared.
    QTest::newRow("context menu of the combo") << false;
    QTest::newRow("Edit... button after the combo") << true;
}

// The Reverb type "01,08,Large Hall" opens the page value="0108" whose parameters count from the
// combo's own address: Initial Delay (index 3, size 2) at 30 01 06.
void TestMidiEdit::pageFromEffectTypeCombo()
{
    QFETCH(bool, fromButton);
    // Built by hand instead of through Build, because this test needs the shipped document with
    // its effect pages and not a small XML section.
    m_device = std::make_unique<FakeDevice>();
    m_host = std::make_unique<QWidget>();
    m_panel =
        std::make_unique<CPanel>(m_device->Services(&m_shipped.document, &m_shipped.valueLists));
    m_panel->Init(m_host.get(), 0, 0, 24, 100);
    m_panel->BuildByName("Perf:Effects", -1, "");
    m_host->show();
    auto *select = dynamic_cast<CMidiEdit *>(m_panel->FindControl("Select", 5));
    QVERIFY(select != nullptr);
    // The type is a two-byte value. It has to be known before the page is opened, because it
    // decides which page that is.
    m_panel->ReceiveAll(ParameterChangeMessage(0x300100, {0x01, 0x08}));
    QCOMPARE(select->Binding()->Text(), std::string("Large Hall"));
    CPanelDlg *page = nullptr;
    if (fromButton) {
        // The button has no value of its own in this test; the page it opens is the one for the
        // type shown in the combo.
        auto *button = dynamic_cast<CMidiButton *>(m_panel->FindControl("Edit...", 3));
        QVERIFY(button != nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        page = button->PageDialog();
    } else {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
        QApplication::sendEvent(select, &menu);
        page = select->PageDialog();
    }
    QVERIFY(page != nullptr);
    QVERIFY(page->isVisible());
    // The base is the combo's own address and not that of its section, since the parameters of the
    // effect follow its type.
    QCOMPARE(page->Panel().BaseAddress(), 0x300100);
    QCOMPARE(page->Opener().valueText, std::string("0108"));
    QCOMPARE(page->windowTitle(), QString(" Large Hall"));
    auto *delay = dynamic_cast<CMidiEdit *>(page->Panel().FindControl("Initial Delay", 5));
    QVERIFY(delay != nullptr);
    // Index 3 times size 2 is 6, and 300100 + 6 = 300106.
    QCOMPARE(delay->Binding()->EffectiveAddress(), 0x300106);
    // The page asks for its values 10 ms after it opened.
    QTest::qWait(50);
    QCOMPARE(CountPrefix(m_device->log.Take(), "request 300106"), 1);
    // The page takes its values from the instrument like any panel.
    page->Panel().ReceiveAll(ParameterChangeMessage(0x300106, {0x00, 0x05}));
    // The two data bytes 00 05 are joined into one value, 5.
    QCOMPARE(delay->Binding()->Value(), 5);
    page->close();
}

void TestMidiEdit::pageForTypeWithoutSectionClosesAtOnce()
{
    // A small document in which just one of two types has a page: "b" is value 1 and matches
    // "0001", while "a" is value 0 and matches nothing.
    auto document = ElementDocument(
        R"(<root><section name="S"><combo title="InsA" address="300300" size="2" items="a|b")"
        R"( section="Pages" subsection="hex"/><button title="Edit..." section="Pages" subsection="hex"/>)"
        R"(</section><section name="Pages"><section value="0001" title="B"><edit title="X" index="1"/>)"
        R"(</section></section></root>)");
    FakeDevice device;
    QWidget host;
    CPanel panel(device.Services(document.get(), nullptr));
    panel.Init(&host, 0, 0, 24, 100);
    panel.BuildByName("S", -1, "");
    host.show();
    auto *combo = dynamic_cast<CMidiEdit *>(panel.FindControl("InsA", 5));
    auto *button = dynamic_cast<CMidiButton *>(panel.FindControl("Edit...", 3));
    QVERIFY(combo != nullptr && button != nullptr);
    QTest::mouseClick(button, Qt::LeftButton); // no value yet: nothing opens
    QCOMPARE(button->PageDialog(), nullptr);
    // With size="2" the value is looked up as four hex digits, so 0 turns into "0000" and 1 into
    // "0001".
    combo->SetValue(0, false);
    QTest::mouseClick(button, Qt::LeftButton); // "0000" has no page
    // Either outcome is accepted: no dialog at all, or one that exists but is not visible. What
    // counts is that the user sees no empty page.
    QVERIFY(button->PageDialog() == nullptr || !button->PageDialog()->isVisible());
    combo->SetValue(1, false);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->PageDialog() != nullptr && button->PageDialog()->isVisible());
    // The page takes the address of the combo although the button opened it.
    QCOMPARE(button->PageDialog()->Panel().BaseAddress(), 0x300300);
    button->PageDialog()->close();
}

void TestMidiEdit::pageRequestsAgainOnF5()
{
    auto document = ElementDocument(
        R"(<root><section name="S"><button title="Open" section="Page"/></section>)"
        R"(<section name="Page" title="P"><edit title="X" address="000040"/></section></root>)");
    FakeDevice device;
    QWidget host;
    CPanel panel(device.Services(document.get(), nullptr));
    panel.Init(&host, 0, 0, 24, 100);
    panel.BuildByName("S", -1, "");
    host.show();
    auto *button = dynamic_cast<CMidiButton *>(panel.FindControl("Open", 3));
    QTest::mouseClick(button, Qt::LeftButton);
    CPanelDlg *page = button->PageDialog();
    QVERIFY(page != nullptr);
    // Neither the button nor its section gives an address, so the page has no base and "X" uses
    // its own address as written.
    QCOMPARE(page->Panel().BaseAddress(), -1);
    // The page sends its first request a little after opening, so the log is read after a pause.
    QTest::qWait(50);
    QCOMPARE(Lines(device.log.Take()), QStringList{"request 000040"});
    // F5 asks for the same parameter again, this time without a delay. The log was emptied just
    // before, so the line has to be a new one.
    QTest::keyClick(page, Qt::Key_F5);
    QCOMPARE(Lines(device.log.Take()), QStringList{"request 000040"});
    page->close();
}

void TestMidiEdit::typedValue_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("typed"); // ending in "\n" for Enter, "\x1b" for Escape
    QTest::addColumn<QString>("sent");  // "" for nothing
    QTest::addColumn<QString>("shown"); // the control's text afterwards
    const QString volume = R"(<edit title="E" address="31xx12"/>)";
    // Typed numbers are in display units, and the offset is taken away to get the raw value: -12 +
    // 64 = 52. The control then shows it through its PAN list as "L12".
    const QString pan = R"(<edit title="E" address="31xx12" min="1" items="PAN" offset="-64"/>)";
    const QString shift =
        R"(<edit title="E" address="31xx12" min="0x28" max="0x58" offset="-64"/>)";
    QTest::newRow("volume 64") << volume << "64\n"
                               << "change 310012 64 show"
                               << "64";
    QTest::newRow("above the range is clamped") << volume << "300\n"
                                                << "change 310012 127 show"
                                                << "127";
    QTest::newRow("below the range is clamped") << volume << "-5\n"
                                                << "change 310012 0 show"
                                                << "0";
    QTest::newRow("pan -12 in display units") << pan << "-12\n"
                                              << "change 310012 52 show"
                                              << "L12";
    // -99 + 64 = -35 lies below min="1", so 1 is sent, and 1 - 64 = -63 reads "L63".
    QTest::newRow("pan beyond the left end") << pan << "-99\n"
                                             << "change 310012 1 show"
                                             << "L63";
    // The range 28 to 58 in hex is 40 to 88, and 5 + 64 = 69 lies within it.
    QTest::newRow("note shift +5 with an offset") << shift << "5\n"
                                                  << "change 310012 69 show"
                                                  << "+5";
    // After a cancelled entry the control shows 10 again, the value received before typing.
    QTest::newRow("escape cancels") << volume << "64\x1b"
                                    << ""
                                    << "10";
    QTest::newRow("a lone minus sends nothing") << volume << "-\n"
                                                << ""
                                                << "10";
    // The entry drops the "x" as it is typed, so "6x4" arrives as 64 instead of being refused as a
    // whole.
    QTest::newRow("letters are not taken by a number") << volume << "6x4\n"
                                                       << "change 310012 64 show"
                                                       << "64";
}

void TestMidiEdit::typedValue()
{
    QFETCH(QString, element);
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QFETCH(QString, shown);
    CMidiEdit *edit = Build(R"(<section name="S">)" + element.toStdString() + "</section>", "E");
    QVERIFY(edit != nullptr);
    edit->Receive(ParameterChangeMessage(0x310012, {10}));
    // Keys reach a control that has the focus, and the focus needs an active window. Both can take
    // a moment, hence the wait.
    edit->activateWindow();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    m_device->log.Take();

    // The first character goes to the control, which opens the entry field with that character
    // already in it. From then on the keys have to go to the field.
    QTest::keyClick(edit, typed.at(0).toLatin1());
    QLineEdit *entry = edit->TypedEntry();
    QVERIFY(entry != nullptr);
    QVERIFY(entry->isVisible());
    QCOMPARE(entry->text(), typed.left(1));
    QVERIFY(Changes(m_device->log.Take()).empty()); // nothing goes out while typing
    for (const QChar c : typed.mid(1)) {
        if (c == QLatin1Char('\n')) {
            QTest::keyClick(entry, Qt::Key_Return);
        } else if (c == QLatin1Char('\x1b')) {
            QTest::keyClick(entry, Qt::Key_Escape);
        } else {
            QTest::keyClick(entry, c.toLatin1());
        }
    }
    // The field may be removed through the event loop after Return or Escape, so the test waits
    // until it is gone.
    QTRY_VERIFY(edit->TypedEntry() == nullptr);
    QCOMPARE(Changes(m_device->log.Take()), sent.isEmpty() ? QStringList() : QStringList{sent});
    QCOMPARE(QString::fromStdString(edit->Binding()->Text()), shown);
    QTRY_VERIFY(edit->hasFocus()); // the focus comes back for the next gesture
}

void TestMidiEdit::lettersJumpThroughAList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shownAfterEach");
    QTest::newRow("one letter") << "p" << QStringList{"poly"};
    // From "solo" the first m finds "mono", and the second looks for the next entry with m,
    // passing over "poly" to reach "mono2".
    QTest::newRow("same letter again steps on") << "mm" << QStringList{"mono", "mono2"};
    // "solo" is the sole entry with s, so the search goes round the list and ends where it began.
    QTest::newRow("a letter wraps around") << "ss" << QStringList{"solo", "solo"};
    // Different letters typed in a row form a longer beginning. "mo" still fits "mono", so the
    // selection stays and does not go on to "mono2".
    QTest::newRow("two letters narrow it") << "mo" << QStringList{"mono", "mono"};
    QTest::newRow("no match leaves the value") << "z" << QStringList{"solo"};
}

void TestMidiEdit::lettersJumpThroughAList()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shownAfterEach);
    CMidiEdit *edit = Build(
        R"(<section name="S"><combo title="E" address="31xx12" items="solo|mono|poly|mono2"/></section>)",
        "E");
    QVERIFY(edit != nullptr);
    // Starts at entry 0, "solo", so that each expected result is counted from a known place.
    edit->Receive(ParameterChangeMessage(0x310012, {0}));
    edit->activateWindow();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    m_device->log.Take();
    QStringList shown;
    for (const QChar c : typed) {
        QTest::keyClick(edit, c.toLatin1());
        // Noted after each key, because the last value alone would not show whether the first
        // letter had jumped.
        shown << QString::fromStdString(edit->Binding()->Text());
    }
    QCOMPARE(shown, shownAfterEach);
    // In a list a letter must not open the entry field that a digit opens on a number.
    QVERIFY(edit->TypedEntry() == nullptr);
    // Each jump to another entry is sent at once, like a step with the arrow keys.
    int jumps = 0;
    // The value received at the start, so a first letter that stays on "solo" is not counted as a
    // jump.
    QString previous = QStringLiteral("solo");
    for (const QString &text : shown) {
        // Counts real changes of the text: "mm" gives 2, "mo" gives 1, "ss" and "z" give 0. The
        // log must hold exactly that many changes.
        jumps += text != previous ? 1 : 0;
        previous = text;
    }
    QCOMPARE(Changes(m_device->log.Take()).size(), jumps);
}

QTEST_MAIN(TestMidiEdit)
#include "tst_CMidiEdit.moc"

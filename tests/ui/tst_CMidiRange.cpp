/*
 * Feeds synthetic mouse, wheel, keyboard and context menu events to a range control and compares
 * its two values, its drag or learning state and the messages that reach a fake device. Build
 * makes a new panel from XML; where known start values matter, Receive then sets both ends and
 * empties the log, so a later log.Take returns what the gesture caused. A press on the track, a
 * wheel step and a key send at once, but dragging defers its send, so the drag tests wait for
 * IsSendPending to turn false before they read the log. The last test reads painted pixels instead
 * of messages.
 */
#include "PanelTestSupport.h"
#include "panels/CMidiRange.h"
#include "panels/PanelColors.h"

#include <QContextMenuEvent>
#include <QtTest>

// Qt Test stores and fetches data columns by meta type; this lets RangeDrag be the type of the
// "mode" column.
Q_DECLARE_METATYPE(RangeDrag)

namespace {
/// The parameter changes among lines, as a list Qt Test prints when a comparison fails.
QStringList RangeChanges(const std::vector<std::string> &lines)
{
    QStringList changes;
    for (const std::string &line : lines) {
        // Searching backwards from position 0 can match at the very start only, so this is a
        // prefix test: "change 310007 35 show" stays, "request 310007" is dropped.
        if (line.rfind("change ", 0) == 0) {
            changes << QString::fromStdString(line);
        }
    }
    return changes;
}

// Build passes 0 to BuildByName, which turns 31xx07 into 310007 in the expected messages. Without
// a min attribute the low limit is 0, as the End key row in keys_data shows.
const char *const kKeyRange = R"(<range title="Key Range" low="31xx07" high="31xx08")"
                              R"( items="NOTENAME" note="1" keys="1" width="318"/>)";
// Here min="1" raises the low limit, so a double click sends 1 and not 0 to the low end.
const char *const kVelocityRange = R"(<range title="Velocity Range" low="31xx05" high="31xx06")"
                                   R"( velocity="1" width="108" min="1" space="23"/>)";
} // namespace

/// Gestures and painting of the range control against a recording device.
class TestMidiRangeControl : public QObject
{
    Q_OBJECT

  private slots:
    void builtWithItsTitleLabel();
    void clickOnTrackSetsLowAndDragSetsHighDeferred();
    void relativeDragMovesTheEndOfItsHalf_data();
    void relativeDragMovesTheEndOfItsHalf();
    void doubleClickSendsMinAndMax();
    void wheel_data();
    void wheel();
    void keys_data();
    void keys();
    void contextMenuLearnsAnEnd();
    void secondRightClickOnTheSameHalfCancels();
    void focusLossEndsLearning();
    void keyboardPicture();

  private:
    /// Builds one element into section "S" of a shown host and returns the range titled title.
    CMidiRange *Build(const std::string &element, const std::string &title);
    /// Offers both ends as the instrument's answer; forgets the calls it caused.
    void Receive(CMidiRange *range, int low, int high);
    // position is in the control's own coordinates; its x decides which half, and so which end, is
    // meant.
    void RightClick(CMidiRange *range, const QPoint &position);

    // Members are destroyed in reverse order: the panel goes first, then its host window, and only
    // then the device, document and value lists that were handed to the panel. Keep this order
    // when adding members.
    ShippedTemplates m_shipped;
    std::unique_ptr<CXmlDocument> m_document;
    std::unique_ptr<FakeDevice> m_device;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<CPanel> m_panel;
};

CMidiRange *TestMidiRangeControl::Build(const std::string &element, const std::string &title)
{
    // The old panel goes before the window it was built in and before the document and device are
    // replaced, since it was given pointers to them.
    m_panel.reset();
    m_host.reset();
    m_document = ElementDocument(R"(<root><section name="S">)" + element + "</section></root>");
    m_device = std::make_unique<FakeDevice>();
    m_host = std::make_unique<QWidget>();
    m_host->resize(500, 300);
    m_panel = std::make_unique<CPanel>(m_device->Services(m_document.get(), &m_shipped.valueLists));
    // The pixel positions in the tests, such as the track from 31 to 286, hold for scale 1.
    m_panel->SetScale(1.0);
    m_panel->Init(m_host.get(), 0, 0, 24, 100);
    m_panel->BuildByName("S", 0, "");
    m_host->show();
    // A widget gets the keyboard focus only in an active window, and the learning tests check
    // hasFocus.
    m_host->activateWindow();
    // QVERIFY returns without a value and so can't be used in a function that returns a pointer. A
    // null result reports the failure instead, and each test checks it before using the range.
    if (!QTest::qWaitForWindowExposed(m_host.get()) || !QTest::qWaitForWindowActive(m_host.get())) {
        return nullptr;
    }
    return dynamic_cast<CMidiRange *>(m_panel->FindControl(title, 6));
}

void TestMidiRangeControl::Receive(CMidiRange *range, int low, int high)
{
    // Each end has its own address, so setting both takes two messages of one data byte each.
    range->Receive(ParameterChangeMessage(range->Binding()->Info().low.address,
                                          {static_cast<std::uint8_t>(low)}));
    range->Receive(ParameterChangeMessage(range->Binding()->Info().high.address,
                                          {static_cast<std::uint8_t>(high)}));
    m_device->log.Take();
}

void TestMidiRangeControl::RightClick(CMidiRange *range, const QPoint &position)
{
    // The context menu event alone: a synthesized right click would add one of its own on some
    // platforms.
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, range->mapToGlobal(position));
    // sendEvent delivers before it returns, so the event may live on the stack and the caller can
    // check the result at once.
    QApplication::sendEvent(range, &event);
}

void TestMidiRangeControl::builtWithItsTitleLabel()
{
    CMidiRange *range = Build(kKeyRange, "Key Range");
    QVERIFY(range != nullptr);
    // The one range element yields two controls: the label for its title at index 0, then the
    // range itself.
    QCOMPARE(m_panel->ControlCount(), 2);
    QCOMPARE(m_panel->Control(0)->GetKind(), ControlKind::Label);
    QCOMPARE(range->width(), 318);
    QCOMPARE(range->Binding()->Max(), 127);
    Receive(range, 36, 60);
    // The name joins both ends as notes, with the octave being note / 12 - 2: 36 gives 3 - 2 = 1,
    // so C1, and 60 gives 5 - 2 = 3, so C3.
    QCOMPARE(range->accessibleName(), QString("C1|C3"));
    range->Request();
    QCOMPARE(m_device->log.Take(), (std::vector<std::string>{"request 310007", "request 310008"}));
}

void TestMidiRangeControl::clickOnTrackSetsLowAndDragSetsHighDeferred()
{
    CMidiRange *range = Build(kKeyRange, "Key Range");
    QVERIFY(range != nullptr);
    Receive(range, 0, 127);
    const QRect track = range->TrackRect();
    // A QRect made from two points includes both corners, so the track is 286 - 31 + 1 = 256
    // pixels wide. That is the divisor in the sums below.
    QCOMPARE(track, QRect(QPoint(31, 4), QPoint(286, 14)));
    const int y = track.center().y();
    // 127 * 72 / 256 = 35.7: the click drops the fraction.
    QTest::mousePress(range, Qt::LeftButton, {}, QPoint(track.left() + 72, y));
    QCOMPARE(range->Binding()->Low(), 35);
    // The press is sent without delay: the log is read with no wait in between.
    QCOMPARE(RangeChanges(m_device->log.Take()), QStringList{"change 310007 35 show"});
    QCOMPARE(range->DragMode(), RangeDrag::Track);
    // This move alone would give floor(127 * 100 / 256 + 0.5) = 50. The next one replaces it
    // before anything is sent, so 50 must not appear in the log.
    QTest::mouseMove(range, QPoint(track.left() + 100, y));
    QTest::mouseMove(range, QPoint(track.left() + 120, y)); // floor(127 * 120 / 256 + 0.5) = 60
    QCOMPARE(range->Binding()->High(), 60);
    // The value has changed already, but its message waits for the pending send. Control and
    // instrument may differ for that short time.
    QVERIFY(RangeChanges(m_device->log.Take()).empty());
    QVERIFY(range->IsSendPending());
    QTRY_VERIFY_WITH_TIMEOUT(!range->IsSendPending(), 1000);
    QCOMPARE(RangeChanges(m_device->log.Take()), QStringList{"change 310008 60 show"});
    QTest::mouseMove(range, QPoint(track.right() + 40, y)); // beyond the track: clamped
    QTest::mouseRelease(range, Qt::LeftButton, {}, QPoint(track.right() + 40, y));
    QCOMPARE(range->DragMode(), RangeDrag::None);
    // Releasing the button ends the drag but does not drop the last value; the pending send still
    // has to deliver it.
    QTRY_VERIFY_WITH_TIMEOUT(!range->IsSendPending(), 1000);
    QCOMPARE(RangeChanges(m_device->log.Take()), QStringList{"change 310008 127 show"});
    // After the press the drag belongs to the high end, so the low end keeps the 35 from the
    // click.
    QCOMPARE(range->Binding()->Low(), 35);
}

void TestMidiRangeControl::relativeDragMovesTheEndOfItsHalf_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<RangeDrag>("mode");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<QString>("sent");
    // The velocity range is 108 pixels wide with its track from 24 to 84.
    QTest::newRow("left of the track moves low")
        << 10 << RangeDrag::RelativeLow << 40 << 90 << "change 310005 40 show";
    QTest::newRow("right of the track moves high")
        << 100 << RangeDrag::RelativeHigh << 30 << 100 << "change 310006 100 show";
}

void TestMidiRangeControl::relativeDragMovesTheEndOfItsHalf()
{
    QFETCH(int, x);
    QFETCH(RangeDrag, mode);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(QString, sent);
    CMidiRange *range = Build(kVelocityRange, "Velocity Range");
    QVERIFY(range != nullptr);
    Receive(range, 30, 90);
    const QPoint start(x, 9);
    QTest::mousePress(range, Qt::LeftButton, {}, start);
    QCOMPARE(range->DragMode(), mode);
    QVERIFY(m_device->log.Take().empty()); // a press beside the track sends nothing
    // The pointer ends 20 pixels from the start, which is 20 / 2 = 10 steps: low goes from 30 to
    // 40, or high from 90 to 100. The other end keeps its received value.
    for (int dx = 4; dx <= 20; dx += 4) {
        QTest::mouseMove(range, start + QPoint(dx, 0)); // two pixels per step
    }
    QCOMPARE(range->Binding()->Low(), low);
    QCOMPARE(range->Binding()->High(), high);
    QTest::mouseRelease(range, Qt::LeftButton, {}, start + QPoint(20, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!range->IsSendPending(), 1000);
    // Five moves lead to a single message with the final value, because the deferred send takes
    // the latest one.
    QCOMPARE(RangeChanges(m_device->log.Take()), QStringList{sent});
}

void TestMidiRangeControl::doubleClickSendsMinAndMax()
{
    CMidiRange *range = Build(kVelocityRange, "Velocity Range");
    QVERIFY(range != nullptr);
    Receive(range, 30, 90);
    // x = 10 lies beside the track, where a press sends nothing, so the presses that belong to a
    // double click add no change of their own.
    QTest::mouseDClick(range, Qt::LeftButton, {}, QPoint(10, 9));
    QCOMPARE(range->Binding()->Low(), 1);
    QCOMPARE(range->Binding()->High(), 127);
    // The pause gives a late deferred send time to reach the log, where it would break the exact
    // comparison below.
    QTest::qWait(30);
    QCOMPARE(RangeChanges(m_device->log.Take()),
             (QStringList{"change 310005 1 show", "change 310006 127 show"}));
}

void TestMidiRangeControl::wheel_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QString>("sent");
    // A delta of 120 is one notch of a common wheel and moves an end by one: 90 becomes 91 or 89,
    // and with Ctrl 30 becomes 31 or 29.
    QTest::newRow("up moves high") << 120 << false << "change 310006 91 show";
    QTest::newRow("down moves high") << -120 << false << "change 310006 89 show";
    QTest::newRow("ctrl up moves low") << 120 << true << "change 310005 31 show";
    QTest::newRow("ctrl down moves low") << -120 << true << "change 310005 29 show";
}

void TestMidiRangeControl::wheel()
{
    QFETCH(int, delta);
    QFETCH(bool, ctrl);
    QFETCH(QString, sent);
    CMidiRange *range = Build(kVelocityRange, "Velocity Range");
    QVERIFY(range != nullptr);
    Receive(range, 30, 90);
    // x = 50 is in the left half of the 108 pixels, yet the high end moves unless Ctrl is held.
    // The wheel picks its end by the modifier and not by the position.
    const QPointF position(50, 9);
    QWheelEvent event(position, range->mapToGlobal(position), QPoint(), QPoint(0, delta),
                      Qt::NoButton, ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(range, &event);
    QCOMPARE(RangeChanges(m_device->log.Take()), QStringList{sent});
}

void TestMidiRangeControl::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<QString>("sent");
    // The paging rows expect stops and not fixed distances: 60 goes up by 4 to 64, while 40 goes
    // down by 8 to 32. From the same 40, the low end falls to 0, so the two ends page differently.
    QTest::newRow("page up on high 60 goes to 64")
        << int(Qt::Key_PageUp) << false << 40 << 60 << "change 310008 64 show";
    QTest::newRow("ctrl page down on low 40 goes to 0")
        << int(Qt::Key_PageDown) << true << 40 << 60 << "change 310007 0 show";
    QTest::newRow("page down on high 40 goes to 32")
        << int(Qt::Key_PageDown) << false << 10 << 40 << "change 310008 32 show";
    // High becomes 0 although low is 10, and no change for low follows: the ends are not kept in
    // order.
    QTest::newRow("end sends min to high")
        << int(Qt::Key_End) << false << 10 << 40 << "change 310008 0 show";
    QTest::newRow("ctrl left steps low")
        << int(Qt::Key_Left) << true << 10 << 40 << "change 310007 9 show";
}

void TestMidiRangeControl::keys()
{
    QFETCH(int, key);
    QFETCH(bool, ctrl);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(QString, sent);
    CMidiRange *range = Build(kKeyRange, "Key Range");
    QVERIFY(range != nullptr);
    Receive(range, low, high);
    range->setFocus();
    QTest::keyClick(range, static_cast<Qt::Key>(key), ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(RangeChanges(m_device->log.Take()), QStringList{sent});
}

void TestMidiRangeControl::contextMenuLearnsAnEnd()
{
    CMidiRange *range = Build(kKeyRange, "Key Range");
    QVERIFY(range != nullptr);
    Receive(range, 36, 72);
    // The control is 318 pixels wide, so x = 20 is in the left half and picks the low end.
    RightClick(range, QPoint(20, 9));
    QVERIFY(range->hasFocus());
    QCOMPARE(range->Binding()->LearningEnd(), std::optional<RangeEnd>(RangeEnd::Low));
    QVERIFY(range->IsBlinking());
    // The text of the learning end starts hidden, so the next line has to wait for the blink to
    // bring it back.
    QVERIFY(!range->Binding()->TextVisible(RangeEnd::Low));
    QTRY_VERIFY_WITH_TIMEOUT(range->Binding()->TextVisible(RangeEnd::Low), 2000); // it blinks
    QVERIFY(m_device->log.Take().empty());
    // The note is given to the panel, which passes it to the range that is learning. Its first
    // argument, 60, becomes the low end; high keeps its 72.
    m_panel->LearnNote(60, 100);
    QCOMPARE(range->Binding()->Low(), 60);
    QCOMPARE(range->Binding()->High(), 72);
    QVERIFY(!range->Binding()->IsLearning());
    QVERIFY(!range->IsBlinking());
    QCOMPARE(RangeChanges(m_device->log.Take()), QStringList{"change 310007 60 show"});
    m_panel->LearnNote(61, 100); // learning has ended
    QVERIFY(m_device->log.Take().empty());
}

void TestMidiRangeControl::secondRightClickOnTheSameHalfCancels()
{
    CMidiRange *range = Build(kKeyRange, "Key Range");
    QVERIFY(range != nullptr);
    Receive(range, 36, 72);
    RightClick(range, QPoint(20, 9));
    QVERIFY(range->Binding()->IsLearning());
    // The position differs from the first click, 40 instead of 20, but lies in the same half, and
    // the half is what counts.
    RightClick(range, QPoint(40, 9));
    QVERIFY(!range->Binding()->IsLearning());
    QVERIFY(!range->IsBlinking());
    m_panel->LearnNote(60, 100);
    QVERIFY(m_device->log.Take().empty());
    QCOMPARE(range->Binding()->Low(), 36);
    // A right click on the other half while the low end learns switches to the high end.
    RightClick(range, QPoint(20, 9));
    RightClick(range, QPoint(300, 9));
    QCOMPARE(range->Binding()->LearningEnd(), std::optional<RangeEnd>(RangeEnd::High));
    QVERIFY(range->IsBlinking());
}

void TestMidiRangeControl::focusLossEndsLearning()
{
    // The added edit control is there to take the focus away. The std::string is needed because
    // two character pointers can't be added.
    CMidiRange *range = Build(kKeyRange + std::string(R"(<edit title="Other"/>)"), "Key Range");
    QVERIFY(range != nullptr);
    RightClick(range, QPoint(300, 9));
    QVERIFY(range->Binding()->IsLearning());
    m_panel->FindControl("Other", 5)->GetWindow()->setFocus();
    QTRY_VERIFY(!range->hasFocus());
    QVERIFY(!range->Binding()->IsLearning());
    QVERIFY(!range->IsBlinking());
    QTest::keyClick(range, Qt::Key_Escape); // nothing to end; passed on
}

void TestMidiRangeControl::keyboardPicture()
{
    CMidiRange *range = Build(kKeyRange, "Key Range");
    QVERIFY(range != nullptr);
    Receive(range, 36, 60);
    range->clearFocus(); // the frame without the focus rounds its corners
    const QImage image = range->grab().toImage();
    const QRect track = range->TrackRect();
    const PanelColors colors(nullptr);
    // 128 notes share 256 pixels, two for each, so offset / 2 is the note: 74 gives 37, and 121
    // and 122 give 60 and 61, on either side of the selection's end.
    const auto at = [&](int offset, int y) { return image.pixelColor(track.left() + offset, y); };
    const int keyY = track.top() + 3;                       // within the black keys' 7 rows
    const int whiteY = track.bottom() - 1;                  // below them
    QCOMPARE(at(74, keyY), QColor(0, 0, 0));                // note 37, selected
    QCOMPARE(at(50, keyY), colors.Role(ColorRole::Border)); // note 25
    QCOMPARE(at(73, whiteY), QColor(255, 255, 240));        // selected
    QCOMPARE(at(121, whiteY), QColor(255, 255, 240));       // note 60, the last selected
    QCOMPARE(at(122, whiteY), colors.HighlightControl());   // note 61
    // 71 / 2 = 35 is one note below the received low end of 36, so the selection must start
    // exactly at offset 72.
    QCOMPARE(at(71, whiteY), colors.HighlightControl());    // note 35
    QCOMPARE(image.pixelColor(0, 0), colors.Role(ColorRole::Panel)); // rounded corner
}

// Supplies a main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMidiRangeControl)

#include "tst_CMidiRange.moc"

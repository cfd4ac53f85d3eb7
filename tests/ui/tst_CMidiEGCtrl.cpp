// The envelope control in a page panel: dragging, keys and double clicks send the right clamped
// parameter changes, received values move the points, and the page of the program's template
// shows a part's envelope as the virtual instrument holds it.

#include "PanelTestSupport.h"
#include "device/CMotifES.h"
#include "device/MemorySettingsStore.h"
#include "panels/CMidiEGCtrl.h"
#include "panels/CPanelDlg.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/QtResources.h"
#include "sim/CVirtualMotifESService.h"

#include <QtTest>

#include <memory>

namespace {

// The kind number FindControl takes along with the title; the cast in Envelope then checks the
// class.
constexpr int kEnvelopeKind = 10;

// Points are separated by "|" and their fields by ";": title, short label, time, level. Attack has
// a time address and a fixed level of 127, Decay has addresses for both, and the fourth point has
// none but watches the point before it (watch=-1).
const char *const kPage =
    R"(<section name="Env" title="Amp Envelope"><eg title="Amplitude Envelope" address=" ; ;offset=-64,default=0;offset=-64,default=0|Attack;ATK;address=31xx23;default=127|Decay;DEC;address=31xx25;address=31xx22| ; ;default=100;watch=-1|Release;REL;address=31xx26"/></section>)";

// Positions in the template's list of points. Index 0 is the unnamed starting point and Release is
// 4.
constexpr int kAttack = 1;
constexpr int kDecay = 2;
constexpr int kSustain = 3;

} // namespace

class TestCMidiEGCtrl : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void dragSendsClampedChangesAndRequestsWhenReleased();
    void atTwiceTheZoomItIsTwiceAsLargeAndDragsAlike();
    void keysChangeTheSelectedPoint();
    void doubleClickRestoresTheDefaults();
    void receivedValueMovesThePoint();
    void paintsTheGraphAndThePoints();
    void ampEnvelopePageShowsThePartsEnvelope();

  private:
    CMidiEGCtrl *Envelope(CPanel &panel) const
    {
        // Takes the panel as an argument because it serves both the test's own panel and the one
        // inside a page dialog. Null means that no envelope has this title.
        return dynamic_cast<CMidiEGCtrl *>(panel.FindControl("Amplitude Envelope", kEnvelopeKind));
    }
    void Receive(int address, std::uint8_t value)
    {
        // Hands the message straight to the control. The value is the raw byte, before the display
        // offset of -64.
        m_envelope->Receive(ParameterChangeMessage(address, {value}));
    }

    std::unique_ptr<CXmlDocument> m_document;
    FakeDevice m_device;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<CPanel> m_panel;
    // Points to a control of m_panel and is not owned here, so it is valid just from init to
    // cleanup.
    CMidiEGCtrl *m_envelope = nullptr;
};

void TestCMidiEGCtrl::init()
{
    // Qt Test calls init before each test function, so a test starts from a new panel with the
    // values received below.
    m_document = ElementDocument(kPage);
    m_host = std::make_unique<QWidget>();
    m_host->resize(400, 300);
    m_panel = std::make_unique<CPanel>(m_device.Services(m_document.get(), nullptr));
    m_panel->Init(m_host.get(), 9, 9, 24, 100);
    m_panel->BuildByName("Env", 0, "");
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    m_envelope = Envelope(*m_panel);
    QVERIFY(m_envelope != nullptr);
    QVERIFY(m_envelope->Binding()->IsDetailed());
    QCOMPARE(m_envelope->height(), 147);
    // The tests count on these starting values: Decay's level of 90 is what four page-up steps
    // push past 127, and its time of 64 becomes 63 after one step left.
    Receive(0x310023, 64);
    Receive(0x310025, 64);
    Receive(0x310022, 90);
    Receive(0x310026, 64);
    // Building and receiving may have logged lines; the tests compare the log as a whole, so it
    // has to start empty.
    m_device.log.Take();
}

void TestCMidiEGCtrl::cleanup()
{
    // The borrowed pointer goes first, then the panel, its host and the document it was built
    // from. The device lives on across tests, so its log is emptied.
    m_envelope = nullptr;
    m_panel.reset();
    m_host.reset();
    m_document.reset();
    m_device.log.Take();
}

void TestCMidiEGCtrl::dragSendsClampedChangesAndRequestsWhenReleased()
{
    const QPoint decay = m_envelope->PointPosition(kDecay);
    QTest::mouseMove(m_envelope, decay);
    QTest::mousePress(m_envelope, Qt::LeftButton, {}, decay);
    QVERIFY(m_envelope->hasFocus());
    // The pointer is hidden while the point is dragged; the end of the test checks that it comes
    // back.
    QCOMPARE(m_envelope->cursor().shape(), Qt::BlankCursor);
    // Far up and to the left: both values stop at their ends.
    QTest::mouseMove(m_envelope, decay + QPoint(-80, -60));
    // A single move changes time and level, and no request appears while the button is held.
    QCOMPARE(m_device.log.Take(), (std::vector<std::string>{"modified", "change 310025 0 show",
                                                            "modified", "change 310022 127 show"}));
    // The release asks for the four addresses of the envelope in point order, including the attack
    // and release times that the drag left alone.
    QTest::mouseRelease(m_envelope, Qt::LeftButton, {}, decay + QPoint(-80, -60));
    QCOMPARE(m_device.log.Take(), (std::vector<std::string>{"request 310023", "request 310025",
                                                            "request 310022", "request 310026"}));
    // The sustain point has no address of its own; it follows Decay's level, which the drag raised
    // from 90 to 127.
    QCOMPARE(m_envelope->Binding()->Points()[kSustain].level.current, 127);
    QVERIFY(m_envelope->cursor().shape() != Qt::BlankCursor);
}

// The envelope scales with the panel's zoom: the points sit at twice their places, and the same
// drag at twice the distance sends the same values.
void TestCMidiEGCtrl::atTwiceTheZoomItIsTwiceAsLargeAndDragsAlike()
{
    const QPoint before = m_envelope->PointPosition(kDecay);
    const QSize size = m_envelope->size();
    m_panel->SetZoom(2.0);
    QCOMPARE(m_envelope->size(), size * 2);
    // The position has to be read again after zooming, since the old one now lies elsewhere on the
    // larger control.
    const QPoint decay = m_envelope->PointPosition(kDecay);
    // Up to two pixels of total difference in x and y are allowed, because positions are rounded
    // to whole pixels at both sizes.
    QVERIFY2((decay - before * 2).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2 for %3,%4 at 100 %")
                            .arg(decay.x())
                            .arg(decay.y())
                            .arg(before.x())
                            .arg(before.y())));
    QTest::mouseMove(m_envelope, decay);
    QTest::mousePress(m_envelope, Qt::LeftButton, {}, decay);
    // Twice the -80, -60 of the test at normal size, so the expected changes are the same.
    QTest::mouseMove(m_envelope, decay + QPoint(-160, -120));
    QCOMPARE(m_device.log.Take(), (std::vector<std::string>{"modified", "change 310025 0 show",
                                                            "modified", "change 310022 127 show"}));
    QTest::mouseRelease(m_envelope, Qt::LeftButton, {}, decay + QPoint(-160, -120));
    QCOMPARE(m_envelope->Binding()->Points()[kSustain].level.current, 127);
}

void TestCMidiEGCtrl::keysChangeTheSelectedPoint()
{
    m_envelope->setFocus();
    QTest::keyClick(m_envelope, Qt::Key_Space); // the first adjustable point: Attack
    QTest::keyClick(m_envelope, Qt::Key_Space);
    QCOMPARE(m_envelope->Binding()->Selected(), kDecay);
    m_device.log.Take();
    // Four steps of 10 from 90 give 100, 110, 120 and then 127 instead of 130.
    QTest::keyClick(m_envelope, Qt::Key_PageUp);
    QTest::keyClick(m_envelope, Qt::Key_PageUp);
    QTest::keyClick(m_envelope, Qt::Key_PageUp);
    QTest::keyClick(m_envelope, Qt::Key_PageUp); // 90 + 40 stops at 127
    QTest::keyClick(m_envelope, Qt::Key_Left);
    const std::vector<std::string> log = m_device.log.Take();
    // Five key presses log three lines each: modified, change, request. The fourth press fills
    // entries 9 to 11, so its change is entry 10; the left arrow fills 12 to 14 and lowers the
    // time from 64 to 63.
    QCOMPARE(log.size(), std::size_t(15));
    QCOMPARE(log[10], std::string("change 310022 127 show"));
    QCOMPARE(log[13], std::string("change 310025 63 show"));
    QCOMPARE(log[14], std::string("request 310025"));
    QVERIFY(m_envelope->hasFocus()); // arrows never move the focus
}

void TestCMidiEGCtrl::doubleClickRestoresTheDefaults()
{
    const QPoint decay = m_envelope->PointPosition(kDecay);
    QTest::mouseMove(m_envelope, decay);
    QTest::mouseClick(m_envelope, Qt::LeftButton, {}, decay); // the first click selects
    // Drops the lines of the selecting click, so what follows belongs to the double-click alone.
    m_device.log.Take();
    QTest::mouseDClick(m_envelope, Qt::LeftButton, {}, decay);
    // Decay has no default in the template, so both of its values go to 0. Time and level are sent
    // as separate changes, each with its own request.
    QCOMPARE(m_device.log.Take(),
             (std::vector<std::string>{"modified", "change 310025 0 show", "request 310025",
                                       "modified", "change 310022 0 show", "request 310022"}));
    QCOMPARE(m_envelope->Binding()->Points()[kDecay].time.current, 0);
    QCOMPARE(m_envelope->Binding()->Points()[kDecay].level.current, 0);
}

void TestCMidiEGCtrl::receivedValueMovesThePoint()
{
    const QPoint before = m_envelope->PointPosition(kAttack);
    const QPoint decayBefore = m_envelope->PointPosition(kDecay);
    Receive(0x310023, 127);
    const QPoint after = m_envelope->PointPosition(kAttack);
    // A longer attack time moves the point to the right. Its height stays because Attack's level
    // is fixed.
    QVERIFY(after.x() > before.x());
    QCOMPARE(after.y(), before.y());
    // Every later point moves along by the same distance.
    QCOMPARE(m_envelope->PointPosition(kDecay).x() - decayBefore.x(), after.x() - before.x());
    // The texts are raw values less 64: attack 127 gives +63, decay level 90 gives +26, and 64
    // gives 0. A level that has no address reads "--".
    QCOMPARE(m_envelope->accessibleName(),
             QStringLiteral("Amplitude Envelope ATK +63 -- DEC 0 +26 REL 0 --"));
}

void TestCMidiEGCtrl::paintsTheGraphAndThePoints()
{
    const QImage image = m_envelope->grab().toImage();
    const QPoint decay = m_envelope->PointPosition(kDecay);
    // Inside the graph area, away from the lines: the graph fill.
    QCOMPARE(image.pixelColor(decay.x(), decay.y() + 25).rgb(), CMidiEGCtrl::kGraphFill);
    // A point's centre: the point fill ("Control Text").
    QCOMPARE(image.pixelColor(decay).rgb(),
             PanelColors(nullptr).Role(ColorRole::ControlText).rgb());
    // Below the graph: the gradient, not the fill.
    QVERIFY(image.pixelColor(decay.x(), m_envelope->height() - 3).rgb() != CMidiEGCtrl::kGraphFill);
}

void TestCMidiEGCtrl::ampEnvelopePageShowsThePartsEnvelope()
{
    // Registers the compiled-in resources by hand, which Qt needs when they come from a static
    // library. The template loaded below is read from them.
    Q_INIT_RESOURCE(caldera);
    CVirtualMotifESService sim(SimOptions{}, SimDelivery::Synchronous);
    CQtUiDispatcher dispatcher;
    CMemorySettingsStore settings;
    // Both directions name the virtual instrument's port, so the device connects to the
    // simulation.
    settings.WriteString("", "MidiIn", kVirtualMotifESPortName);
    settings.WriteString("", "MidiOut", kVirtualMotifESPortName);
    settings.WriteInt("", "Delay", 1);
    const CQtResources resources;
    // Declared after the simulation, dispatcher, settings and resources it is given, so it is
    // destroyed before them.
    CMotifES device(sim.Service(), dispatcher, settings, resources, "");
    QVERIFY(device.AddTemplateResource(181));
    QVERIFY(device.Open());
    // The connection is reached through the event loop, so the test polls for up to five seconds
    // instead of checking once.
    QTRY_COMPARE_WITH_TIMEOUT(device.GetConnectionState(), 3, 5000);

    // Part 3's envelope in the instrument.
    const std::vector<std::pair<int, std::uint8_t>> values = {
        {0x310223, 70}, {0x310225, 40}, {0x310222, 100}, {0x310226, 90}};
    sim.Host().Access([&](CVirtualMotifES &model) {
        for (const auto &[address, value] : values) {
            // A system exclusive message starts with F0 and ends with F7, and the bytes between
            // stay below 80. The address is therefore split into three bytes: 310225 becomes 31 02
            // 25, where 02 is the part index.
            const std::vector<std::uint8_t> change = {
                0xF0,
                0x43,
                0x10,
                0x7F,
                0x00,
                static_cast<std::uint8_t>(address >> 16),
                static_cast<std::uint8_t>((address >> 8) & 0x7F),
                static_cast<std::uint8_t>(address & 0x7F),
                value,
                0xF7};
            model.Receive(change);
        }
        QVERIFY(model.ReadParameter(0x310225, 1) == SimBytes{40});
    });

    // The device fills two roles here: the panel asks it for values and also sends its changes to
    // it.
    PanelServices services;
    services.device = &device;
    services.sink = &device;
    services.document = &device.GetTemplates();
    services.valueLists = &device.GetValueLists();
    QWidget owner;
    owner.show();
    CPanelDlg page(&owner, services);
    ItemInfo opener;
    opener.section = "Perf:AEG";
    // Parts count from 0, so index 2 opens the page titled "Part 3" and reads the addresses 3102xx
    // set above.
    opener.part = 2;
    QVERIFY(page.Open(opener, kNoAddress, ""));
    QCOMPARE(page.Panel().GetTitle(), std::string("Part 3: Part Amp Envelope"));
    CMidiEGCtrl *envelope = Envelope(page.Panel());
    QVERIFY(envelope != nullptr);
    const auto &points = envelope->Binding()->Points();
    // The values arrive in answer to the page's requests, after Open has returned. The reference
    // to the points shows them as they change.
    QTRY_COMPARE_WITH_TIMEOUT(points[kAttack].time.current, 70, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(points[kDecay].time.current, 40, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(points[kDecay].level.current, 100, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(points[4].time.current, 90, 5000);
    // No wait is needed here: sustain follows Decay's level, which has just been seen to reach
    // 100.
    QCOMPARE(points[kSustain].level.current, 100);
    device.ClosePorts();
}

QTEST_MAIN(TestCMidiEGCtrl)
#include "tst_CMidiEGCtrl.moc"

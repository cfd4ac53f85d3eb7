/*
 * Drives check boxes with synthetic clicks and hot keys, then compares what the box shows with
 * what reached a recording device. Most tests hand template XML to Build, which makes a fresh
 * document, device, host and panel; the hot key and strip tests set up local objects over the
 * shipped templates. Instrument messages enter through ReceiveAll, gestures through QTest, and
 * taking the log empties it, so a check sees just the lines since the last Take. With
 * CALDERA_CHECK_DEMO set, the program opens a window for viewing instead of running the tests.
 */
#include "PanelTestSupport.h"
#include "panels/CMidiCaptionCtrl.h"
#include "panels/CMidiCheckBox.h"
#include "panels/CMidiEdit.h"
#include "panels/CMidiTabCtrl.h"
#include "panels/PanelColors.h"

#include <QtTest>

namespace {
QStringList Lines(const std::vector<std::string> &lines)
{
    QStringList all;
    for (const std::string &line : lines) {
        all << QString::fromStdString(line);
    }
    return all;
}

/// The parameter changes among lines.
QStringList Changes(const std::vector<std::string> &lines)
{
    QStringList changes;
    for (const std::string &line : lines) {
        // Searching from position 0 and asking for a match at 0 makes this a "starts with" test:
        // "change 31001F 3 show" is kept, "modified" and "request 31001F" are dropped.
        if (line.rfind("change ", 0) == 0) {
            changes << QString::fromStdString(line);
        }
    }
    return changes;
}

/// Whether the image holds a pixel of colour inside area.
bool HasPixel(const QImage &image, const QRect &area, const QColor &colour)
{
    // Both loops include their end because QRect::bottom() is top + height - 1: a box at y 3 with
    // height 14 covers rows 3 to 16. The colour must match exactly, so a blended edge pixel does
    // not count.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}
} // namespace

/// Gestures on the check box and its use-box role, against a recording device.
class TestMidiCheckBox : public QObject
{
    Q_OBJECT

  private slots:
    void clickTogglesAndSends();
    void doubleClickTogglesTwice();
    void hotKeyTogglesItsBoxOnly();
    // Qt Test pairs this slot with checkedMarks by the _data suffix and runs the test once for
    // each row it adds.
    void checkedMarks_data();
    void checkedMarks();
    void gridTitleRightOfTheBox();
    void useBoxGreysTheStrip();
    void captionClickTogglesItsUseBox();
    void dependantsFollowTheBox();

  private:
    /// Builds xml's section "S" (grid or strip, part index 0) into a shown host.
    bool Build(const std::string &xml, bool grid = true);
    CMidiCheckBox *Box(const std::string &title) const;

    ShippedTemplates m_shipped;
    // Members are destroyed in reverse order, so the panel goes first, then the host, the device
    // and the document that the panel's services point into. Keep this order when adding members.
    std::unique_ptr<CXmlDocument> m_document;
    std::unique_ptr<FakeDevice> m_device;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<CPanel> m_panel;
};

bool TestMidiCheckBox::Build(const std::string &xml, bool grid)
{
    // The old panel must go before its host and before the document and device it was built from
    // are replaced. This matters when a data-driven test calls Build again on the same test
    // object.
    m_panel.reset();
    m_host.reset();
    // An XML document has a single root, so the wrapper lets xml hold several sibling sections.
    m_document = ElementDocument("<root>" + xml + "</root>");
    m_device = std::make_unique<FakeDevice>();
    m_host = std::make_unique<QWidget>();
    m_host->resize(700, 300);
    m_panel = std::make_unique<CPanel>(m_device->Services(m_document.get(), &m_shipped.valueLists));
    m_panel->SetScale(1.0);
    m_panel->SetGridMode(grid);
    m_panel->Init(m_host.get(), 0, 0, 24, grid ? 100 : 78);
    // Part index 0 fills the xx of an address: 31xx1F becomes 31001F, the address the tests send
    // and expect.
    m_panel->BuildByName("S", 0, "");
    m_host->show();
    // Returns false when the window is not exposed in time. Callers wrap Build in QVERIFY, so a
    // test stops there instead of failing later on focus or clicks.
    return QTest::qWaitForWindowExposed(m_host.get());
}

CMidiCheckBox *TestMidiCheckBox::Box(const std::string &title) const
{
    // The cast gives null for a control of another class, so a test can check the pointer before
    // using it.
    return dynamic_cast<CMidiCheckBox *>(m_panel->FindControl(title, 8));
}

void TestMidiCheckBox::clickTogglesAndSends()
{
    // Both boxes share one address and differ in their bit, so a click on one has to keep the
    // state of the other.
    QVERIFY(Build(R"(<section name="S"><check title="Arp" address="31xx1F" bit="1"/>)"
                  R"(<check title="Use" address="31xx1F" bit="0"/></section>)",
                  false));
    CMidiCheckBox *arp = Box("Arp");
    QVERIFY(arp != nullptr);
    QCOMPARE(arp->WindowText(), QString()); // a strip box has no text until it changes
    // Byte 01 has bit 0 set and bit 1 clear: "Use" becomes checked and "Arp" stays cleared.
    m_panel->ReceiveAll(ParameterChangeMessage(0x31001F, {0x01}));
    QVERIFY(!arp->IsChecked());
    QVERIFY(Box("Use")->IsChecked());
    QCOMPARE(arp->WindowText(), QString("Arp not checked"));
    // Drops what was logged so far, so the comparison below holds the click's lines alone.
    m_device->log.Take();
    QTest::mouseClick(arp, Qt::LeftButton, {}, arp->BoxRect().center());
    QVERIFY(arp->IsChecked());
    QVERIFY(arp->hasFocus());
    QCOMPARE(arp->WindowText(), QString("Arp checked"));
    QCOMPARE(arp->accessibleName(), QString("Arp checked"));
    // The click sets bit 1 in the received byte: 01 | 02 = 3. Sending 2 would switch "Use" off in
    // the instrument.
    QCOMPARE(Lines(m_device->log.Take()),
             (QStringList{"modified", "change 31001F 3 show", "request 31001F"}));
}

void TestMidiCheckBox::doubleClickTogglesTwice()
{
    QVERIFY(Build(R"(<section name="S"><check title="Arp" address="300016"/></section>)"));
    CMidiCheckBox *box = Box("Arp");
    QVERIFY(box != nullptr);
    // A double-click arrives as press, release, double-click, release.
    const QPoint at = box->BoxRect().center();
    // No value was received, yet the first click sends 1, so an unknown value toggles like a
    // cleared one. The double-click event must toggle too and send 0; a box that ignored it would
    // lose the second of two quick clicks.
    QTest::mouseClick(box, Qt::LeftButton, {}, at);
    QTest::mouseDClick(box, Qt::LeftButton, {}, at);
    QTest::mouseRelease(box, Qt::LeftButton, {}, at);
    QCOMPARE(Changes(m_device->log.Take()),
             (QStringList{"change 300016 1 show", "change 300016 0 show"}));
    QVERIFY(!box->IsChecked());
}

// The System panel's "mLAN Monitor" has key="F8": the device passes F8 (code 119) to the panels.
void TestMidiCheckBox::hotKeyTogglesItsBoxOnly()
{
    // The panel is declared last so that it is destroyed before the host it was built into and the
    // device it reports to. The host stays hidden, so the hot key has to work without a visible or
    // focused box.
    FakeDevice device;
    QWidget host;
    CPanel panel(device.Services(&m_shipped.document, &m_shipped.valueLists));
    panel.Init(&host, 0, 0, 7, 100);
    panel.BuildByName("System", -1, "");
    auto *monitor = dynamic_cast<CMidiCheckBox *>(panel.FindControl("mLAN Monitor", 8));
    auto *local = dynamic_cast<CMidiCheckBox *>(panel.FindControl("Local Control", 8));
    QVERIFY(monitor != nullptr);
    QVERIFY(local != nullptr);
    panel.HotKeyAll(118); // F7
    // The neighbouring key must pass without a trace, not even a "modified" line.
    QVERIFY(device.log.Take().empty());
    panel.HotKeyAll(119);
    QVERIFY(monitor->IsChecked());
    // A second box of the same panel is watched, because the key goes to the whole panel and must
    // reach just the box that names it.
    QVERIFY(!local->IsChecked());
    QCOMPARE(Lines(device.log.Take()),
             (QStringList{"modified", "change 000029 1 show", "request 000029"}));
    QCOMPARE(monitor->WindowText(), QString("mLAN Monitor checked"));
    panel.HotKeyAll(119);
    QCOMPARE(Changes(device.log.Take()), QStringList{"change 000029 0 show"});
}

void TestMidiCheckBox::checkedMarks_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("marksModified");
    QTest::addColumn<QColor>("mark");
    // Taken from the colour role instead of a fixed number, so the expected tick follows the
    // palette.
    const QColor text = PanelColors(nullptr).Role(ColorRole::ControlText);
    QTest::newRow("plain box: tick in the text colour") << "" << true << text;
    // The middle column tells whether a click logs "modified". The mute and solo rows expect the
    // change to go out without it.
    QTest::newRow("mute box: yellow M, not modified")
        << R"(mute="1")" << false << QColor(255, 255, 0);
    QTest::newRow("solo box: green S, not modified") << R"(solo="1")" << false << QColor(0, 255, 0);
}

void TestMidiCheckBox::checkedMarks()
{
    QFETCH(QString, attributes);
    QFETCH(bool, marksModified);
    QFETCH(QColor, mark);
    // The row's attributes are pasted into the open tag, giving for example <check ... mute="1"/>.
    QVERIFY(Build(R"(<section name="S"><check title="M" address="31xx25" )" +
                      attributes.toStdString() + "/></section>",
                  false));
    CMidiCheckBox *box = Box("M");
    QVERIFY(box != nullptr);
    // Two pixels come off each side, so a 14 by 14 box leaves 10 by 10 and its frame cannot be
    // taken for the mark.
    const QRect inside = box->BoxRect().adjusted(2, 2, -2, -2);
    // The mark's colour has to be absent first; otherwise finding it after the click would prove
    // nothing.
    QVERIFY(!HasPixel(box->grab().toImage(), inside, mark));
    QTest::mouseClick(box, Qt::LeftButton, {}, box->BoxRect().center());
    const QStringList lines = Lines(m_device->log.Take());
    QCOMPARE(lines.contains("modified"), marksModified);
    QVERIFY(lines.contains("change 310025 1 show"));
    QVERIFY(HasPixel(box->grab().toImage(), inside, mark));
}

void TestMidiCheckBox::gridTitleRightOfTheBox()
{
    QVERIFY(Build(R"(<section name="S"><check title="Arpeggiator" address="300016"/></section>)"));
    CMidiCheckBox *box = Box("Arpeggiator");
    QVERIFY(box != nullptr);
    // In grid mode the box sits at the left edge; the strip test below expects it at 3, 2 instead.
    QCOMPARE(box->BoxRect(), QRect(0, 3, 14, 14));
    QCOMPARE(box->WindowText(), QString("Arpeggiator"));
    const PanelColors colors(nullptr);
    // The box ends at x 14 and the title area begins at 19, which leaves a gap of five pixels. The
    // second check makes sure that no title pixel lies left of 19.
    const QRect title(19, 0, box->width() - 19, box->height());
    QVERIFY(HasPixel(box->grab().toImage(), title, colors.Role(ColorRole::LabelText)));
    QVERIFY(!HasPixel(box->grab().toImage(), QRect(0, 0, 19, box->height()),
                      colors.Role(ColorRole::LabelText)));
}

// The part strip's "Use" box (bit 0 of 31xx1F): cleared by the instrument or by the user, every
// control of the strip takes the disabled look; checked again, the enabled look returns.
void TestMidiCheckBox::useBoxGreysTheStrip()
{
    FakeDevice device;
    QWidget host;
    host.resize(1000, 40);
    CPanel strip(device.Services(&m_shipped.document, &m_shipped.valueLists));
    strip.SetScale(1.0);
    strip.SetGridMode(false);
    strip.Init(&host, 0, 0, 32, 78);
    strip.BuildByName("Perf:Part", 0, "");
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto *use = dynamic_cast<CMidiCheckBox *>(strip.FindControl("Use", 8));
    auto *volume = dynamic_cast<CMidiEdit *>(strip.FindControl("Volume", 5));
    QVERIFY(use != nullptr);
    QVERIFY(volume != nullptr);
    QCOMPARE(use->BoxRect(), QRect(3, 2, 14, 14));
    const PanelColors colors(nullptr);
    // The two looks are told apart by the top shade of a control: the Controls colour shifted by
    // -10 when enabled, the Disabled colour shifted by -40 otherwise.
    const QColor enabledTop = PanelColors::Shift(colors.Role(ColorRole::Controls), -10);
    const QColor disabledTop = PanelColors::Shift(colors.Disabled(), -40);
    // Grabs the control anew at each call, so the sample shows the current state. It reads row 1
    // at half the width.
    auto volumeTop = [&] { return volume->grab().toImage().pixelColor(volume->width() / 2, 1); };

    strip.ReceiveAll(ParameterChangeMessage(0x31001F, {0x01}));
    QVERIFY(strip.IsInUse());
    QCOMPARE(volumeTop(), enabledTop);
    // Byte 02 clears bit 0 but sets bit 1, so the click further down has to send 02 | 01 = 3 and
    // not 1.
    strip.ReceiveAll(ParameterChangeMessage(0x31001F, {0x02}));
    QVERIFY(!use->IsChecked());
    QVERIFY(!strip.IsInUse());
    QCOMPARE(volumeTop(), disabledTop);
    device.log.Take();
    QTest::mouseClick(use, Qt::LeftButton, {}, use->BoxRect().center());
    QVERIFY(strip.IsInUse());
    QCOMPARE(volumeTop(), enabledTop);
    // The other bits of 31 00 1F stay as the instrument reported them.
    QCOMPARE(Changes(device.log.Take()), QStringList{"change 31001F 3 show"});
}

void TestMidiCheckBox::captionClickTogglesItsUseBox()
{
    // The section itself carries an address and button="1", and from these the panel makes a
    // caption as control 0 and a box as control 1, ahead of the declared "Other".
    QVERIFY(Build(R"(<section name="S" title="Effect" button="1" address="300060" size="4")"
                  R"( bit="xx"><check title="Other" address="300016"/></section>)"));
    auto *caption = dynamic_cast<CMidiCaptionCtrl *>(m_panel->Control(0));
    QVERIFY(caption != nullptr);
    auto *box = dynamic_cast<CMidiCheckBox *>(m_panel->Control(1));
    QVERIFY(box != nullptr);
    // The hidden box keeps the state while the caption takes the click, the hand cursor and the
    // focus.
    QVERIFY(box->isHidden());
    QCOMPARE(caption->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(10, 5));
    QVERIFY(box->IsChecked());
    QVERIFY(caption->hasFocus());
    // bit="xx" takes the part index as the bit number: part 0 gives 1 << 0 = 1.
    QCOMPARE(Changes(m_device->log.Take()), QStringList{"change 300060 1 show"});
    QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(10, 5));
    QVERIFY(!box->IsChecked());
    QVERIFY(!m_panel->IsInUse());
}

// Controls whose enable names the box are enabled while it is checked (enable values "1"), and
// those that list 0 while it is cleared.
void TestMidiCheckBox::dependantsFollowTheBox()
{
    // "Depth" names the box without values and so follows the checked state; "Off Only" lists 0
    // and must do the opposite. Watching both catches a rule that ignores the list.
    QVERIFY(Build(R"(<section name="S"><check title="Enable" address="301122"/>)"
                  R"(<edit title="Depth" enable="Enable" address="301123"/>)"
                  R"(<edit title="Off Only" enable="Enable" enable_values="0" address="301124"/>)"
                  R"(</section>)"));
    CMidiCheckBox *box = Box("Enable");
    QWidget *depth = m_panel->FindControl("Depth", 5)->GetWindow();
    QWidget *offOnly = m_panel->FindControl("Off Only", 5)->GetWindow();
    m_panel->ReceiveAll(ParameterChangeMessage(0x301122, {0x00}));
    QVERIFY(!depth->isEnabled());
    QVERIFY(offOnly->isEnabled());
    QTest::mouseClick(box, Qt::LeftButton, {}, box->BoxRect().center());
    QVERIFY(depth->isEnabled());
    QVERIFY(!offOnly->isEnabled());
}

namespace {
/// With CALDERA_CHECK_DEMO set, shows the header row and four part strips as the instrument
/// reported them (part 3 not in use, insertion effects on parts 1 and 4, various receive
/// switches) until the program is stopped: a way to look at the boxes on a screen. The value
/// is the tab to show (0 General, 3 Controllers...).
int RunDemo(int tab)
{
    static ShippedTemplates shipped;
    static FakeDevice device;
    const PanelServices services = device.Services(&shipped.document, &shipped.valueLists);
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPalette colors = window->palette();
    colors.setColor(QPalette::Window, PanelColors(nullptr).Role(ColorRole::Workspace));
    window->setPalette(colors);
    window->setAutoFillBackground(true);
    window->resize(900, 140);
    auto *tabs = new CMidiTabCtrl(window);
    std::vector<CPanel *> strips;
    for (int part = 0; part < 4; ++part) {
        auto *strip = new CPanel(services);
        strip->SetGridMode(false);
        // Rows are 23 pixels apart below the header at 34: the first strip sits at 57, the fourth
        // at 126.
        strip->Init(window, 10, 34 + 23 * (part + 1), 32, 78);
        strip->BuildByName("Perf:Part", part, "");
        const auto index = static_cast<std::uint8_t>(part);
        const std::uint8_t use = part == 2 ? 0x00 : 0x01;
        // The part index goes into the middle address byte, so part index 3 is addressed as
        // 31031F. Its data byte is 01 | 06 | 24 = 27 in hex; for part index 2 the lowest bit stays
        // 0.
        strip->ReceiveAll(ParameterChangeMessage(
            0x31001F | (part << 8), {static_cast<std::uint8_t>(use | (index << 1) | 0x24)}));
        strip->ReceiveAll(ParameterChangeMessage(0x310020 | (part << 8), {0x09}));
        // 09 has bits 0 and 3 set, which are the first and the fourth part.
        strip->ReceiveAll(ParameterChangeMessage(0x300060, {0x00, 0x00, 0x00, 0x09}));
        strips.push_back(strip);
        tabs->AddPanel(strip);
    }
    auto *header = new CPanel(services);
    header->SetGridMode(false);
    header->Init(window, 10, 34, 24, 100);
    // The header is built from the first strip, so the strips have to exist by now.
    header->BuildHeader(*strips.front());
    tabs->AddPanel(header);
    tabs->SetTitles(strips.front()->TabTitles());
    tabs->move(header->ToWidget({10, 10, 11, 11}).topLeft());
    // Qt's tab widgets signal a change just when the index differs. Going to another tab first
    // makes the next call a real change even if tab was already current.
    tabs->setCurrentIndex(tab == 0 ? 1 : 0);
    tabs->setCurrentIndex(tab);
    window->show();
    return QApplication::exec();
}
} // namespace

// Written by hand instead of QTEST_MAIN because the demo branches off before the tests run. The
// application object comes first, since widgets cannot be created without it.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QByteArray demo = qgetenv("CALDERA_CHECK_DEMO");
    // The value "0" is not empty, so it starts the demo on tab 0. Text that is not a number also
    // gives 0 from toInt.
    if (!demo.isEmpty()) {
        return RunDemo(demo.toInt());
    }
    TestMidiCheckBox test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_CMidiCheckBox.moc"

/*
 * Builds CPanel panels from XML section descriptions and checks the resulting Qt widgets: their
 * number and kind, rectangles, titles, colours, tabs, and the lines a fake device records when
 * they are used. A typical test makes a FakeDevice, a host widget and a panel, calls Init, builds
 * a section by name and then inspects the controls; scale and grid mode, where a test sets them,
 * come before Init. The sections are taken either from the shipped templates, loaded once and
 * shared by the test object, or from small inline documents. With CALDERA_PANEL_DEMO set, main
 * opens a demo window and runs no tests.
 */
#include "PanelTestSupport.h"
#include "panels/CMidiButton.h"
#include "panels/CMidiEdit.h"
#include "panels/CMidiLabel.h"
#include "panels/CMidiRange.h"
#include "panels/CMidiTabCtrl.h"
#include "panels/CPanelDlg.h"
#include "panels/IMidiWnd.h"
#include "panels/PanelColors.h"

#include <QApplication>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <vector>

namespace {
// Walks the tree depth first with its own stack and returns the names in document order, nested
// sections included. Sections without a name are passed over but their children are still visited.
// The element must not be null, as it is pushed and read without a check.
std::vector<std::string> SectionNames(CXmlElement *element)
{
    std::vector<std::string> names;
    std::vector<CXmlElement *> stack = {element};
    while (!stack.empty()) {
        CXmlElement *node = stack.back();
        stack.pop_back();
        if (node->GetName() == "section" && !node->GetAttribute("name").empty()) {
            names.push_back(node->GetAttribute("name"));
        }
        // Children go on the stack last to first, so that the first child is popped next and the
        // names come out in document order.
        for (int i = node->GetChildCount() - 1; i >= 0; --i) {
            stack.push_back(node->GetChild(i));
        }
    }
    return names;
}

// Goes by the kind a control reports, not by its class, so a combo counts as an Edit too. Empty
// slots in the panel are skipped.
int CountKind(const CPanel &panel, ControlKind kind)
{
    int count = 0;
    for (int i = 0; i < panel.ControlCount(); ++i) {
        if (panel.Control(i) != nullptr && panel.Control(i)->GetKind() == kind) {
            ++count;
        }
    }
    return count;
}
} // namespace

/// The panel builder over the program's own templates and over small documents that pin down
/// the layout rules.
class TestPanel : public QObject
{
    Q_OBJECT

  private slots:
    // Qt Test runs this before each test function and each data row, and forgets the setting when
    // the function ends, so it has to be made anew here. The pattern matches any text: a single
    // warning while building or using a panel fails the test.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void buildsEverySectionOfTheTemplates_data();
    void buildsEverySectionOfTheTemplates();
    void buildsEveryEffectPage();
    void captionTitles_data();
    void captionTitles();
    void layoutRules_data();
    void layoutRules();
    void stripSeparatorAddsItsWidthAndNoGap();
    void dotsButtonIsNarrowAndCentred();
    void hiddenElementTakesItsSlotButIsNeverShown();
    void tabsShowTheirControlsOnly();
    void headerRowNamesTheStripColumns();
    void selfIncludingTemplateBuildsOnce();
    void enableFollowsTheNamedControl();
    void buttonSendsHexOrData();
    void labelLooks_data();
    void labelLooks();
    void layoutScalesWithTheScreen();

  private:
    // Lives as long as the test object, and so longer than the panels built in the tests, which
    // are handed plain pointers to its document and value lists.
    ShippedTemplates m_shipped;
};

// Makes one row for each named section found in the shipped document, so a section added to the
// templates is tested without a change here.
void TestPanel::buildsEverySectionOfTheTemplates_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("part");
    QTest::addColumn<bool>("grid");
    for (const std::string &name : SectionNames(m_shipped.document.GetRoot())) {
        // These two sections are rows of a mixer-like strip: they are built for part 1 and with
        // the grid off. The other sections are built for no part, -1, in the grid.
        const bool strip = name == "Perf:Part" || name == "Perf:PLGPart";
        QTest::newRow(name.c_str()) << QString::fromStdString(name) << (strip ? 1 : -1) << !strip;
    }
}

// Every control of a section is built without a warning, and in a grid every value control and
// button lies within the panel's frame, so nothing is cut off or drawn over a neighbouring panel.
void TestPanel::buildsEverySectionOfTheTemplates()
{
    QFETCH(QString, section);
    QFETCH(int, part);
    QFETCH(bool, grid);
    FakeDevice device;
    QWidget host;
    CPanel panel(device.Services(&m_shipped.document, &m_shipped.valueLists));
    panel.SetScale(1.0);
    panel.SetGridMode(grid);
    // An origin of 10, 20 rather than 0, 0 makes a control that ignores the panel's position fall
    // outside the frame checked below.
    panel.Init(&host, 10, 20, CPanel::kDefaultRows, CPanel::kDefaultColumnWidth);
    panel.BuildByName(section.toStdString(), part, "");
    QVERIFY(panel.ControlCount() > 0);
    for (int i = 0; i < panel.ControlCount(); ++i) {
        QVERIFY(panel.Control(i) != nullptr);
        // Each control's window carries its index plus 10000 as a property, so control 3 has the
        // id 10003. The ids must follow the build order without gaps.
        QCOMPARE(panel.Control(i)->GetWindow()->property("controlId").toInt(), 10000 + i);
    }
    if (grid) {
        const PanelRect frame{10, 20, 10 + panel.TotalWidth(), 20 + panel.TotalHeight()};
        for (int i = 0; i < panel.ControlCount(); ++i) {
            // The kind test below compares the number behind ControlKind with 3, so it depends on
            // the order of that enum: a kind inserted near its start changes which controls are
            // checked. An empty rectangle belongs to a control that is not shown.
            const PanelRect rect = panel.ControlRect(i);
            // Labels and captions do not widen a column; every value control and button must fit.
            if (rect.IsEmpty() || static_cast<int>(panel.Control(i)->GetKind()) < 3) {
                continue;
            }
            // Index and title of the control, so that a failure tells which one lies outside.
            const QByteArray what =
                QByteArray::number(i) + " " + panel.Control(i)->GetInfo().title.c_str();
            QVERIFY2(rect.left >= frame.left && rect.right <= frame.right, what);
            QVERIFY2(rect.top >= frame.top && rect.bottom <= frame.bottom, what);
        }
    }
    // Building a panel must not by itself change a parameter at the device.
    QVERIFY(device.log.Take().empty());
}

// Rebuilds one panel for page after page, as happens when the user picks another effect. The title
// is compared after every build, so a title left over from the page before is caught.
void TestPanel::buildsEveryEffectPage()
{
    CXmlElement *effects = m_shipped.document.Find("section", "name", "Effects Parameters");
    QVERIFY(effects != nullptr);
    FakeDevice device;
    QWidget host;
    CPanel panel(device.Services(&m_shipped.document, &m_shipped.valueLists));
    panel.Init(&host, 9, 9, 24, 100);
    panel.SetBaseAddress(0x300100);
    int pages = 0;
    for (int i = 0; i < effects->GetChildCount(); ++i) {
        const CXmlElement *page = effects->GetChild(i);
        const std::string value = page->GetAttribute("value");
        // The element can hold other children than pages; only sections with a value can be looked
        // up by that value in the build call below.
        if (page->GetName() != "section" || value.empty()) {
            continue;
        }
        panel.Build("Effects Parameters", "value", value, -1, "insfx");
        QVERIFY2(CountKind(panel, ControlKind::Edit) > 0, value.c_str());
        QCOMPARE(panel.GetTitle(), page->GetAttribute("title"));
        ++pages;
    }
    // Keeps the loop from passing without testing anything: if the lookup or the skip rule let too
    // few pages through, at least 51 would not be reached.
    QVERIFY(pages > 50);
}

// Parts count from 0 in the code and from 1 in the titles, so part 4 gives "5" and part 2 gives
// "Part 3: " before the title. With part -1 the title is left as it is.
void TestPanel::captionTitles_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("part");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<QString>("title");
    QTest::newRow("xx becomes the part number")
        << R"(<section name="S" title="xx"/>)" << 4 << false << "5";
    QTest::newRow("Pxx in a strip") << R"(<section name="S" title="Pxx"/>)" << 0 << false << "P1";
    QTest::newRow("grid page gets type and number")
        << R"(<section name="S" title="Part Amp Envelope"/>)" << 2 << true
        << "Part 3: Part Amp Envelope";
    QTest::newRow("no part keeps the title")
        << R"(<section name="S" title="Effects"/>)" << -1 << true << "Effects";
    QTest::newRow("empty title leaves the caption to a nested section")
        << R"(<section name="S"><section title="Inner"/></section>)" << -1 << true << "Inner";
}

// No value lists are passed, since these documents name none. The document is declared before the
// panel because the panel gets only a raw pointer to it.
void TestPanel::captionTitles()
{
    QFETCH(QString, xml);
    QFETCH(int, part);
    QFETCH(bool, grid);
    QFETCH(QString, title);
    auto document = ElementDocument(xml.toStdString());
    FakeDevice device;
    QWidget host;
    CPanel panel(device.Services(document.get(), nullptr));
    panel.SetGridMode(grid);
    panel.Init(&host, 0, 0, 24, 100);
    panel.BuildByName("S", part, "");
    QCOMPARE(QString::fromStdString(panel.GetTitle()), title);
}

// The number of controls leaves out the panel's own caption; the number of edits counts controls
// of the kind Edit, combos among them. A title label counts as a control of its own, so a titled
// edit gives 2 and 1.
void TestPanel::layoutRules_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("controls");
    QTest::addColumn<int>("edits");
    const QString fiveLabels = R"(<label title="a"/><label title="b"/><label title="c"/>)"
                               R"(<label title="d"/><label title="e"/>)";
    // Five labels and 19 fillers make the 24 controls expected beside the caption, the same number
    // as the rows given to Init.
    QTest::newRow("col fills the column after a caption")
        << R"(<section name="S" title="T">)" + fiveLabels + "<col/></section>"
        << "" << 24 << 0;
    // The first col has already ended the column, so the second has nothing left to fill and the
    // count stays at 24.
    QTest::newRow("second col adds nothing")
        << R"(<section name="S" title="T">)" + fiveLabels + "<col/><col/></section>"
        << "" << 24 << 0;
    QTest::newRow("edit has a title label")
        << R"(<section name="S"><edit title="Vol" address="000000"/></section>)"
        << "" << 2 << 1;
    QTest::newRow("no_title combo has none")
        << R"(<section name="S"><combo title="C" no_title="1" items="a|b"/></section>)"
        << "" << 1 << 1;
    QTest::newRow("p adds two blank labels") << R"(<section name="S"><p/></section>)"
                                             << "" << 2 << 0;
    QTest::newRow("edit1 is ignored")
        << R"(<section name="S"><edit1 title="X" address="000000"/></section>)"
        << "" << 0 << 0;
    // The unknown tag gives no control, but the builder still goes down into it: the inner edit
    // brings its label and itself.
    QTest::newRow("children of unknown tags are built")
        << R"(<section name="S"><edit1><edit title="X" address="000000"/></edit1></section>)"
        << "" << 2 << 1;
    // This row and the next use the same element and differ only in the word given to the build
    // call, which must equal the condition for the element to be built.
    QTest::newRow("condition other than the word is skipped")
        << R"(<section name="S"><edit title="X" condition="insfx" address="000000"/></section>)"
        << "" << 0 << 0;
    QTest::newRow("condition equal to the word is built")
        << R"(<section name="S"><edit title="X" condition="insfx" address="000000"/></section>)"
        << "insfx" << 2 << 1;
    // A from the template and B from inside the include each give a label and an edit, hence 4
    // controls and 2 edits.
    QTest::newRow("include builds the template, then its own children")
        << R"(<section name="S"><include template="T"><edit title="B"/></include></section>)"
           R"(<template name="T"><edit title="A"/></template>)"
        << "" << 4 << 2;
    QTest::newRow("include of a missing template builds nothing from it")
        << R"(<section name="S"><include template="None"/></section>)"
        << "" << 0 << 0;
    QTest::newRow("range has a title label")
        << R"(<section name="S"><range title="R" low="000000" high="000001"/></section>)"
        << "" << 2 << 0;
    // Two ranges and no label: the first has a title but asks for none to be shown, the second has
    // no title at all.
    QTest::newRow("no_title range and untitled range have none")
        << R"(<section name="S"><range title="R" no_title="1" low="000000" high="000001"/>)"
           R"(<range low="000002" high="000003"/></section>)"
        << "" << 2 << 0;
    QTest::newRow("eg has its title label") << R"(<section name="S"><eg title="E"/></section>)"
                                            << "" << 2 << 0;
    // The check counts 1, the string with a title 2 and the string without one 1, together 4.
    QTest::newRow("check has no label, string a title label")
        << R"(<section name="S"><check title="C"/><string title="N" chars="4"/>)"
           R"(<string chars="4"/></section>)"
        << "" << 4 << 0;
    // Neither no_title nor an empty title drops the label of a patch, so two patches give 2
    // controls each.
    QTest::newRow("patch always has its title label")
        << R"(<section name="S"><patch title="P" no_title="1"/><patch title=""/></section>)"
        << "" << 4 << 0;
}

// Runs one row in grid mode's default setup with 24 rows of width 100 and no part, and compares
// only counts; positions are left to the tests that follow.
void TestPanel::layoutRules()
{
    QFETCH(QString, xml);
    QFETCH(QString, condition);
    QFETCH(int, controls);
    QFETCH(int, edits);
    // The root element is needed because some rows hold a section and a template side by side, and
    // an XML document can have only one top element.
    auto document = ElementDocument("<root>" + xml.toStdString() + "</root>");
    FakeDevice device;
    QWidget host;
    CPanel panel(device.Services(document.get(), nullptr));
    panel.Init(&host, 0, 0, 24, 100);
    panel.BuildByName("S", -1, condition.toStdString());
    // Taken off the count so that rows with and without a section title can state their numbers in
    // the same way.
    const int caption = panel.HasCaption() ? 1 : 0;
    QCOMPARE(panel.ControlCount() - caption, controls);
    QCOMPARE(CountKind(panel, ControlKind::Edit), edits);
}

void TestPanel::stripSeparatorAddsItsWidthAndNoGap()
{
    auto document = ElementDocument(
        R"(<root><section name="A"><edit title="X" width="46"/><edit title="Y" width="46"/></section>)"
        R"(<section name="B"><edit title="X" width="46"/><sep width="3"/><edit title="Y" width="46"/>)"
        R"(</section></root>)");
    FakeDevice device;
    QWidget host;
    CPanel plain(device.Services(document.get(), nullptr));
    CPanel separated(device.Services(document.get(), nullptr));
    // Both panels start at the same origin, so their edits can be compared by absolute position.
    for (CPanel *panel : {&plain, &separated}) {
        panel->SetGridMode(false);
        panel->Init(&host, 5, 7, 24, 100);
    }
    plain.BuildByName("A", 0, "");
    separated.BuildByName("B", 0, "");
    // Title labels are not made in a strip: two edits, and the separator between them.
    QCOMPARE(plain.ControlCount(), 2);
    QCOMPARE(separated.ControlCount(), 3);
    // Starts at the origin 5, 7 and is 46 wide, so it ends at 51; the next edit begins at 53,
    // which leaves a gap of 2.
    QCOMPARE(plain.ControlRect(0), (PanelRect{5, 7, 51, 26}));
    QCOMPARE(plain.ControlRect(1).left, 53);
    // Index 2 is the second edit, as the separator takes index 1. It begins at 53 + 3 = 56: the
    // separator's width is added, but no second gap of 2.
    QCOMPARE(separated.ControlRect(2).left, plain.ControlRect(1).left + 3);
}

void TestPanel::dotsButtonIsNarrowAndCentred()
{
    auto document = ElementDocument(R"(<section name="S"><button title="..."/></section>)");
    FakeDevice device;
    QWidget host;
    CPanel panel(device.Services(document.get(), nullptr));
    panel.Init(&host, 0, 0, 24, 100);
    panel.BuildByName("S", -1, "");
    const PanelRect column = panel.ItemRect(0, 100, 21);
    const PanelRect button = panel.ControlRect(0);
    // In a column 100 wide, a button of 34 leaves 66, half of which is the 33 checked next. It
    // starts 6 lower than its slot and ends level with it.
    QCOMPARE(button.Width(), 34);
    QCOMPARE(button.left - column.left, 33);
    QCOMPARE(button.top - column.top, 6);
    QCOMPARE(button.bottom, column.bottom);
}

void TestPanel::hiddenElementTakesItsSlotButIsNeverShown()
{
    auto document = ElementDocument(
        R"(<section name="S"><edit title="A" no_title="1" hidden="1"/><edit title="B" no_title="1"/></section>)");
    FakeDevice device;
    QWidget host;
    CPanel panel(device.Services(document.get(), nullptr));
    panel.Init(&host, 0, 0, 24, 100);
    panel.BuildByName("S", -1, "");
    // A child widget counts as visible only when its parents are shown, so without this the check
    // that the first edit stays invisible would prove nothing.
    host.show();
    panel.SelectTab(-1);
    QCOMPARE(panel.ControlCount(), 2);
    QVERIFY(panel.ControlRect(0).IsEmpty());
    QVERIFY(!panel.Control(0)->GetWindow()->isVisible());
    // The second edit stands in slot 1, not 0, so the hidden one has kept its place. The check
    // after it rules out that both slots simply start at 0.
    QCOMPARE(panel.ControlRect(1).top, panel.ItemRect(1, 100, 21).top);
    QVERIFY(panel.ControlRect(1).top > 0);
}

void TestPanel::tabsShowTheirControlsOnly()
{
    auto document = ElementDocument(
        R"(<section name="S" title="xx"><edit title="Always" width="40"/><tab title="One"/>)"
        R"(<edit title="A" width="40"/><tab title="Two"/><edit title="B" width="40"/>)"
        R"(<tab title="Three"/><edit title="C" width="40"/></section>)");
    FakeDevice device;
    QWidget host;
    CPanel panel(device.Services(document.get(), nullptr));
    panel.SetGridMode(false);
    panel.Init(&host, 0, 0, 24, 100);
    panel.BuildByName("S", 0, "");
    host.show();
    QCOMPARE(panel.TabTitles().size(), std::size_t(3));
    IMidiWnd *always = panel.FindControl("Always", -1);
    IMidiWnd *b = panel.FindControl("B", -1);
    IMidiWnd *c = panel.FindControl("C", -1);
    // Controls before the first tab element belong to no tab and carry -1. Those after it carry
    // the index of the latest tab, so A has 0, B has 1 and C has 2.
    QCOMPARE(always->GetInfo().tab, -1);
    QCOMPARE(c->GetInfo().tab, 2);
    // Every tab's controls start at the same place after the always-visible ones.
    QCOMPARE(b->GetWindow()->x(), c->GetWindow()->x());
    // Choosing tab 1 must show B, hide C and leave the control without a tab alone.
    panel.SelectTab(1);
    QVERIFY(always->GetWindow()->isVisible());
    QVERIFY(b->GetWindow()->isVisible());
    QVERIFY(!c->GetWindow()->isVisible());
}

void TestPanel::headerRowNamesTheStripColumns()
{
    FakeDevice device;
    QWidget host;
    CPanel strip(device.Services(&m_shipped.document, &m_shipped.valueLists));
    CPanel header(device.Services(&m_shipped.document, &m_shipped.valueLists));
    strip.SetGridMode(false);
    header.SetGridMode(false);
    strip.Init(&host, 0, 30, 24, 100);
    header.Init(&host, 0, 5, 24, 100);
    // The strip has to be built first, as the header takes its columns from the strip's finished
    // controls.
    strip.BuildByName("Perf:Part", 0, "");
    header.BuildHeader(strip);
    QCOMPARE(header.ControlCount(), strip.ControlCount());
    for (int i = 0; i < strip.ControlCount(); ++i) {
        // Left edge and width follow the strip exactly while the top stays at the header's own 5,
        // so each name stands over its column. The tab is carried over too, so that names and
        // controls can be switched together.
        QCOMPARE(header.ControlRect(i).left, strip.ControlRect(i).left);
        QCOMPARE(header.ControlRect(i).Width(), strip.ControlRect(i).Width());
        QCOMPARE(header.ControlRect(i).top, 5);
        QCOMPARE(header.Control(i)->GetInfo().tab, strip.Control(i)->GetInfo().tab);
    }
    QCOMPARE(header.FindControl("Volume", -1), nullptr);         // labels are not found by title
    QCOMPARE(header.Control(0)->GetInfo().title, std::string()); // the caption's column
}

// The template includes itself. The inner include must add nothing, otherwise the build would go
// on without end; one control shows that it stopped after the first pass, and the warning rule in
// init shows that it did so quietly.
void TestPanel::selfIncludingTemplateBuildsOnce()
{
    auto document = ElementDocument(
        R"(<root><section name="S"><include template="T"/></section>)"
        R"(<template name="T"><edit title="A" no_title="1"/><include template="T"/></template></root>)");
    FakeDevice device;
    QWidget host;
    CPanel panel(device.Services(document.get(), nullptr));
    panel.Init(&host, 0, 0, 24, 100);
    panel.BuildByName("S", -1, "");
    QCOMPARE(panel.ControlCount(), 1);
}

void TestPanel::enableFollowsTheNamedControl()
{
    auto document = ElementDocument(
        R"(<section name="S"><combo title="Mode" no_title="1" items="off|on|auto" address="000001"/>)"
        R"(<edit title="Depth" no_title="1" enable="Mode" enable_values="1|2" address="000002"/></section>)");
    FakeDevice device;
    QWidget host;
    CPanel panel(device.Services(document.get(), nullptr));
    panel.Init(&host, 0, 0, 24, 100);
    panel.BuildByName("S", -1, "");
    auto *mode = dynamic_cast<CMidiEdit *>(panel.FindControl("Mode", 5));
    QWidget *depth = panel.FindControl("Depth", 5)->GetWindow();
    QVERIFY(mode != nullptr);
    // Depth is enabled while the value of Mode is in the list 1|2. The last row goes back to 0 to
    // show that the edit is also disabled again, not just enabled once.
    const struct
    {
        int value;
        bool enabled;
    } rows[] = {{0, false}, {1, true}, {2, true}, {0, false}};
    for (const auto &row : rows) {
        mode->SetValue(row.value, false);
        QCOMPARE(depth->isEnabled(), row.enabled);
    }
}

// The two buttons use separate ways to the device: one with a sysex text sends it unchanged as
// hex, one with address and data becomes a parameter change. After each click both records are
// looked at, so a button that used both ways would fail.
void TestPanel::buttonSendsHexOrData()
{
    auto document =
        ElementDocument(R"(<section name="S"><button title="Hex" sysex="F0 43 10 F7"/>)"
                        R"(<button title="Data" address="000010" data="0"/></section>)");
    FakeDevice device;
    QWidget host;
    CPanel panel(device.Services(document.get(), nullptr));
    panel.Init(&host, 0, 0, 24, 100);
    panel.BuildByName("S", -1, "");
    host.show();
    QTest::mouseClick(panel.FindControl("Hex", 3)->GetWindow(), Qt::LeftButton);
    QCOMPARE(device.hexSent, std::vector<std::string>{"F0 43 10 F7"});
    QVERIFY(device.log.Take().empty());
    QTest::mouseClick(panel.FindControl("Data", 3)->GetWindow(), Qt::LeftButton);
    QCOMPARE(device.log.Take(), std::vector<std::string>{"change 000010 0 show"});
    QCOMPARE(device.hexSent.size(), std::size_t(1));
}

void TestPanel::labelLooks_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    // The expected colours are worked out from the default roles rather than written as numbers,
    // so a new colour scheme does not break the rows.
    const QColor caption = PanelColors(nullptr).Role(ColorRole::Caption);
    const QColor captionText = PanelColors(nullptr).Role(ColorRole::CaptionText);
    const QColor panel = PanelColors(nullptr).Role(ColorRole::Panel);
    const QColor label = PanelColors(nullptr).Role(ColorRole::LabelText);
    QTest::newRow("header on the lightened caption colour")
        << R"(<header title="General"/>)" << true
        << PanelColors::Scale(PanelColors::Shift(caption, 24), 1.1)
        << PanelColors::Scale(PanelColors::Shift(captionText, 16), 1.1);
    QTest::newRow("plain label on the panel")
        << R"(<label title="Volume"/>)" << true << panel << label;
    // Each channel is the mean of text and panel colour in whole numbers: 201 and 100 would give
    // 150. The background stays the same; only the text is dimmed.
    QTest::newRow("plain label of a panel out of use is dimmed")
        << R"(<label title="Volume"/>)" << false << panel
        << QColor((label.red() + panel.red()) / 2, (label.green() + panel.green()) / 2,
                  (label.blue() + panel.blue()) / 2);
}

void TestPanel::labelLooks()
{
    QFETCH(QString, element);
    QFETCH(bool, inUse);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    auto document = ElementDocument(R"(<section name="S">)" + element.toStdString() + "</section>");
    FakeDevice device;
    QWidget host;
    CPanel panel(device.Services(document.get(), nullptr));
    panel.Init(&host, 0, 0, 24, 100);
    panel.BuildByName("S", -1, "");
    // Set after the build, so the label that already exists has to take on the new state.
    panel.SetInUse(inUse);
    auto *label = dynamic_cast<CMidiLabel *>(panel.Control(0));
    QVERIFY(label != nullptr);
    QCOMPARE(label->BackgroundColor(), background);
    QCOMPARE(label->TextColor(), text);
    // Looks at what is really painted, not only at what the label reports. The point lies near the
    // top right corner, and grab renders the widget without it being shown.
    QCOMPARE(label->grab().toImage().pixelColor(label->width() - 2, 1), background);
}

// A screen with more dots per inch gets the same layout, larger: the point-sized font still fits.
void TestPanel::layoutScalesWithTheScreen()
{
    FakeDevice device;
    QWidget host;
    CPanel panel(device.Services(&m_shipped.document, &m_shipped.valueLists));
    // Comes before Init so that the frame and every control are made at the doubled size.
    panel.SetScale(2.0);
    panel.Init(&host, 10, 20, 7, 100);
    panel.BuildByName("Perf:Common", -1, "");
    QVERIFY(panel.ControlCount() > 10);
    for (int i = 0; i < panel.ControlCount(); ++i) {
        const PanelRect rect = panel.ControlRect(i);
        if (rect.IsEmpty()) {
            continue;
        }
        const QRect geometry = panel.Control(i)->GetWindow()->geometry();
        // ControlRect stays in unscaled units while the widget is in pixels: a left edge of 10
        // becomes 20. Size and position are both multiplied, so gaps grow along with the controls.
        QCOMPARE(geometry.topLeft(), QPoint(2 * rect.left, 2 * rect.top));
        QCOMPARE(geometry.size(), QSize(2 * rect.Width(), 2 * rect.Height()));
    }
    QCOMPARE(panel.Frame()->geometry().size(),
             QSize(2 * panel.TotalWidth(), 2 * panel.TotalHeight()));
}

namespace {
/// Gives every edit of panel a value spread over its range, as if the instrument had answered.
void FillValues(CPanel &panel)
{
    for (int i = 0; i < panel.ControlCount(); ++i) {
        if (auto *edit = dynamic_cast<CMidiEdit *>(panel.Control(i))) {
            const int min = edit->Binding()->Min();
            const int max = edit->Binding()->Max();
            // The index is turned into 0 to 99 percent of the range, so neighbours differ and the
            // maximum is not passed. For a range of 0 to 127, control 0 gets 11 percent, 127 * 11
            // / 100 = 13, and control 1 gets 48 percent, 60.
            edit->SetValue(min + (max - min) * ((i * 37 + 11) % 100) / 100, false);
        } else if (auto *range = dynamic_cast<CMidiRange *>(panel.Control(i))) {
            // The low end takes 0 to 39 percent of the span and the high end 50 to 99, so low does
            // not pass high. With 0 to 127, control 0 gets 7 and 53 percent, which is 8 and 67.
            const int min = range->Binding()->Min();
            const int span = range->Binding()->Max() - min;
            range->SetLow(min + span * ((i * 23 + 7) % 40) / 100, false);
            range->SetHigh(min + span * (50 + (i * 31 + 3) % 50) / 100, false);
        }
    }
}

/// With CALDERA_PANEL_DEMO set ("main" or "page"), shows the common panel with the part strips,
/// or an effect page, until the program is stopped: a way to look at the panels on a screen.
/// CALDERA_PANEL_DEMO_TAB names the tab of the part strips to show ("Ranges").
int RunDemo(const QByteArray &what)
{
    // Static, so that the document, the value lists and the device outlive the window and the
    // panels, which keep using them until the program ends.
    static ShippedTemplates shipped;
    static FakeDevice device;
    const PanelServices services = device.Services(&shipped.document, &shipped.valueLists);
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPalette colors = window->palette();
    colors.setColor(QPalette::Window, PanelColors(nullptr).Role(ColorRole::Workspace));
    window->setPalette(colors);
    window->setAutoFillBackground(true);
    window->resize(1000, 330);

    auto *common = new CPanel(services);
    common->Init(window, 10, 10, 7, 100);
    common->BuildByName("Perf:Common", -1, "");
    FillValues(*common);
    // The panel starts at 10, so this is 12 below its lower edge, whatever height the section has.
    const int stripTop = 10 + common->TotalHeight() + 12;
    auto *tabs = new CMidiTabCtrl(window);
    auto *header = new CPanel(services);
    std::vector<CPanel *> strips;
    for (int part = 0; part < 4; ++part) {
        auto *strip = new CPanel(services);
        strip->SetGridMode(false);
        // The tabs stand at stripTop, the header row 24 below and the strips under it in steps of
        // 23: part 0 at 47, part 1 at 70, part 2 at 93 and part 3 at 116.
        strip->Init(window, 10, stripTop + 24 + 23 * (part + 1), 32, 78);
        strip->BuildByName("Perf:Part", part, "");
        FillValues(*strip);
        strips.push_back(strip);
        tabs->AddPanel(strip);
    }
    header->SetGridMode(false);
    header->Init(window, 10, stripTop + 24, 24, 100);
    // Needs a finished strip to copy the columns from, so it comes after the loop. All strips are
    // built from one section, and the first can stand for them.
    header->BuildHeader(*strips.front());
    tabs->AddPanel(header);
    tabs->SetTitles(strips.front()->TabTitles());
    // Only the top left corner is used; the rectangle of 1 by 1 is there to turn panel units into
    // widget pixels.
    tabs->move(header->ToWidget({10, stripTop, 11, stripTop + 1}).topLeft());
    // Going to 1 first makes the step to 0 a real change of tab, as Qt's tab bars signal only
    // changes. Each panel added above then gets its tab selected.
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(0);
    const std::vector<std::string> &titles = strips.front()->TabTitles();
    const auto shown =
        std::find(titles.begin(), titles.end(), qgetenv("CALDERA_PANEL_DEMO_TAB").toStdString());
    // A name that matches no title leaves the first tab chosen.
    if (shown != titles.end()) {
        tabs->setCurrentIndex(static_cast<int>(shown - titles.begin()));
    }
    window->show();
    // Only this word opens an effect page; with any other text the window shows just the common
    // panel and the strips.
    if (what == "page") {
        // Given to the panel before the search, so that the edit at this address holds a value
        // when its page is opened.
        common->ReceiveAll(ParameterChangeMessage(0x300100, {0x01, 0x08}));
        for (int i = 0; i < common->ControlCount(); ++i) {
            auto *edit = dynamic_cast<CMidiEdit *>(common->Control(i));
            if (edit != nullptr && edit->Binding()->EffectiveAddress() == 0x300100) {
                edit->OpenPage();
                // Opening may leave the edit without a dialog, so the pointer is tested before its
                // panel is filled.
                if (CPanelDlg *page = edit->PageDialog()) {
                    FillValues(page->Panel());
                    page->move(0, 0);
                }
            }
        }
    }
    return QApplication::exec();
}
} // namespace

// The application object comes first because widgets, in the demo as in the tests, cannot be made
// without it.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QByteArray demo = qgetenv("CALDERA_PANEL_DEMO");
    if (!demo.isEmpty()) {
        return RunDemo(demo);
    }
    TestPanel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CPanel.moc"

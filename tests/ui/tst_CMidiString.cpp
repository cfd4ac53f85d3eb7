/*
 * Edits a ten-character text field through its in-place line editor and checks the shown text, the
 * focus and the full device log. For each test function or data row, init builds a new panel,
 * receives "In" as the first two characters and empties the log. Enter and focus loss commit,
 * which sends the name padded with spaces, one address per character; Escape closes the editor and
 * sends nothing. A hand-written main runs the tests, or opens a demo window if an environment
 * variable asks for it.
 */
#include "PanelTestSupport.h"
#include "panels/CMidiString.h"
#include "panels/PanelColors.h"

#include <QLineEdit>
#include <QtTest>

namespace {
// Keeps every line, unlike a filter for changes, so the comparisons also fail on an extra call or
// a different order.
QStringList Lines(const std::vector<std::string> &lines)
{
    QStringList all;
    for (const std::string &line : lines) {
        all << QString::fromStdString(line);
    }
    return all;
}

/// What committing sent into a name at 30 00 00: ten unshown changes, then ten requests.
QStringList NameSent(const std::string &tenCharacters)
{
    QStringList lines = {"modified"};
    for (int i = 0; i < 10; ++i) {
        // The character goes in as its number, 'I' as 73; without the cast, arg would insert the
        // letter itself. tenCharacters must have at least ten characters, as at() throws beyond
        // the end.
        lines << QString("change %1 %2")
                     .arg(QString::fromStdString(AddressText(0x300000 + i)))
                     .arg(static_cast<int>(tenCharacters.at(static_cast<std::size_t>(i))));
    }
    // The requests form a second loop because they follow after all ten changes and do not
    // alternate with them.
    for (int i = 0; i < 10; ++i) {
        lines << QString("request %1").arg(QString::fromStdString(AddressText(0x300000 + i)));
    }
    return lines;
}
} // namespace

/// Editing the text field in place, against a recording device.
class TestMidiString : public QObject
{
    Q_OBJECT

  private slots:
    // Qt Test calls init before and cleanup after each test function, and again for each data row.
    // If a check in init fails, the test function is skipped, so the tests can use m_field without
    // testing it.
    void init();
    void cleanup();
    void showsTheReceivedName();
    void opensTheEditor_data();
    void opensTheEditor();
    void typingIsLimitedToTheField();
    void enterCommitsAndSends();
    void focusLossCommits();
    void escapeCancels();
    void typedCharacterOpensTheEditorWithIt();
    void arrowKeysDoNothingWhileClosed();

  private:
    ShippedTemplates m_shipped;
    std::unique_ptr<FakeDevice> m_device;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<CPanel> m_panel;
    // Not owned: both pointers lead into the panel that init builds, and are stale from cleanup
    // until the next init.
    CMidiString *m_field = nullptr;
    QWidget *m_other = nullptr; // another control that can take the focus
};

// The performance selection panel of the shipped template holds the name (chars="10").
void TestMidiString::init()
{
    m_device = std::make_unique<FakeDevice>();
    m_host = std::make_unique<QWidget>();
    m_host->resize(700, 100);
    m_panel =
        std::make_unique<CPanel>(m_device->Services(&m_shipped.document, &m_shipped.valueLists));
    m_panel->SetScale(1.0);
    m_panel->Init(m_host.get(), 0, 0, 1, 100);
    m_panel->BuildByName("PerformanceSelection", -1, "");
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    m_field = dynamic_cast<CMidiString *>(m_panel->FindControl("Name", 7));
    QVERIFY(m_field != nullptr);
    m_other = m_panel->FindControl("Cat", -1) != nullptr
                  ? m_panel->FindControl("Cat", -1)->GetWindow()
                  : nullptr;
    QVERIFY(m_other != nullptr);
    // One message carries one character, and its address minus 0x300000 is the position in the
    // name. The other eight positions get no message and show as spaces.
    m_panel->ReceiveAll(ParameterChangeMessage(0x300000, {'I'}));
    m_panel->ReceiveAll(ParameterChangeMessage(0x300001, {'n'}));
    m_device->log.Take();
}

void TestMidiString::cleanup()
{
    // The panel is taken down while the window it was built in still exists.
    m_panel.reset();
    m_host.reset();
}

void TestMidiString::showsTheReceivedName()
{
    QCOMPARE(m_field->Text(), QString("In        "));
    QCOMPARE(m_field->accessibleName(), m_field->Text());
    QCOMPARE(m_field->cursor().shape(), Qt::IBeamCursor);
    // Position 3 is filled while position 2 was never received, so a space stays between "In" and
    // "t".
    m_panel->ReceiveAll(ParameterChangeMessage(0x300003, {'t'}));
    QCOMPARE(m_field->Text(), QString("In t      "));
}

void TestMidiString::opensTheEditor_data()
{
    QTest::addColumn<int>("key"); // 0: a left click
    QTest::newRow("click") << 0;
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("F2") << int(Qt::Key_F2);
}

void TestMidiString::opensTheEditor()
{
    QFETCH(int, key);
    if (key == 0) {
        QTest::mouseClick(m_field, Qt::LeftButton, {}, QPoint(20, 8));
    } else {
        m_field->setFocus();
        QTest::keyClick(m_field, static_cast<Qt::Key>(key));
    }
    QLineEdit *editor = m_field->Editor();
    QVERIFY(editor != nullptr);
    // The editor starts with all ten characters, trailing spaces included, and not with a trimmed
    // name.
    QCOMPARE(editor->text(), QString("In        "));
    QCOMPARE(editor->maxLength(), 10);
    QCOMPARE(editor->font(), m_field->font());
    // The window system may hand over the focus a little later, so this waits instead of checking
    // once.
    QTRY_VERIFY(editor->hasFocus());
    QVERIFY(m_device->log.Take().empty());
}

void TestMidiString::typingIsLimitedToTheField()
{
    m_field->OpenEditor();
    QLineEdit *editor = m_field->Editor();
    QVERIFY(editor != nullptr);
    // The editor already holds ten characters, so this typing has to replace them; appended, it
    // would find no room. Of the 13 characters typed, the first ten stay.
    QTest::keyClicks(editor, "Grand Piano 2");
    QCOMPARE(editor->text(), QString("Grand Pian"));
    editor->setCursorPosition(3);
    // Deleting the "n" at position 3 leaves nine characters. There is room again, so the accented
    // letter below is refused for what it is and not for the length.
    editor->del();
    QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)));
    QApplication::sendEvent(editor, &accented); // not one of the instrument's characters
    QCOMPARE(editor->text(), QString("Grad Pian"));
}

void TestMidiString::enterCommitsAndSends()
{
    QTest::mouseClick(m_field, Qt::LeftButton, {}, QPoint(20, 8));
    QLineEdit *editor = m_field->Editor();
    QVERIFY(editor != nullptr);
    QTest::keyClicks(editor, "Init");
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(m_field->Editor() == nullptr);
    // The field shows the text as typed, while the message below is filled up to ten characters,
    // so that the old name leaves nothing behind.
    QCOMPARE(m_field->Text(), QString("Init"));
    QCOMPARE(Lines(m_device->log.Take()), NameSent("Init      "));
    QVERIFY(m_field->hasFocus());
}

void TestMidiString::focusLossCommits()
{
    m_field->OpenEditor();
    QLineEdit *editor = m_field->Editor();
    QVERIFY(editor != nullptr);
    // The editor must have the focus first, or there would be no focus loss to commit on.
    QTRY_VERIFY(editor->hasFocus());
    QTest::keyClicks(editor, "Pad");
    m_other->setFocus();
    QTRY_VERIFY(m_field->Editor() == nullptr);
    QCOMPARE(m_field->Text(), QString("Pad"));
    QCOMPARE(Lines(m_device->log.Take()), NameSent("Pad       "));
    // After this commit the focus stays where the user put it; the field takes it back only when a
    // key closed the editor.
    QVERIFY(m_other->hasFocus());
}

void TestMidiString::escapeCancels()
{
    m_field->OpenEditor();
    QLineEdit *editor = m_field->Editor();
    QVERIFY(editor != nullptr);
    QTest::keyClicks(editor, "Lost");
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(m_field->Editor() == nullptr);
    QCOMPARE(m_field->Text(), QString("In        "));
    QVERIFY(m_field->hasFocus());
    QTest::qWait(10); // the closed editor's focus loss must not commit afterwards
    QVERIFY(m_device->log.Take().empty());
}

void TestMidiString::typedCharacterOpensTheEditorWithIt()
{
    m_field->setFocus();
    QTest::keyClick(m_field, 'X');
    QLineEdit *editor = m_field->Editor();
    QVERIFY(editor != nullptr);
    // The typed character replaces the old name. It is not left selected, or "fade" below would
    // overwrite it and the result would not be "Xfade".
    QCOMPARE(editor->text(), QString("X"));
    QTest::keyClicks(editor, "fade");
    QTest::keyClick(editor, Qt::Key_Enter);
    QCOMPARE(m_field->Text(), QString("Xfade"));
    QCOMPARE(Lines(m_device->log.Take()), NameSent("Xfade     "));
}

void TestMidiString::arrowKeysDoNothingWhileClosed()
{
    m_field->setFocus();
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        QTest::keyClick(m_field, key);
    }
    QVERIFY(m_field->Editor() == nullptr);
    // The arrows must not move the focus to a neighbouring control either.
    QVERIFY(m_field->hasFocus());
    QCOMPARE(m_field->Text(), QString("In        "));
    QVERIFY(m_device->log.Take().empty());
}

namespace {
/// With CALDERA_STRING_DEMO set, shows the performance selection panel with a received name and
/// the System panel with its check boxes until the program is stopped: a way to look at them.
int RunDemo()
{
    // Static, so that both outlive the window and the panels, which use them until the program
    // ends.
    static ShippedTemplates shipped;
    static FakeDevice device;
    const PanelServices services = device.Services(&shipped.document, &shipped.valueLists);
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPalette colors = window->palette();
    colors.setColor(QPalette::Window, PanelColors(nullptr).Role(ColorRole::Workspace));
    window->setPalette(colors);
    window->setAutoFillBackground(true);
    window->resize(560, 260);
    auto *selection = new CPanel(services);
    selection->Init(window, 10, 10, 2, 86);
    selection->BuildByName("PerformanceSelection", -1, "");
    const std::string name = "Init Perf ";
    for (int i = 0; i < 10; ++i) {
        selection->ReceiveAll(ParameterChangeMessage(
            0x300000 + i, {static_cast<std::uint8_t>(name[static_cast<std::size_t>(i)])}));
    }
    auto *system = new CPanel(services);
    // The second panel starts 12 pixels below the first, whose height is asked for after it has
    // been built.
    system->Init(window, 10, 10 + selection->TotalHeight() + 12, 7, 100);
    system->BuildByName("System", -1, "");
    system->ReceiveAll(ParameterChangeMessage(0x000009, {1}));
    window->show();
    return QApplication::exec();
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A variable that is set but empty counts as unset and runs the tests.
    if (!qgetenv("CALDERA_STRING_DEMO").isEmpty()) {
        return RunDemo();
    }
    TestMidiString test;
    // The result is the number of failed tests, so 0 tells the caller that all passed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_CMidiString.moc"

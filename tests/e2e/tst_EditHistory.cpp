// Edit > Undo and Redo in the editor window against the in-process virtual instrument: a run of
// key steps and a typed name are one step each, named after their control; the keys take steps
// back and forth and the controls follow; a paste from the menu is named and taken back whole;
// another performance forgets the history.

#include "EditorWindowFixture.h"
#include "app/CCalderaCommands.h"
#include "app/CCalderaDlg.h"
#include "app/CDifferencesDlg.h"
#include "app/CHistoryCommands.h"
#include "binding/CEditBinding.h"
#include "device/CMotifES.h"
#include "device/MemorySettingsStore.h"
#include "device/PerformanceCapture.h"
#include "midi/CBuffer.h"
#include "midi/MidiBufferVector.h"
#include "panels/CMidiEdit.h"
#include "panels/CMidiString.h"
#include "panels/CPanel.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/QtResources.h"
#include "sim/CVirtualMotifESService.h"

#include <QAction>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <map>
#include <memory>
#include <vector>

namespace {

// Works the editor window through key presses and menu actions and checks undo from several sides:
// the text and enabled state of the Undo and Redo actions, the bytes in the simulated instrument
// and the values bound to the controls. A test first calls StartWindow, which waits until the
// history holds a whole performance, and calls Settle before it reads results. ModelByte serves
// where one byte matters, ModelDump where whole blocks must come back unchanged. The last test
// also writes two versions to files and holds the differences window against the tool's output.
constexpr int kEditKind = 5;
constexpr std::uint32_t kEditBuffer = 0x4F00;
// The address of one byte: block 0x310100 plus offset 0x0D. In a dump the same volume is therefore
// entry 0x310100, byte 0x0D.
constexpr std::uint32_t kPart2Volume = 0x31010D;

using Dump = std::map<std::uint32_t, std::vector<std::uint8_t>>;

CMidiEdit *EditOf(CPanel *panel, const char *title)
{
    return panel != nullptr ? dynamic_cast<CMidiEdit *>(panel->FindControl(title, kEditKind))
                            : nullptr;
}

// A missing edit or binding gives -1, which no byte value from 0 to 255 equals, so a comparison
// with instrument data fails instead of dereferencing null.
int BindingValue(const CMidiEdit *edit)
{
    return edit != nullptr && edit->Binding() != nullptr ? edit->Binding()->Value() : -1;
}

} // namespace

class TestEditHistory : public QObject, private CEditorWindowFixture
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void keyStepsAreOneStepTakenBackAndForthByKeys();
    void aTypedNameIsOneStep();
    void pasteFromTheMenuIsTakenBackWhole();
    void anotherPerformanceForgetsTheHistory_data();
    void anotherPerformanceForgetsTheHistory();
    void differencesListWhatTheCommandLineToolPrints();

  private:
    void StartWindow();
    Dump ModelDump();
    QAction *Undo() const { return m_window->Action(CCalderaDlg::kUndo); }
    QAction *Redo() const { return m_window->Action(CCalderaDlg::kRedo); }
};

void TestEditHistory::init()
{
    InitWindowFixture();
}

void TestEditHistory::cleanup()
{
    ResetWindowFixture();
}

void TestEditHistory::StartWindow()
{
    CCalderaDlg::Options options;
    options.sleeper = [](std::chrono::milliseconds) {};
    ShowWindow(options);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->Device().GetConnectionState(), 3, 10000);
    Settle();
    // Edits are recorded once the history has the whole performance, so a test must not press a
    // key before this holds. The checks after it show that loading alone leaves nothing to undo.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->Commands().History().History().HasWholePerformance(), 10000);
    QVERIFY(!Undo()->isEnabled());
    QCOMPARE(Undo()->text(), QStringLiteral("&Undo"));
}

// Reads the blocks inside a single Access call and keys them by address, so two dumps can be
// compared as a whole. The first and last entries of the block list are left out, and the loop
// bounds need a list of at least two entries. A block that cannot be read is entered as empty
// bytes, not skipped, so it still differs from a dump that has it.
Dump TestEditHistory::ModelDump()
{
    Dump dump;
    m_sim->Host().Access([&](CVirtualMotifES &model) {
        const auto &blocks = WholePerformanceBlocks();
        for (auto it = blocks.begin() + 1; it + 1 != blocks.end(); ++it) {
            const auto data = model.ReadBlock(kEditBuffer, *it);
            dump[*it] = data ? std::vector<std::uint8_t>(data->begin(), data->end())
                             : std::vector<std::uint8_t>{};
        }
    });
    return dump;
}

void TestEditHistory::keyStepsAreOneStepTakenBackAndForthByKeys()
{
    StartWindow();
    CMidiEdit *volume = EditOf(m_window->PartStrip(1), "Volume");
    QVERIFY(volume != nullptr);
    const int before = ModelByte(kPart2Volume).value_or(-1);
    // Rejects the -1 that stands for an unreadable byte and leaves room for three steps up: from
    // 119 they reach 122, still below 127.
    QVERIFY(before >= 0 && before < 120);

    volume->setFocus();
    for (int step = 0; step < 3; ++step) {
        QTest::keyClick(volume, Qt::Key_Up);
    }
    Settle();
    QCOMPARE(ModelByte(kPart2Volume).value_or(-1), before + 3);
    QCOMPARE(Undo()->text(), QStringLiteral("&Undo Volume (Part 2)"));

    // Each row starts from the state the row before it left, so the order matters. With a volume
    // of 100 at the start, the rows expect 100, 103, 100 and 103, the last through the second redo
    // shortcut. A bare "&Redo" means nothing is left to redo.
    const struct
    {
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        int expected;
        const char *redoText;
    } keys[] = {
        {Qt::ControlModifier, Qt::Key_Z, before, "&Redo Volume (Part 2)"},
        {Qt::ControlModifier, Qt::Key_Y, before + 3, "&Redo"},
        {Qt::ControlModifier, Qt::Key_Z, before, "&Redo Volume (Part 2)"},
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z, before + 3, "&Redo"},
    };
    for (const auto &press : keys) {
        QTest::keyClick(volume, press.key, press.modifiers);
        Settle();
        QCOMPARE(ModelByte(kPart2Volume).value_or(-1), press.expected);
        QCOMPARE(BindingValue(volume), press.expected);
        QCOMPARE(Redo()->text(), QString::fromUtf8(press.redoText));
    }
}

void TestEditHistory::aTypedNameIsOneStep()
{
    StartWindow();
    auto *name = dynamic_cast<CMidiString *>(m_window->SelectionPanel()->FindControl("Name", -1));
    QVERIFY(name != nullptr);
    const Dump before = ModelDump();

    name->OpenEditor();
    QLineEdit *editor = name->Editor();
    QVERIFY(editor != nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Undone");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    QVERIFY(ModelDump() != before);
    QCOMPARE(Undo()->text(), QStringLiteral("&Undo Name"));

    Undo()->trigger();
    Settle();
    QCOMPARE(ModelDump(), before);
    // One trigger emptied the history, which shows that the six typed letters made a single step.
    QVERIFY(!Undo()->isEnabled());
    QCOMPARE(name->Text().trimmed(), QStringLiteral("Init Perf"));
}

void TestEditHistory::pasteFromTheMenuIsTakenBackWhole()
{
    StartWindow();
    CMidiEdit *volume = EditOf(m_window->PartStrip(0), "Volume");
    QVERIFY(volume != nullptr);
    volume->setFocus();
    // This edit puts a step below the paste. Once the paste is undone the menu must name it again,
    // which shows that undo took back the paste and nothing more.
    QTest::keyClick(volume, Qt::Key_Down);
    Settle();
    m_window->Action(CCalderaDlg::kCopyPart1)->trigger();
    Settle();
    const Dump before = ModelDump();

    m_window->Action(CCalderaDlg::kPastePart1 + 1)->trigger();
    Settle();
    const Dump after = ModelDump();
    QVERIFY(after != before);
    QCOMPARE(Undo()->text(), QStringLiteral("&Undo Paste Part 2"));

    Undo()->trigger();
    Settle();
    QCOMPARE(ModelDump(), before);
    QCOMPARE(Undo()->text(), QStringLiteral("&Undo Volume (Part 1)"));
    QCOMPARE(BindingValue(EditOf(m_window->PartStrip(1), "Volume")),
             static_cast<int>(before.at(0x310100)[0x0D]));
    Redo()->trigger();
    Settle();
    QCOMPARE(ModelDump(), after);
}

void TestEditHistory::anotherPerformanceForgetsTheHistory_data()
{
    QTest::addColumn<bool>("select");
    QTest::newRow("Receive from Synth") << false;
    QTest::newRow("a performance number chosen") << true;
}

void TestEditHistory::anotherPerformanceForgetsTheHistory()
{
    QFETCH(bool, select);
    StartWindow();
    CMidiEdit *volume = EditOf(m_window->PartStrip(1), "Volume");
    volume->setFocus();
    QTest::keyClick(volume, Qt::Key_Up);
    Settle();
    QVERIFY(Undo()->isEnabled());

    if (select) {
        m_window->OnPatchSelected(-1);
    } else {
        m_window->Action(CCalderaDlg::kReceiveFromSynth)->trigger();
    }
    Settle();
    QVERIFY(!Undo()->isEnabled());
    QCOMPARE(Undo()->text(), QStringLiteral("&Undo"));
    // The new performance's edits are recorded again.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->Commands().History().History().HasWholePerformance(), 10000);
    QTest::keyClick(volume, Qt::Key_Up);
    Settle();
    QVERIFY(Undo()->isEnabled());
}

// Keeps version A, makes two edits, saves A and B as files and expects the window to list the same
// lines, in the same order, as the tool prints. CALDERA_CLI has to be a string literal that names
// the tool to start.
void TestEditHistory::differencesListWhatTheCommandLineToolPrints()
{
#ifndef CALDERA_CLI
    QSKIP("built without caldera-cli");
#else
    StartWindow();
    CHistoryCommands &commands = m_window->Commands().History();
    QVERIFY(m_window->Action(CCalderaDlg::kRememberA)->isEnabled());
    m_window->Action(CCalderaDlg::kRememberA)->trigger();
    CMidiEdit *volume = EditOf(m_window->PartStrip(1), "Volume");
    volume->setFocus();
    QTest::keyClick(volume, Qt::Key_Up);
    m_window->Action(CCalderaDlg::kCopyPart1)->trigger();
    Settle();
    // Part 1 goes to part 3 while the key press changed part 2, so the differences span two parts
    // and the tool has at least two lines to print.
    m_window->Action(CCalderaDlg::kPastePart1 + 2)->trigger();
    Settle();

    // Both versions as files, compared by the command-line tool.
    QTemporaryDir folder;
    const auto save = [&](const PerformanceBlocks &blocks, const QString &name) {
        CBuffer bytes;
        commands.History().Messages(blocks).Concatenate(bytes);
        const QString path = folder.filePath(name);
        QVERIFY(bytes.SaveToFile(path.toStdString()));
    };
    save(commands.Compare().A(), QStringLiteral("a.syx"));
    save(commands.Compare().B(), QStringLiteral("b.syx"));
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Moves the user data folder into the temporary folder, so that where XDG paths apply the
    // tool's run stays apart from the user's own data.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(CALDERA_CLI),
              {QStringLiteral("diff"), folder.filePath("a.syx"), folder.filePath("b.syx")});
    QVERIFY(cli.waitForFinished(60000));
    const QStringList printed =
        QString::fromUtf8(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(printed.size() >= 2);

    m_window->Action(CCalderaDlg::kDifferences)->trigger();
    CDifferencesDlg *window = commands.DifferencesWindow();
    QVERIFY(window != nullptr && window->isVisible());
    QCOMPARE(window->Lines(), printed);

    // The part 2 volume taken over from A: its row goes, and the instrument has A's value. (A
    // string list matches a pattern against each whole line.)
    const int row =
        static_cast<int>(printed.indexOf(QRegularExpression("Perf:Part\\[2\\]/Volume: .*")));
    QVERIFY2(row >= 0, qPrintable(printed.join('\n')));
    // The index in the printed lines is used as the table row, which relies on the table keeping
    // the order of Lines().
    window->Table()->setCurrentItem(window->Table()->topLevelItem(row));
    QVERIFY(window->TakeOverButton()->isEnabled());
    window->TakeOverButton()->click();
    Settle();
    QCOMPARE(window->Lines().size(), printed.size() - 1);
    QVERIFY(!window->Lines().contains(printed.at(row)));
    QCOMPARE(ModelByte(kPart2Volume).value_or(-1),
             static_cast<int>(commands.Compare().A().at(0x310100).at(0x0D)));
    window->close();
#endif
}

QTEST_MAIN(TestEditHistory)
#include "tst_EditHistory.moc"

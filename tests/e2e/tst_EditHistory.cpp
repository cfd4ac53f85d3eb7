// Edit > Undo and Redo in the editor window against the in-process virtual instrument: a run of
// key steps and a typed name are one step each, named after their control; the keys take steps
// back and forth and the controls follow; a paste from the menu is named and taken back whole;
// another performance forgets the history.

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

constexpr int kEditKind = 5;
constexpr std::uint32_t kEditBuffer = 0x4F00;
constexpr std::uint32_t kPart2Volume = 0x31010D;

using Dump = std::map<std::uint32_t, std::vector<std::uint8_t>>;

CMidiEdit *EditOf(CPanel *panel, const char *title)
{
    return panel != nullptr ? dynamic_cast<CMidiEdit *>(panel->FindControl(title, kEditKind))
                            : nullptr;
}

int BindingValue(const CMidiEdit *edit)
{
    return edit != nullptr && edit->Binding() != nullptr ? edit->Binding()->Value() : -1;
}

} // namespace

class TestEditHistory : public QObject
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
    /// Waits until the editor has sent everything and the instrument's answers are in.
    void Settle();
    Dump ModelDump();
    int ModelByte(std::uint32_t address);
    QAction *Undo() const { return m_window->Action(CCalderaDlg::kUndo); }
    QAction *Redo() const { return m_window->Action(CCalderaDlg::kRedo); }

    std::unique_ptr<CVirtualMotifESService> m_sim; // outlives the device's connections
    std::unique_ptr<CQtUiDispatcher> m_dispatcher;
    std::unique_ptr<CMemorySettingsStore> m_settings;
    std::unique_ptr<CQtResources> m_resources;
    std::unique_ptr<CCalderaDlg> m_window;
};

void TestEditHistory::init()
{
    Q_INIT_RESOURCE(caldera);
    m_sim = std::make_unique<CVirtualMotifESService>(SimOptions{}, SimDelivery::Synchronous);
    m_dispatcher = std::make_unique<CQtUiDispatcher>();
    m_settings = std::make_unique<CMemorySettingsStore>();
    m_settings->WriteString("", "MidiIn", kVirtualMotifESPortName);
    m_settings->WriteString("", "MidiOut", kVirtualMotifESPortName);
    m_settings->WriteInt("", "Delay", 1);
    m_resources = std::make_unique<CQtResources>();
}

void TestEditHistory::cleanup()
{
    m_window.reset();
    m_resources.reset();
    m_settings.reset();
    m_dispatcher.reset();
    m_sim.reset();
}

void TestEditHistory::StartWindow()
{
    CCalderaDlg::Options options;
    options.showSplash = false;
    options.sleeper = [](std::chrono::milliseconds) {};
    m_window = std::make_unique<CCalderaDlg>(m_sim->Service(), *m_dispatcher, *m_settings,
                                             *m_resources, "", options);
    m_window->Start();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->Device().GetConnectionState(), 3, 10000);
    Settle();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->Commands().History().History().HasWholePerformance(), 10000);
    QVERIFY(!Undo()->isEnabled());
    QCOMPARE(Undo()->text(), QStringLiteral("&Undo"));
}

void TestEditHistory::Settle()
{
    for (int quiet = 0; quiet < 3;) {
        QVERIFY(m_window->Device().GetSendQueue().WaitIdle(std::chrono::seconds(10)));
        QTest::qWait(30);
        quiet = m_window->Device().GetSendQueue().IsIdle() ? quiet + 1 : 0;
    }
}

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

int TestEditHistory::ModelByte(std::uint32_t address)
{
    int value = -1;
    m_sim->Host().Access([&](CVirtualMotifES &model) {
        if (const auto bytes = model.ReadParameter(address, 1); bytes && !bytes->empty()) {
            value = (*bytes)[0];
        }
    });
    return value;
}

void TestEditHistory::keyStepsAreOneStepTakenBackAndForthByKeys()
{
    StartWindow();
    CMidiEdit *volume = EditOf(m_window->PartStrip(1), "Volume");
    QVERIFY(volume != nullptr);
    const int before = ModelByte(kPart2Volume);
    QVERIFY(before >= 0 && before < 120);

    volume->setFocus();
    for (int step = 0; step < 3; ++step) {
        QTest::keyClick(volume, Qt::Key_Up);
    }
    Settle();
    QCOMPARE(ModelByte(kPart2Volume), before + 3);
    QCOMPARE(Undo()->text(), QStringLiteral("&Undo Volume (Part 2)"));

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
        QCOMPARE(ModelByte(kPart2Volume), press.expected);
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
    QVERIFY(!Undo()->isEnabled());
    QCOMPARE(name->Text().trimmed(), QStringLiteral("Init Perf"));
}

void TestEditHistory::pasteFromTheMenuIsTakenBackWhole()
{
    StartWindow();
    CMidiEdit *volume = EditOf(m_window->PartStrip(0), "Volume");
    QVERIFY(volume != nullptr);
    volume->setFocus();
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
    window->Table()->setCurrentItem(window->Table()->topLevelItem(row));
    QVERIFY(window->TakeOverButton()->isEnabled());
    window->TakeOverButton()->click();
    Settle();
    QCOMPARE(window->Lines().size(), printed.size() - 1);
    QVERIFY(!window->Lines().contains(printed.at(row)));
    QCOMPARE(ModelByte(kPart2Volume),
             static_cast<int>(commands.Compare().A().at(0x310100).at(0x0D)));
    window->close();
#endif
}

QTEST_MAIN(TestEditHistory)
#include "tst_EditHistory.moc"

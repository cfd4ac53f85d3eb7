// The zoom steps (next step, first-start choice, remembered values) and the View > Zoom menu:
// its entries and keys report the percent they stand for and the menu checks the current one.

#include "app/CZoomMenu.h"
#include "app/ZoomSteps.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <vector>

// Checks the zoom arithmetic as plain functions and the menu through a live main window. Tables
// drive the first four tests: each _data() slot fills the rows that its namesake fetches and
// compares. The menu tests build a CZoomMenu with a callback for the chosen percent and attach it
// with AddTo(). The key test also sets the current step, activates the window and records what the
// callback receives.
class TestZoomMenu : public QObject
{
    Q_OBJECT

  private slots:
    void nextStep_data();
    void nextStep();
    void firstStartChoice_data();
    void firstStartChoice();
    void storedValues_data();
    void storedValues();
    void entriesAndKeysReportTheirPercent_data();
    void entriesAndKeysReportTheirPercent();
    void menuSitsInTheViewMenu();
};

void TestZoomMenu::nextStep_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("expected");
    QTest::newRow("100 in") << 100 << 1 << 125;
    QTest::newRow("150 in") << 150 << 1 << 200;
    QTest::newRow("200 in stays") << 200 << 1 << 200;
    QTest::newRow("100 out") << 100 << -1 << 75;
    QTest::newRow("75 out stays") << 75 << -1 << 75;
    // A percent between two steps moves to the neighbouring step in the given direction, so 110
    // goes up to 125 or down to 100.
    QTest::newRow("between steps in") << 110 << 1 << 125;
    QTest::newRow("between steps out") << 110 << -1 << 100;
    QTest::newRow("below the steps in") << 50 << 1 << 75;
    QTest::newRow("above the steps out") << 300 << -1 << 200;
}

void TestZoomMenu::nextStep()
{
    QFETCH(int, percent);
    QFETCH(int, direction);
    QFETCH(int, expected);
    QCOMPARE(NextZoomPercent(percent, direction), expected);
}

void TestZoomMenu::firstStartChoice_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("expected");
    const QSize window(714, 490);
    QTest::newRow("1366x768 laptop") << QSize(1366, 738) << window << 100;
    QTest::newRow("1080p") << QSize(1920, 1050) << window << 100;
    QTest::newRow("1440p") << QSize(2560, 1410) << window << 150;
    QTest::newRow("4K without system scaling") << QSize(3840, 2130) << window << 200;
    QTest::newRow("4K at 200 % system scaling") << QSize(1920, 1050) << window << 100;
    // The window is twice 714 x 490 here, so the screen that gave 200 above now gives 100: the
    // choice depends on the window's size relative to the screen.
    QTest::newRow("4K, window already doubled by 192 dpi")
        << QSize(3840, 2130) << QSize(1428, 980) << 100;
    // Both sides count. At a height of 1050, a width of 1920 gives 100 and 3840 gives 125, while
    // 3840 x 2130 reaches 200.
    QTest::newRow("ultra-wide but short") << QSize(3840, 1050) << window << 125;
    QTest::newRow("tiny screen never below 100") << QSize(800, 600) << window << 100;
    QTest::newRow("no screen") << QSize(0, 0) << window << 100;
}

void TestZoomMenu::firstStartChoice()
{
    QFETCH(QSize, available);
    QFETCH(QSize, window);
    QFETCH(int, expected);
    QCOMPARE(FirstStartZoomPercent(available.width(), available.height(), window.width(),
                                   window.height()),
             expected);
}

void TestZoomMenu::storedValues_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("expected");
    for (const int step : kZoomSteps) {
        QTest::addRow("%d", step) << step << step;
    }
    // Values outside kZoomSteps fall back to 100 and are not clamped to the closest step: 100000
    // gives 100, not 200.
    QTest::newRow("not a step") << 110 << 100;
    QTest::newRow("negative") << -150 << 100;
    QTest::newRow("huge") << 100000 << 100;
}

void TestZoomMenu::storedValues()
{
    QFETCH(int, stored);
    QFETCH(int, expected);
    QCOMPARE(ValidZoomPercent(stored), expected);
}

void TestZoomMenu::entriesAndKeysReportTheirPercent_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("expected");
    QTest::newRow("Ctrl++ from 100") << 100 << QKeySequence(Qt::CTRL | Qt::Key_Plus) << 125;
    QTest::newRow("Ctrl+= from 125") << 125 << QKeySequence(Qt::CTRL | Qt::Key_Equal) << 150;
    QTest::newRow("Ctrl+- from 150") << 150 << QKeySequence(Qt::CTRL | Qt::Key_Minus) << 125;
    QTest::newRow("Ctrl+0 from 200") << 200 << QKeySequence(Qt::CTRL | Qt::Key_0) << 100;
    // -1 stands for no report at all: at either end of the steps the callback must stay silent
    // instead of repeating the current percent.
    QTest::newRow("Ctrl+- at 75 does nothing")
        << 75 << QKeySequence(Qt::CTRL | Qt::Key_Minus) << -1;
    QTest::newRow("Ctrl++ at 200 does nothing")
        << 200 << QKeySequence(Qt::CTRL | Qt::Key_Plus) << -1;
}

void TestZoomMenu::entriesAndKeysReportTheirPercent()
{
    QFETCH(int, current);
    QFETCH(QKeySequence, keys);
    QFETCH(int, expected);
    QMainWindow window;
    std::vector<int> chosen;
    auto *zoom = new CZoomMenu(window, [&chosen](int percent) { chosen.push_back(percent); });
    // The menu bar has no View menu at this point, unlike in menuSitsInTheViewMenu().
    zoom->AddTo(*window.menuBar());
    auto *focus = new QWidget(&window);
    focus->setFocusPolicy(Qt::StrongFocus);
    window.setCentralWidget(focus);
    zoom->SetCurrent(current);
    window.show();
    window.activateWindow();
    // Window shortcuts need the active window. Without this wait a key could be lost, and the rows
    // that expect -1 would then pass for the wrong reason.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    focus->setFocus();

    QTest::keySequence(&window, keys);
    const std::vector<int> none;
    QCOMPARE(chosen, expected == -1 ? none : std::vector<int>{expected});

    // Every step's entry is checked only while it is current, and reports its own percent.
    for (const int step : kZoomSteps) {
        QAction *entry = zoom->StepAction(step);
        QVERIFY(entry != nullptr);
        // A key press only reports a percent; the check mark stays on the value given to
        // SetCurrent(). After Ctrl++ from 100 the callback has received 125, but 100 is still the
        // checked entry.
        QCOMPARE(entry->isChecked(), step == current);
    }
    // Drops the key's report so that the next comparison sees the entry's alone. In the row that
    // starts at 150, that entry is already checked and must still report 150.
    chosen.clear();
    zoom->StepAction(150)->trigger();
    QCOMPARE(chosen, std::vector<int>{150});
}

void TestZoomMenu::menuSitsInTheViewMenu()
{
    QMainWindow window;
    QMenu *view = window.menuBar()->addMenu(QStringLiteral("&View"));
    QAction *existing = view->addAction(QStringLiteral("System Settings"));
    auto *zoom = new CZoomMenu(window, [](int) {});
    zoom->AddTo(*window.menuBar());
    // AddTo() has to reuse the View menu already in the bar; a second top-level menu would make
    // this count 2.
    QCOMPARE(window.menuBar()->actions().size(), 1);
    const QList<QAction *> entries = view->actions();
    QVERIFY(entries.size() >= 3);
    QVERIFY(entries.front()->menu() != nullptr);
    QCOMPARE(entries.front()->menu()->title(), QStringLiteral("&Zoom"));
    QCOMPARE(entries.back(), existing);
    QStringList texts;
    for (QAction *entry : entries.front()->menu()->actions()) {
        if (!entry->isSeparator()) {
            texts << entry->text();
        }
    }
    // The parentheses around the list keep its commas from splitting the macro's arguments.
    QCOMPARE(texts, (QStringList{"75 %", "100 %", "125 %", "150 %", "200 %", "Zoom &In",
                                 "Zoom &Out", "&Actual Size"}));
}

QTEST_MAIN(TestZoomMenu)
#include "tst_CZoomMenu.moc"

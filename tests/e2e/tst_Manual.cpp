// Help > Manual: which manual the command opens (beside the program, or in the data folder beside
// the program's folder as installed), that it is disabled without one, and what the musician is
// told when nothing can open it. A stand-in takes the place of the desktop's default action.

#include "app/CCalderaCommands.h"
#include "app/CCalderaDlg.h"
#include "device/MemorySettingsStore.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/QtResources.h"
#include "sim/CVirtualMotifESService.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Starts the editor window with a program folder below a temporary root and checks the Help >
// Manual action: whether it is enabled, which file it asks to open and what is shown when opening
// fails. A run goes through init, which empties the root, then Touch for the files, then
// StartWindow, which installs an opener that records the URL in m_opened instead of opening it.
// Touch creates missing folders and succeeds only when its few header bytes were written, which is
// enough because nothing here reads the manual.
bool Touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4\n") > 0;
}

} // namespace

class TestManual : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void opensTheManualItFinds_data();
    void opensTheManualItFinds();
    void withoutAViewerTheMusicianIsTold();

  private:
    void StartWindow(const QString &programFolder);

    QTemporaryDir m_root;
    std::unique_ptr<CVirtualMotifESService> m_sim;
    std::unique_ptr<CQtUiDispatcher> m_dispatcher;
    std::unique_ptr<CMemorySettingsStore> m_settings;
    std::unique_ptr<CQtResources> m_resources;
    std::unique_ptr<CCalderaDlg> m_window;
    std::vector<QUrl> m_opened;
};

void TestManual::init()
{
    Q_INIT_RESOURCE(caldera);
    QVERIFY(m_root.isValid());
    // The root is one member shared by all runs, so a manual left from an earlier row could be
    // found in the next. Emptying it makes each row start with only its own files.
    QDir(m_root.path()).removeRecursively();
    QDir().mkpath(m_root.path());
    m_sim = std::make_unique<CVirtualMotifESService>(SimOptions{}, SimDelivery::Synchronous);
    m_dispatcher = std::make_unique<CQtUiDispatcher>();
    m_settings = std::make_unique<CMemorySettingsStore>(); // no ports: nothing is sent
    m_resources = std::make_unique<CQtResources>();
    m_opened.clear();
}

void TestManual::cleanup()
{
    // The window goes first because it was built on the objects released after it; the rest
    // follows in reverse order of creation.
    m_window.reset();
    m_resources.reset();
    m_settings.reset();
    m_dispatcher.reset();
    m_sim.reset();
}

void TestManual::StartWindow(const QString &programFolder)
{
    CCalderaDlg::Options options;
    options.showSplash = false;
    options.programFolder = programFolder;
    m_window = std::make_unique<CCalderaDlg>(m_sim->Service(), *m_dispatcher, *m_settings,
                                             *m_resources, "", options);
    // Returning true reports the manual as opened, so the test can go straight on to the recorded
    // URL.
    m_window->Commands().SetManualOpener([this](const QUrl &url) {
        m_opened.push_back(url);
        return true;
    });
    m_window->Start();
}

void TestManual::opensTheManualItFinds_data()
{
    QTest::addColumn<QStringList>("present"); // manuals that exist, relative to the root
    QTest::addColumn<QString>("opened");      // the one Help > Manual opens ("" = disabled)

    const QString installed = QStringLiteral("usr/share/caldera/manual.pdf");
    const QString beside = QStringLiteral("usr/bin/manual.pdf");
    QTest::newRow("installed in the data folder") << QStringList{installed} << installed;
    QTest::newRow("beside the program") << QStringList{beside} << beside;
    // Both files exist here, so this row fixes the order of preference.
    QTest::newRow("beside the program first") << QStringList{installed, beside} << beside;
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("in another data folder")
        << QStringList{QStringLiteral("usr/share/other/manual.pdf")} << QString();
}

void TestManual::opensTheManualItFinds()
{
    QFETCH(QStringList, present);
    QFETCH(QString, opened);
    const QDir root(m_root.path());
    for (const QString &file : present) {
        QVERIFY(Touch(root.filePath(file)));
    }
    StartWindow(root.filePath(QStringLiteral("usr/bin")));

    QAction *manual = m_window->Action(CCalderaDlg::kManual);
    QVERIFY(manual != nullptr);
    QCOMPARE(manual->isEnabled(), !opened.isEmpty());
    // A row without a manual to find ends here, as a disabled action does nothing when triggered.
    if (opened.isEmpty()) {
        return;
    }
    manual->trigger();
    QCOMPARE(m_opened.size(), std::size_t(1));
    QCOMPARE(m_opened[0], QUrl::fromLocalFile(root.filePath(opened)));
}

void TestManual::withoutAViewerTheMusicianIsTold()
{
    const QDir root(m_root.path());
    const QString path = root.filePath(QStringLiteral("usr/share/caldera/manual.pdf"));
    QVERIFY(Touch(path));
    StartWindow(root.filePath(QStringLiteral("usr/bin")));
    // Replaces the recording opener set by StartWindow; false reports that nothing could open the
    // file.
    m_window->Commands().SetManualOpener([](const QUrl &) { return false; });

    std::optional<QString> told;
    // Queued before the trigger, because the message box blocks there; its own event loop runs
    // this callback, which notes the text and closes the box. Without a box told stays empty and
    // the check below fails.
    QTimer::singleShot(0, [&told] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            told = box->text();
            box->done(QMessageBox::Ok);
        }
    });
    m_window->Action(CCalderaDlg::kManual)->trigger();
    QVERIFY(told.has_value());
    QVERIFY2(told->contains(QDir::toNativeSeparators(path)), qPrintable(*told));
}

QTEST_MAIN(TestManual)
#include "tst_Manual.moc"

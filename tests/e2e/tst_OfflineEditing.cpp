// Performance > Edit File Offline... in the editor window, with the remembered instrument away:
// the file is opened in the in-process virtual instrument and named in the title and the status
// bar, an edit and Save change exactly that parameter in the file, an undo after the save counts
// as a change, the remembered ports stay the user's and End Offline Editing asks, then goes back
// to them; a file that is no performance changes
// nothing and says why.

#include "EditorWindowFixture.h"
#include "app/CCalderaCommands.h"
#include "app/CCalderaDlg.h"
#include "app/CChangesGuard.h"
#include "app/COfflineCommands.h"
#include "binding/CEditBinding.h"
#include "device/CMotifES.h"
#include "device/MemorySettingsStore.h"
#include "midi/HexText.h"
#include "panels/CMidiEdit.h"
#include "panels/CPanel.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/QtResources.h"
#include "sim/CVirtualMotifESService.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

constexpr int kEditKind = 5;
constexpr std::uint32_t kEditBuffer = 0x4F00;
constexpr std::uint32_t kPart2 = 0x310100;
constexpr int kVolumeOffset = 0x0D;
/// The instrument the user chose, which is not there.
constexpr const char *kRememberedPort = "USB MIDI Interface";

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// The messages of a file, split at F7.
std::vector<QByteArray> Messages(const QByteArray &bytes)
{
    std::vector<QByteArray> messages;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (static_cast<std::uint8_t>(bytes[i]) == 0xF7) {
            messages.push_back(bytes.mid(start, i + 1 - start));
            start = i + 1;
        }
    }
    return messages;
}

} // namespace

class TestOfflineEditing : public QObject, private CEditorWindowFixture
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void editsTheFileAndSavesItBack();
    void aFileThatIsNoPerformanceChangesNothing_data();
    void aFileThatIsNoPerformanceChangesNothing();

  private:
    void StartWindow();
    /// A performance file as the instrument dumps it, part 2's volume at volume.
    QByteArray PerformanceFile(int volume);
    COfflineCommands &Offline() { return m_window->Commands().Offline(); }

    QTemporaryDir m_folder;
};

void TestOfflineEditing::init()
{
    InitWindowFixture(kRememberedPort);
}

void TestOfflineEditing::cleanup()
{
    ResetWindowFixture();
}

void TestOfflineEditing::StartWindow()
{
    CCalderaDlg::Options options;
    options.sleeper = [](std::chrono::milliseconds) {};
    ShowWindow(options);
    QVERIFY(m_window->Device().GetConnectionState() != 3);
}

QByteArray TestOfflineEditing::PerformanceFile(int volume)
{
    CVirtualMotifES model;
    auto part = model.ReadBlock(kEditBuffer, kPart2);
    if (!part) {
        return {};
    }
    (*part)[kVolumeOffset] = static_cast<std::uint8_t>(volume);
    model.WriteBlock(kEditBuffer, kPart2, *part);
    QByteArray bytes;
    const std::string request = m_window->Device().BuildBulkRequest(kEditBuffer);
    for (const SimReply &reply : model.Receive(ParseHexText(request))) {
        bytes.append(reinterpret_cast<const char *>(reply.bytes.data()),
                     static_cast<qsizetype>(reply.bytes.size()));
    }
    return bytes;
}

void TestOfflineEditing::editsTheFileAndSavesItBack()
{
    StartWindow();
    const QString path = m_folder.filePath(QStringLiteral("Song Intro.prf"));
    const QByteArray original = PerformanceFile(40);
    QVERIFY(!original.isEmpty());
    QVERIFY(WriteFile(path, original));

    QVERIFY(Offline().Open(path));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->Device().GetConnectionState(), 3, 10000);
    Settle();
    QCOMPARE(m_window->StatusText(0), QStringLiteral("offline: Song Intro.prf"));
    QVERIFY2(m_window->windowTitle().contains(QStringLiteral("offline: Song Intro.prf")),
             qPrintable(m_window->windowTitle()));
    QVERIFY(m_window->Action(CCalderaDlg::kEndOfflineEditing)->isEnabled());

    // The panels show the file.
    auto *volume =
        dynamic_cast<CMidiEdit *>(m_window->PartStrip(1)->FindControl("Volume", kEditKind));
    QVERIFY(volume != nullptr && volume->Binding() != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(volume->Binding()->Value(), 40, 5000);

    volume->setFocus();
    QTest::keyClick(volume, Qt::Key_Up);
    Settle();
    m_window->Action(CCalderaDlg::kSaveToFile)->trigger(); // no dialog: the file is written back
    QTRY_VERIFY_WITH_TIMEOUT(ReadFile(path) != original, 10000);
    Settle();

    // Exactly part 2's volume changed: the other messages are the same bytes, and part 2's block
    // is the file's own block with volume 41.
    const std::vector<QByteArray> before = Messages(original);
    const std::vector<QByteArray> after = Messages(ReadFile(path));
    const std::vector<QByteArray> expected = Messages(PerformanceFile(41));
    QCOMPARE(after.size(), before.size());
    int changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i]) {
            ++changed;
            QCOMPARE(after[i], expected[i]);
        }
    }
    QCOMPARE(changed, 1);
    QVERIFY(!m_window->windowTitle().endsWith(QStringLiteral("*")));

    // Taking the edit back after the save is a change the file does not hold yet.
    m_window->Action(CCalderaDlg::kUndo)->trigger();
    Settle();
    QCOMPARE(volume->Binding()->Value(), 40);
    QVERIFY(m_window->windowTitle().endsWith(QStringLiteral("*")));

    // The user's ports stay remembered; ending asks before the change goes, then goes back to
    // them.
    QCOMPARE(m_settings->GetString("", "MidiIn", ""), std::string(kRememberedPort));
    QCOMPARE(m_settings->GetString("", "MidiOut", ""), std::string(kRememberedPort));
    QString asked;
    QTimer::singleShot(0, this, [&asked] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box != nullptr) {
                asked = box->text();
                box->button(QMessageBox::Yes)->click();
            }
        }
    });
    m_window->Action(CCalderaDlg::kEndOfflineEditing)->trigger();
    QCOMPARE(asked, QString::fromUtf8(CChangesGuard::kQuestion));
    QVERIFY(!Offline().IsOffline());
    QVERIFY(m_window->Device().GetConnectionState() != 3);
    QVERIFY(!m_window->windowTitle().contains(QStringLiteral("offline")));
    QVERIFY(!m_window->Action(CCalderaDlg::kEndOfflineEditing)->isEnabled());
    QCOMPARE(m_settings->GetString("", "MidiIn", ""), std::string(kRememberedPort));
}

void TestOfflineEditing::aFileThatIsNoPerformanceChangesNothing_data()
{
    QTest::addColumn<int>("keep"); // bytes of a whole performance file kept; -1: none, 0: empty
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << 0 << "holds no performance.";
    QTest::newRow("parameter change only") << -1 << "holds no performance.";
    QTest::newRow("cut off after the header") << 40 << "is damaged (";
}

void TestOfflineEditing::aFileThatIsNoPerformanceChangesNothing()
{
    QFETCH(int, keep);
    QFETCH(QString, message);
    StartWindow();
    const QString path = m_folder.filePath(QStringLiteral("bad.syx"));
    const QByteArray bytes =
        keep < 0 ? QByteArray::fromHex("F043107F0031010D05F7") : PerformanceFile(40).left(keep);
    QVERIFY(WriteFile(path, bytes));

    QString shown;
    QTimer::singleShot(0, this, [&shown] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box != nullptr) {
                shown = box->windowTitle() + ": " + box->text();
                box->accept();
            }
        }
    });
    QVERIFY(!Offline().Open(path));
    QVERIFY2(shown.startsWith(QStringLiteral("Error Loading File: ")), qPrintable(shown));
    QVERIFY2(shown.contains(message), qPrintable(shown));
    QVERIFY(!Offline().IsOffline());
    QVERIFY(!m_window->windowTitle().contains(QStringLiteral("offline")));
    QVERIFY(m_window->Device().GetConnectionState() != 3);
}

QTEST_MAIN(TestOfflineEditing)
#include "tst_OfflineEditing.moc"

// The "PLG Boards Setup" dialog: the paths OK returns for untouched, chosen and removed slots,
// and the board name it shows for description files good and bad.

#include "dialogs/CPlgSetupDlg.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Drives the dialog without a real file chooser: SetFilePicker() swaps in a lambda, the slot
// buttons are clicked, and the shown name and path are read back. Description files go to one
// temporary folder, shared by the tests and deleted with the test object. The rows of
// shownNameOfADescription_data() feed shownNameOfADescription(), with a new dialog per row, while
// pathsOfTheSlots() mixes the three slot outcomes in one dialog.
class TestCPlgSetupDlg : public QObject
{
    Q_OBJECT

  private slots:
    void shownNameOfADescription_data();
    void shownNameOfADescription();
    void pathsOfTheSlots();

  private:
    QString Write(const QByteArray &content);
    QTemporaryDir m_folder;
    int m_files = 0;
};

QString TestCPlgSetupDlg::Write(const QByteArray &content)
{
    // The counter gives each call a new name (board1.ini, then board2.ini), so a later row does
    // not overwrite an earlier file.
    const QString path = m_folder.filePath(QStringLiteral("board%1.ini").arg(++m_files));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
    }
    return path;
}

void TestCPlgSetupDlg::shownNameOfADescription_data()
{
    QTest::addColumn<QByteArray>("content"); // null = no such file
    QTest::addColumn<QString>("shown");
    QTest::newRow("a board") << QByteArray("[PLG]\r\nName=PLG150-AN\r\nTotal=0\r\n")
                             << QStringLiteral("PLG150-AN");
    QTest::newRow("empty name") << QByteArray("[PLG]\nName=\nTotal=0\n")
                                << QStringLiteral("(none)");
    QTest::newRow("no PLG section")
        << QByteArray("[USER]\nName=Other\n") << QStringLiteral("(none)");
    // The length is explicit because the literal begins with a zero byte; read as a plain C string
    // it would give an empty array.
    QTest::newRow("binary junk") << QByteArray("\x00\xff[PLG\x00]\nName\x01=\xfe\n", 16)
                                 << QStringLiteral("(none)");
    QTest::newRow("one very long line") << QByteArray(100000, 'x') << QStringLiteral("(none)");
    QTest::newRow("missing file") << QByteArray() << QStringLiteral("(none)");
}

void TestCPlgSetupDlg::shownNameOfADescription()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, shown);
    // Write() does not use the name gone.ini, so null content yields a path with no file behind
    // it. An empty but non-null array would still go through Write().
    const QString path =
        content.isNull() ? m_folder.filePath(QStringLiteral("gone.ini")) : Write(content);
    CPlgSetupDlg dialog(m_folder.path(), {"", "", ""});
    dialog.SetFilePicker([&](QWidget *, const QString &) { return path; });
    dialog.SelectButton(0)->click();
    QCOMPARE(dialog.ShownName(0), shown);
    // The picked path is kept even when the name falls back to "(none)" or the file does not
    // exist.
    QCOMPARE(QString::fromStdString(dialog.Path(0)), path);
}

void TestCPlgSetupDlg::pathsOfTheSlots()
{
    const QString board = Write("[PLG]\nName=PLG150-DX\n");
    CPlgSetupDlg dialog(m_folder.path(), {"PLG150-AN", "(none)", "PLG150-PF"});
    QCOMPARE(dialog.ShownName(0), QStringLiteral("PLG150-AN"));
    dialog.SetFilePicker([&](QWidget *, const QString &) { return board; });
    dialog.SelectButton(1)->click();
    dialog.RemoveButton(2)->click();
    // A file dialog closed without a choice leaves the slot as it was.
    dialog.SetFilePicker([](QWidget *, const QString &) { return QString(); });
    dialog.SelectButton(0)->click();
    dialog.accept();

    QCOMPARE(dialog.Path(0), std::string()); // untouched: installed file unchanged
    QCOMPARE(QString::fromStdString(dialog.Path(1)), board);
    // The text "(none)" keeps a removed slot apart from an untouched one, whose path is empty.
    QCOMPARE(dialog.Path(2), std::string("(none)"));
    QCOMPARE(dialog.ShownName(0), QStringLiteral("PLG150-AN"));
    QCOMPARE(dialog.ShownName(1), QStringLiteral("PLG150-DX"));
    QCOMPARE(dialog.ShownName(2), QStringLiteral("(none)"));
}

QTEST_MAIN(TestCPlgSetupDlg)
#include "tst_CPlgSetupDlg.moc"

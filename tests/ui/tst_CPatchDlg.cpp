// The patch selection dialog: searching by typing, by Enter and from the history, moving through
// the results with the keyboard (each row previewed in patch mode), the ways of closing it, and
// the edit control that opens it for a long value list.
// With CALDERA_SHOW_PATCH_DLG set the program only shows the dialog in patch mode over two sample
// banks, searched for the variable's text (or "pad" when it is empty), and runs until closed, for
// looking at it.

#include "PanelTestSupport.h"
#include "device/CMotifES.h"
#include "device/MemorySettingsStore.h"
#include "dialogs/CPatchDlg.h"
#include "midi/CInProcessMidiService.h"
#include "panels/CMidiEdit.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/QtResources.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

// Outside any namespace: the macro declares the resource's function where it stands.
static void InitResources()
{
    // Registers the resources built under the name caldera. Qt does not do this by itself when
    // they are linked in from a static library.
    Q_INIT_RESOURCE(caldera);
}

namespace {

/// Remembers every patch the dialog previews.
class CRecordingPreview : public IPatchPreview
{
  public:
    // Keeps the order and any repeats, so the tests can tell one preview of a row from two.
    void PreviewPatch(int selection) override { previews.push_back(selection); }
    std::vector<int> previews;
};

/// The instrument's own device, without ports: it names the banks and keeps the settings.
struct DeviceFixture
{
    // The device is built on references to the members above it. It is declared last and so
    // destroyed first, while they still exist.
    CInProcessMidiService service;
    CQtUiDispatcher dispatcher;
    CMemorySettingsStore settings;
    CQtResources resources;
    std::unique_ptr<CMotifES> device;

    DeviceFixture()
    {
        // Done before the device is made, as the device is given the resources. For the same
        // reason it is created here in the body and not in an initializer list.
        InitResources();
        device = std::make_unique<CMotifES>(service, dispatcher, settings, resources, "");
    }
};

// The position of a name is its program number. The bank has 128 slots and the index is not
// checked, so at most 128 names may be passed; the slots after them are left as BankInfo made
// them.
std::unique_ptr<BankInfo> MakeBank(int key, const std::vector<std::string> &names)
{
    auto bank = std::make_unique<BankInfo>(key, 128);
    for (std::size_t i = 0; i < names.size(); ++i) {
        bank->names[i] = names[i];
    }
    return bank;
}

/// PRE1 and USER1 with a few pads among other names, and a bank without a valid number.
void FillBanks(BankVector &banks)
{
    // A selection is the bank key followed by two hex digits of program number: "Pd:Glass pad" at
    // position 3 is 0x3F0003. The entries "---" and "(empty)" give no row but still take a number,
    // so rows and programs drift apart after them.
    banks.Add(MakeBank(0x3F00, {"Ap:Full Grand", "Pd:Warm Pad", "---", "Pd:Glass pad", "St:Strings",
                                "(empty)", "Ba:Finger Bass"}));
    banks.Add(MakeBank(0x3F08, {"Sq:PADDLE Seq", "Ld:Square Lead"}));
    banks.Add(MakeBank(kInvalidBankKey, {"Pd:Nowhere Pad"}));
}
// Five from the first bank, two from the second and one from the last. The slots without a name
// give no rows.
constexpr int kAllRows = 8; // every name but "---" and "(empty)"

QStringList RowNames(const QTreeWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        names << list->topLevelItem(i)->text(0);
    }
    return names;
}

// The value sits in the user data of the first column. The row must exist, as the item is used
// without a check.
int RowValue(const QTreeWidget *list, int row)
{
    return list->topLevelItem(row)->data(0, Qt::UserRole).toInt();
}

// Reads History0, History1 and so on up to the first missing key, so an entry after a gap would
// not be seen. Entry 0 is the latest search.
QStringList StoredHistory(const CMemorySettingsStore &settings, const std::string &section)
{
    QStringList stored;
    for (int i = 0; settings.Contains(section, "History" + std::to_string(i)); ++i) {
        stored << QString::fromStdString(
            settings.GetString(section, "History" + std::to_string(i), {}));
    }
    return stored;
}

// Null when the dialog has no button box or the box lacks that button.
QPushButton *DialogButton(QDialog &dlg, QDialogButtonBox::StandardButton which)
{
    auto *box = dlg.findChild<QDialogButtonBox *>();
    return box != nullptr ? box->button(which) : nullptr;
}

/// Runs then on the modal dialog once it shows (polling, as the dialog opens inside exec()).
void WhenDialogShows(std::function<void(CPatchDlg &)> then, int attempts = 200)
{
    // Must be called before the dialog opens, since exec() then holds the caller. Every 20 ms it
    // looks once and sets a new timer if needed: 200 attempts give 201 looks, about 4 seconds, and
    // 5 give 6 looks, about 120 ms. When time runs out nothing is called and nothing fails here,
    // so callers have to check that their function ran.
    QTimer::singleShot(20, [then = std::move(then), attempts]() mutable {
        // With no modal window open this is null, both casts pass the null on, and the search goes
        // to the next attempt.
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        auto *patchDlg = dynamic_cast<CPatchDlg *>(dlg);
        if (patchDlg != nullptr && patchDlg->isVisible()) {
            then(*patchDlg);
        } else if (attempts > 0) {
            WhenDialogShows(std::move(then), attempts - 1);
        }
    });
}

// The ways to leave the dialog without OK, used as a test data column.
enum class Close
{
    CancelButton,
    EscapeKey,
    CloseBox,
};

} // namespace

// Lets the enum be stored in a QVariant, which test columns need. The macro specializes a Qt
// template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Close)

class TestPatchDlg : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void startsWithEveryRowAndNothingSelected();
    void typingThenPauseSearches();
    void burstOfKeysSearchesOnce();
    void enterSearchesWithoutClosing();
    void historyEntrySearches();
    void arrowKeysPreviewEachRow();
    void upFromFirstRowReturnsToTheField();
    void rowWithoutBankNumberIsNotPreviewed();
    void doubleClickClosesWithTheRow_data();
    void doubleClickClosesWithTheRow();
    void enterInListClosesWithTheRow();
    void okWithEmptyResultKeepsTheSelection();
    void closingWithoutOkIsRejected_data();
    void closingWithoutOkIsRejected();
    void parameterModeListsTheValues_data();
    void parameterModeListsTheValues();
    void editOpensTheDialogForLongLists_data();
    void editOpensTheDialogForLongLists();
    void editWithoutDeviceOpensNothing();

  private:
    // Returns null if the window does not appear in time, which is why each caller checks the
    // pointer first.
    std::unique_ptr<CPatchDlg> ShowPatchDialog(int selection);
    QLineEdit *Field(CPatchDlg &dlg) { return dlg.SearchCombo()->lineEdit(); }
    /// Where the keyboard sends keys now (the combo while the search field has the focus).
    static QWidget *Focus(CPatchDlg &dlg)
    {
        QWidget *focus = QApplication::focusWidget();
        return focus != nullptr ? focus : &dlg;
    }

    // The dialogs hold on to these objects. Each is a local of its test and is gone before cleanup
    // resets the fixture.
    std::unique_ptr<DeviceFixture> m_fixture;
    BankVector m_banks;
    CRecordingPreview m_preview;
};

void TestPatchDlg::init()
{
    // A new fixture for each test and data row starts with empty settings, so a search stored by
    // one test cannot turn up in the history of the next. The banks and previews live on in the
    // test object and are emptied by hand.
    m_fixture = std::make_unique<DeviceFixture>();
    m_banks.Clear();
    FillBanks(m_banks);
    m_preview.previews.clear();
}

void TestPatchDlg::cleanup()
{
    m_fixture.reset();
}

std::unique_ptr<CPatchDlg> TestPatchDlg::ShowPatchDialog(int selection)
{
    auto dlg = std::make_unique<CPatchDlg>(m_fixture->device->GetSettings(), *m_fixture->device,
                                           &m_preview, m_banks, selection);
    dlg->show();
    if (!QTest::qWaitForWindowExposed(dlg.get())) {
        return nullptr;
    }
    // The tests send keys to the widget that has the focus, so the window has to be the active
    // one.
    dlg->activateWindow();
    return dlg;
}

void TestPatchDlg::startsWithEveryRowAndNothingSelected()
{
    // Number 5 of this bank is "(empty)" and has no row. The dialog must still hand back the
    // selection it was given, and must not preview anything on opening.
    auto dlg = ShowPatchDialog(0x3F0005);
    QVERIFY(dlg);
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Patch Search"));
    QVERIFY(dlg->findChild<QLabel *>()->text() == QStringLiteral("Enter Name:"));
    QTreeWidget *list = dlg->ResultList();
    QCOMPARE(list->columnCount(), 3);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Name"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("Bank"));
    QCOMPARE(list->headerItem()->text(2), QStringLiteral("Program"));
    QCOMPARE(list->columnWidth(0), 160);
    QCOMPARE(list->columnWidth(1), 80);
    QCOMPARE(list->topLevelItemCount(), kAllRows);
    QVERIFY(list->selectedItems().isEmpty());
    QCOMPARE(dlg->Selection(), 0x3F0005);
    QVERIFY(m_preview.previews.empty());
    QVERIFY(Field(*dlg)->hasFocus());
    QVERIFY(Field(*dlg)->text().isEmpty());
    // The first rows as a user sees them: name, bank name, program number in both styles.
    const QTreeWidgetItem *glass = list->topLevelItem(2);
    // Row 2 is program 3, because "---" at position 2 has no row. The program column counts from 1
    // and shows 004, while the value behind the row counts from 0.
    QCOMPARE(glass->text(0), QStringLiteral("Pd:Glass pad"));
    QCOMPARE(glass->text(1), QStringLiteral("PRE1"));
    QCOMPARE(glass->text(2), QStringLiteral("004 (A04)"));
    QCOMPARE(RowValue(list, 2), 0x3F0003);
    // The initial empty search stores nothing.
    QCOMPARE(m_fixture->settings.Size(), std::size_t{0});
}

void TestPatchDlg::typingThenPauseSearches()
{
    auto dlg = ShowPatchDialog(-1);
    QVERIFY(dlg);
    QTest::keyClicks(Focus(*dlg), QStringLiteral("pad"));
    // Typing only starts the pause, so the list still shows every row at this point.
    QVERIFY(dlg->IsSearchPending());
    QCOMPARE(dlg->ResultList()->topLevelItemCount(), kAllRows); // not yet
    QTRY_VERIFY_WITH_TIMEOUT(!dlg->IsSearchPending(), 5000);
    // The text may stand anywhere in the name and in any case, so "PADDLE" is found as well. The
    // bank without a valid number is searched like the others, and the rows keep the order of the
    // banks.
    QCOMPARE(RowNames(dlg->ResultList()),
             (QStringList{"Pd:Warm Pad", "Pd:Glass pad", "Sq:PADDLE Seq", "Pd:Nowhere Pad"}));
    QCOMPARE(StoredHistory(m_fixture->settings, "Patches"), QStringList{"pad"});
    QCOMPARE(dlg->SearchCombo()->itemText(0), QStringLiteral("pad"));
    QCOMPARE(Field(*dlg)->text(), QStringLiteral("pad"));
    QVERIFY(dlg->isVisible());
}

void TestPatchDlg::burstOfKeysSearchesOnce()
{
    auto dlg = ShowPatchDialog(-1);
    QVERIFY(dlg);
    // Each key restarts the pause: one search for the whole text, and the field keeps a trailing
    // blank and the cursor while the history is updated under it.
    QTest::keyClicks(Focus(*dlg), QStringLiteral("w"));
    QTest::keyClicks(Focus(*dlg), QStringLiteral("arm "));
    QTRY_VERIFY_WITH_TIMEOUT(!dlg->IsSearchPending(), 5000);
    // The blank is cut off in the stored text but stays in the field, with the cursor behind it at
    // 5, so the user can go on typing a second word.
    QCOMPARE(StoredHistory(m_fixture->settings, "Patches"), QStringList{"warm"});
    QCOMPARE(Field(*dlg)->text(), QStringLiteral("warm "));
    QCOMPARE(Field(*dlg)->cursorPosition(), 5);
    QCOMPARE(RowNames(dlg->ResultList()), QStringList{"Pd:Warm Pad"});
}

void TestPatchDlg::enterSearchesWithoutClosing()
{
    auto dlg = ShowPatchDialog(-1);
    QVERIFY(dlg);
    QTest::keyClicks(Focus(*dlg), QStringLiteral("BASS"));
    // Enter searches at once and ends the pause, so the result can be checked without waiting.
    QTest::keyClick(Focus(*dlg), Qt::Key_Return);
    QVERIFY(!dlg->IsSearchPending());
    QCOMPARE(RowNames(dlg->ResultList()), QStringList{"Ba:Finger Bass"});
    QVERIFY(dlg->isVisible());
    QCOMPARE(dlg->result(), 0);
    // The other Enter key, with the text unchanged: again the dialog stays open, and the history
    // does not get the same text twice.
    QTest::keyClick(Focus(*dlg), Qt::Key_Enter);
    QVERIFY(dlg->isVisible());
    QCOMPARE(StoredHistory(m_fixture->settings, "Patches"), QStringList{"BASS"});
}

void TestPatchDlg::historyEntrySearches()
{
    // Written before the dialog is made, as it fills its list from the settings when it opens.
    // Both entries are offered, but the field starts out empty and all rows are shown.
    m_fixture->settings.WriteString("Patches", "History0", "lead");
    m_fixture->settings.WriteString("Patches", "History1", "strings");
    auto dlg = ShowPatchDialog(-1);
    QVERIFY(dlg);
    QComboBox *combo = dlg->SearchCombo();
    QCOMPARE(combo->count(), 2);
    QVERIFY(combo->currentText().isEmpty());
    QCOMPARE(dlg->ResultList()->topLevelItemCount(), kAllRows);

    combo->showPopup();
    QAbstractItemView *view = combo->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    // Picks the second entry, "strings", with a real click in the open list.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(1, 0)).center());
    // The list closes while events are being handled, so this waits instead of checking once.
    QTRY_VERIFY(!view->window()->isVisible());
    QCOMPARE(RowNames(dlg->ResultList()), QStringList{"St:Strings"});
    // The entry used moves to the front instead of being added again: lead, strings becomes
    // strings, lead, and the count stays at 2.
    QCOMPARE(StoredHistory(m_fixture->settings, "Patches"), (QStringList{"strings", "lead"}));
    QCOMPARE(combo->count(), 2);
}

void TestPatchDlg::arrowKeysPreviewEachRow()
{
    auto dlg = ShowPatchDialog(0x3F0006);
    QVERIFY(dlg);
    // Matches the warm, the glass and the nowhere pad. Warm Pad is program 1 and Glass pad program
    // 3, the two numbers expected below.
    QTest::keyClicks(Focus(*dlg), QStringLiteral("pd:"));
    QTest::keyClick(Focus(*dlg), Qt::Key_Return);
    QTreeWidget *list = dlg->ResultList();
    QCOMPARE(list->topLevelItemCount(), 3);
    // The first Down leaves the field and lands on row 0, the second goes on to row 1. Each
    // previews its row once; the search before them previews nothing.
    QTest::keyClick(Focus(*dlg), Qt::Key_Down);
    QVERIFY(list->hasFocus());
    QTest::keyClick(Focus(*dlg), Qt::Key_Down);
    QCOMPARE(m_preview.previews, (std::vector<int>{0x3F0001, 0x3F0003}));
    QCOMPARE(dlg->Selection(), 0x3F0003);
    // Escape also works from the list. The row reached stays in Selection, so a caller has to look
    // at the result before using it.
    QTest::keyClick(Focus(*dlg), Qt::Key_Escape);
    QCOMPARE(dlg->result(), int(QDialog::Rejected));
    QVERIFY(!dlg->isVisible());
}

void TestPatchDlg::upFromFirstRowReturnsToTheField()
{
    auto dlg = ShowPatchDialog(-1);
    QVERIFY(dlg);
    QTest::keyClick(Focus(*dlg), Qt::Key_Down);
    QTreeWidget *list = dlg->ResultList();
    QVERIFY(list->hasFocus());
    // Down from the field goes to the first row, not past it.
    QCOMPARE(list->currentItem(), list->topLevelItem(0));
    // Up has no row to go to from here, so it gives the focus back to the field and typing can go
    // on.
    QTest::keyClick(Focus(*dlg), Qt::Key_Up);
    QVERIFY(Field(*dlg)->hasFocus());
    // No name contains this text, so the list is empty and Down has to leave the focus where it
    // is.
    QTest::keyClicks(Focus(*dlg), QStringLiteral("zzz"));
    QTest::keyClick(Focus(*dlg), Qt::Key_Return);
    QTest::keyClick(Focus(*dlg), Qt::Key_Down); // nothing to go to
    QVERIFY(Field(*dlg)->hasFocus());
}

void TestPatchDlg::rowWithoutBankNumberIsNotPreviewed()
{
    auto dlg = ShowPatchDialog(0x3F0000);
    QVERIFY(dlg);
    QTreeWidget *list = dlg->ResultList();
    // The bank without a number is added last and has one name, so its row is the last one.
    const int nowhere = kAllRows - 1;
    QCOMPARE(list->topLevelItem(nowhere)->text(0), QStringLiteral("Pd:Nowhere Pad"));
    QCOMPARE(RowValue(list, nowhere), -1);
    const QRect rect = list->visualItemRect(list->topLevelItem(nowhere));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QVERIFY(list->topLevelItem(nowhere)->isSelected());
    QVERIFY(m_preview.previews.empty());
    // The row can be selected, but it stands for no patch: the 0x3F0000 given at the start is
    // replaced by -1.
    QCOMPARE(dlg->Selection(), -1);
    // A double click on it does not close the dialog either.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QVERIFY(dlg->isVisible());
}

void TestPatchDlg::doubleClickClosesWithTheRow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("expected");
    QTest::newRow("first row of everything") << QString() << 0 << 0x3F0000;
    // "Ld:Square Lead" is program 1 of the bank 0x3F08, which gives 0x3F0801.
    QTest::newRow("second bank") << QStringLiteral("lead") << 0 << 0x3F0801;
    // Full Grand, Warm Pad and Glass pad are the first three names with an a, so row 2 is program
    // 3.
    QTest::newRow("third match") << QStringLiteral("a") << 2 << 0x3F0003;
}

void TestPatchDlg::doubleClickClosesWithTheRow()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(int, expected);
    auto dlg = ShowPatchDialog(-1);
    QVERIFY(dlg);
    QTest::keyClicks(Focus(*dlg), text);
    // Called directly, so the test need not wait for the pause after typing.
    dlg->Search();
    QTreeWidget *list = dlg->ResultList();
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    // The single click first makes the row current, as it would be for a user, before the double
    // click accepts it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    QVERIFY(!dlg->isVisible());
    QCOMPARE(dlg->Selection(), expected);
    // Searching for nothing lists every row but leaves no entry in the history.
    QCOMPARE(StoredHistory(m_fixture->settings, "Patches"),
             text.isEmpty() ? QStringList() : QStringList{text});
}

void TestPatchDlg::enterInListClosesWithTheRow()
{
    auto dlg = ShowPatchDialog(-1);
    QVERIFY(dlg);
    QTest::keyClicks(Focus(*dlg), QStringLiteral("seq"));
    QVERIFY(dlg->IsSearchPending());
    QTest::keyClick(Focus(*dlg), Qt::Key_Down); // searches at once, before the pause is over
    QVERIFY(!dlg->IsSearchPending());
    QVERIFY(dlg->ResultList()->hasFocus());
    QTest::keyClick(Focus(*dlg), Qt::Key_Return);
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    QCOMPARE(dlg->Selection(), 0x3F0800);
    // Reaching the row with Down has previewed it; accepting it with Enter must not do so a second
    // time.
    QCOMPARE(m_preview.previews, std::vector<int>{0x3F0800});
}

void TestPatchDlg::okWithEmptyResultKeepsTheSelection()
{
    // The bank 0x3F01 is not among the test banks, so this selection has no row and can only come
    // back if the dialog keeps it.
    auto dlg = ShowPatchDialog(0x3F0102);
    QVERIFY(dlg);
    QTest::keyClicks(Focus(*dlg), QStringLiteral("no such name"));
    QTest::keyClick(Focus(*dlg), Qt::Key_Return);
    QCOMPARE(dlg->ResultList()->topLevelItemCount(), 0);
    QTest::mouseClick(DialogButton(*dlg, QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    QCOMPARE(dlg->Selection(), 0x3F0102);
    // A search is stored even if it found nothing.
    QCOMPARE(StoredHistory(m_fixture->settings, "Patches"), QStringList{"no such name"});
}

void TestPatchDlg::closingWithoutOkIsRejected_data()
{
    QTest::addColumn<Close>("how");
    QTest::newRow("Cancel button") << Close::CancelButton;
    QTest::newRow("Escape key") << Close::EscapeKey;
    QTest::newRow("close box") << Close::CloseBox;
}

void TestPatchDlg::closingWithoutOkIsRejected()
{
    QFETCH(Close, how);
    auto dlg = ShowPatchDialog(0x3F0000);
    QVERIFY(dlg);
    // Moving to a row previews it even though no key or mouse was used, so there is something to
    // be discarded when the dialog is closed.
    dlg->ResultList()->setCurrentItem(dlg->ResultList()->topLevelItem(3));
    QCOMPARE(m_preview.previews.size(), std::size_t{1});
    switch (how) {
    case Close::CancelButton:
        QTest::mouseClick(DialogButton(*dlg, QDialogButtonBox::Cancel), Qt::LeftButton);
        break;
    case Close::EscapeKey:
        QTest::keyClick(Focus(*dlg), Qt::Key_Escape);
        break;
    case Close::CloseBox:
        // Qt treats closing the window of a dialog as a rejection.
        dlg->close();
        break;
    }
    // Rejected is also what result() gives before a dialog has finished, so only the two checks
    // together show that it was closed in this way.
    QVERIFY(!dlg->isVisible());
    QCOMPARE(dlg->result(), int(QDialog::Rejected));
}

void TestPatchDlg::parameterModeListsTheValues_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::newRow("caption of the edit") << QStringLiteral("Select Arp") << "Select Arp";
    // Without a caption the dialog falls back to a title of its own.
    QTest::newRow("no caption") << QString() << "Parameter Search";
}

void TestPatchDlg::parameterModeListsTheValues()
{
    QFETCH(QString, caption);
    QFETCH(QString, title);
    MidiValueVector values;
    // The entries differ only in their labels, so the value of a row can come only from its
    // position in this list.
    for (const char *label : {"Off", "Sq:Pad Arp", "Up:Bass", "Dn:pad 2", "---"}) {
        values.Add(MidiValue(0, 0, label));
    }
    // A stored patch search that must neither be offered here nor be changed by the search below.
    m_fixture->settings.WriteString("Patches", "History0", "patch search text");
    CPatchDlg dlg(m_fixture->device->GetSettings(), values, 2, caption.toStdString());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), title);
    QCOMPARE(dlg.SearchCombo()->count(), 0); // its own history, not the patch search's
    QTreeWidget *list = dlg.ResultList();
    QCOMPARE(list->columnCount(), 1);
    QVERIFY(list->columnWidth(0) >= 250);   // the only column fills the list
    QCOMPARE(list->topLevelItemCount(), 5); // every label, "---" too: it is a value here
    QCOMPARE(dlg.Selection(), 2);

    QTest::keyClicks(dlg.SearchCombo(), QStringLiteral("PAD"));
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.IsSearchPending(), 5000);
    QCOMPARE(RowNames(list), (QStringList{"Sq:Pad Arp", "Dn:pad 2"}));
    // The history is kept in a section named after the title, so each caption gets its own.
    QCOMPARE(StoredHistory(m_fixture->settings, title.toStdString()), QStringList{"PAD"});
    QCOMPARE(StoredHistory(m_fixture->settings, "Patches"), QStringList{"patch search text"});

    // The second of the two matches is "Dn:pad 2" at position 3 of the full list, so Selection has
    // to give 3 and not the row number 1.
    const QRect rect = list->visualItemRect(list->topLevelItem(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.Selection(), 3);
}

void TestPatchDlg::editOpensTheDialogForLongLists_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK sets and sends the chosen entry") << true;
    QTest::newRow("Cancel keeps the value") << false;
}

void TestPatchDlg::editOpensTheDialogForLongLists()
{
    QFETCH(bool, accept);
    ShippedTemplates shipped;
    auto document = ElementDocument(
        R"(<root><section name="S"><combo title="Arp" address="000012" size="2" items="ARPType"/></section></root>)");
    FakeDevice recorder;
    PanelServices services = recorder.Services(document.get(), &shipped.valueLists);
    // The recorder still takes down what is sent, but the dialog needs a real device for its
    // settings.
    services.device = m_fixture->device.get();
    QWidget host;
    host.resize(400, 300);
    CPanel panel(services);
    panel.SetScale(1.0);
    panel.Init(&host, 0, 0, 24, 100);
    panel.BuildByName("S", 0, "");
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto *edit = dynamic_cast<CMidiEdit *>(panel.FindControl("Arp", 5));
    QVERIFY(edit != nullptr);
    // Makes sure that the shipped list is still long enough for this test to mean something.
    QVERIFY(edit->Binding()->Values().Size() > 128);
    edit->SetValue(5, false);
    // Throws away whatever was logged so far, so that the lines read at the end come from the
    // dialog alone.
    recorder.log.Take();

    QString title;
    // Neither start value is one that the checks expect, so the test fails if the dialog does not
    // appear.
    int shownSelection = -2;
    int chosen = -1;
    // Set up before the event is sent, as the dialog runs its own event loop and the code below
    // waits for it. The function works on locals of this test, which stay alive during that time.
    WhenDialogShows([&](CPatchDlg &dlg) {
        title = dlg.windowTitle();
        shownSelection = dlg.Selection();
        QTreeWidget *list = dlg.ResultList();
        // Nothing has been searched for, so row and value are the same here, 7.
        chosen = RowValue(list, 7);
        list->setCurrentItem(list->topLevelItem(7));
        if (accept) {
            DialogButton(dlg, QDialogButtonBox::Ok)->click();
        } else {
            DialogButton(dlg, QDialogButtonBox::Cancel)->click();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            edit->mapToGlobal(QPoint(5, 5)));
    // Returns only after the dialog has been closed, so the results can be read straight away.
    QApplication::sendEvent(edit, &event);

    QCOMPARE(title, QStringLiteral("Select Arp"));
    QCOMPARE(shownSelection, 5);
    QCOMPARE(chosen, 7);
    const auto lines = recorder.log.Take();
    if (accept) {
        QCOMPARE(edit->Binding()->Value(), 7);
        // What is sent can differ from the position in the list, so the expected line asks the
        // binding for the value to send.
        const std::string change =
            "change 000012 " + std::to_string(edit->Binding()->ValueToSend(7)) + " show";
        // Other lines may be logged next to the change, so it is looked for and not compared with
        // the whole log.
        QVERIFY(std::find(lines.begin(), lines.end(), change) != lines.end());
    } else {
        QCOMPARE(edit->Binding()->Value(), 5);
        QVERIFY(lines.empty());
    }
}

void TestPatchDlg::editWithoutDeviceOpensNothing()
{
    ShippedTemplates shipped;
    auto document = ElementDocument(
        R"(<root><section name="S"><combo title="Arp" address="000012" size="2" items="ARPType"/></section></root>)");
    FakeDevice recorder;
    // The services are used as the recorder gives them, without putting a device in as the test
    // above does.
    CPanel panel(recorder.Services(document.get(), &shipped.valueLists));
    QWidget host;
    panel.Init(&host, 0, 0, 24, 100);
    panel.BuildByName("S", 0, "");
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto *edit = dynamic_cast<CMidiEdit *>(panel.FindControl("Arp", 5));
    QVERIFY(edit != nullptr);
    bool opened = false;
    WhenDialogShows(
        [&](CPatchDlg &dlg) {
            opened = true;
            // If the dialog did open, this closes it again, so the test fails instead of hanging.
            dlg.reject();
        },
        5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &event);
    // The 6 looks of the poll take about 120 ms. Waiting 150 lets it finish while the flag it
    // would set still exists.
    QTest::qWait(150);
    QVERIFY(!opened);
    QVERIFY(recorder.log.Take().empty());
}

namespace {

/// Shows the dialog over a user bank of made-up names and the General MIDI bank, searched for
/// text ("pad" when empty), with the third result selected; runs until it is closed.
int ShowDemo(QString text)
{
    DeviceFixture fixture;
    CRecordingPreview preview;
    BankVector banks;
    banks.Add(
        MakeBank(0x3F08, {"Pd:Warm Pad", "Ap:Concert Grand", "Pd:Glass Pad", "St:Slow Strings",
                          "---", "Sq:Pad Sequence", "Ld:Saw Lead", "Pd:Dark Pad Sweep",
                          "Ba:Finger Bass", "Br:Soft Horns", "(empty)", "Pd:Airy Pad"}));
    auto gm = std::make_unique<BankInfo>(0x0000, 128);
    const char *gmPads[] = {"Pad 1 (new age)", "Pad 2 (warm)",  "Pad 3 (polysynth)",
                            "Pad 4 (choir)",   "Pad 5 (bowed)", "Pad 6 (metallic)",
                            "Pad 7 (halo)",    "Pad 8 (sweep)"};
    for (int i = 0; i < 8; ++i) {
        // Slots count from 0, so 88 to 95 are the programs that General MIDI numbers 89 to 96. The
        // other slots stay without names.
        gm->names[static_cast<std::size_t>(88 + i)] = gmPads[i];
    }
    banks.Add(std::move(gm));
    if (text.isEmpty()) {
        text = QStringLiteral("pad");
    }
    // Stored before the dialog is made, so that its list has something to show.
    fixture.settings.WriteString("Patches", "History0", "bass");
    fixture.settings.WriteString("Patches", "History1", "strings");
    CPatchDlg dlg(fixture.device->GetSettings(), *fixture.device, &preview, banks, -1);
    QTest::keyClicks(dlg.SearchCombo(), text);
    dlg.Search();
    dlg.show();
    // The third row exists only with at least three results. For "pad" it is "Sq:Pad Sequence",
    // program 5 of the user bank, after the warm and the glass pad.
    if (dlg.ResultList()->topLevelItemCount() > 2) {
        dlg.ResultList()->setFocus();
        dlg.ResultList()->setCurrentItem(dlg.ResultList()->topLevelItem(2));
    }
    // The result of the dialog becomes the exit code of the program, 1 for OK and 0 for Cancel.
    return dlg.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Tests whether the variable is set at all, so an empty one also starts the demo, which then
    // searches for its default text.
    if (qEnvironmentVariableIsSet("CALDERA_SHOW_PATCH_DLG")) {
        return ShowDemo(qEnvironmentVariable("CALDERA_SHOW_PATCH_DLG"));
    }
    TestPatchDlg test;
    // Tells Qt Test the source directory, from which it can look up test data files.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CPatchDlg.moc"

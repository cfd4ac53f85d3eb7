// The colour dialog: choosing a scheme, picking a colour, OK and Cancel, keyboard order.
// With CALDERA_SHOW_COLORS_DLG set (to "", or to a scheme name that the table then holds) the
// program only shows the dialog and runs until closed, for looking at it.

#include "dialogs/CColorsDlg.h"
#include "widgets/QtColor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <optional>

// Lets the test tables carry a whole colour array in a column; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(CColorTable::Colors)

namespace {
// Colours of no built-in scheme, so any scheme colour that reaches the table shows.
constexpr CColorTable::Colors kCustom{0x010203, 0x111213, 0x212223, 0x313233, 0x414243,
                                      0x515253, 0x616263, 0x717273, 0x818283, 0x919293};

// Two ways to accept the dialog and two to reject it, by mouse and by keyboard.
enum class Close
{
    OkButton,
    EnterKey,
    CancelButton,
    EscapeKey,
};

void CloseDialog(CColorsDlg &dlg, Close how)
{
    auto *box = dlg.findChild<QDialogButtonBox *>();
    QVERIFY(box);
    switch (how) {
    case Close::OkButton:
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        break;
    case Close::CancelButton:
        QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        break;
    case Close::EnterKey:
        // The key goes to the combo box and not to the dialog, so this also checks that the closed
        // list passes Return on to the default button, and Escape below on to the dialog.
        QTest::keyClick(dlg.SchemeCombo(), Qt::Key_Return);
        break;
    case Close::EscapeKey:
        QTest::keyClick(dlg.SchemeCombo(), Qt::Key_Escape);
        break;
    }
}
// Opens the list of a combo box and clicks one of its entries with the mouse.
void ChooseFromList(QComboBox *combo, int row)
{
    // The list is a window of its own and must be on screen before its entries have a place to
    // click.
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    const QRect item = view->visualRect(view->model()->index(row, 0));
    // visualRect() counts from the viewport's corner, so the click must go to the viewport, not to
    // the view around it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    // Waiting until the list is gone lets a caller open it again at once, as
    // schemeReplacesPickedColours does.
    QTRY_VERIFY(!view->window()->isVisible());
}
} // namespace

Q_DECLARE_METATYPE(Close)

class TestColorsDlg : public QObject
{
    Q_OBJECT

  private slots:
    void showsTheTableAndNoScheme();
    // Qt Test calls the slot ending in _data first, then runs the slot of the same name once for
    // each row it added.
    void schemeThenClose_data();
    void schemeThenClose();
    void pickThenClose_data();
    void pickThenClose();
    void schemeReplacesPickedColours();
    void keyboardOrder();
    void swatchShowsTheColour_data();
    void swatchShowsTheColour();
};

void TestColorsDlg::showsTheTableAndNoScheme()
{
    CColorTable table;
    table.SetColors(kCustom);
    CColorsDlg dlg(table);

    QCOMPARE(dlg.windowTitle(), QStringLiteral("Set Colors"));
    QCOMPARE(dlg.ButtonColors(), kCustom);
    QComboBox *combo = dlg.SchemeCombo();
    QCOMPARE(combo->count(), 6);
    const QStringList schemes{"Blue", "Green", "Red", "Grey", "Dark", "High Contrast"};
    // The order matters as much as the names: schemeThenClose turns the index in this list
    // straight into a ColorScheme.
    for (int i = 0; i < combo->count(); ++i)
        QCOMPARE(combo->itemText(i), schemes[i]);
    QCOMPARE(combo->currentIndex(), -1);

    QStringList labels;
    for (const QLabel *label : dlg.findChildren<QLabel *>())
        labels << label->text();
    for (int role = 0; role < CColorTable::kRoleCount; ++role) {
        const QString name = QString::fromStdString(CColorTable::RoleName(role));
        QVERIFY2(labels.contains(name + ':'), qPrintable(name));
        QCOMPARE(dlg.ColorButton(role)->accessibleName(), name);
    }
    QVERIFY(labels.contains("Load Color Scheme:"));
    // The ten roles are 0 to 9, so 10 is the first index past the end and gives null instead of a
    // button.
    QCOMPARE(dlg.ColorButton(10), nullptr);
}

void TestColorsDlg::schemeThenClose_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<Close>("close");
    QTest::addColumn<bool>("applied");

    // Each scheme and each way of closing appears at least once; whether the scheme is applied
    // depends on the way of closing alone.
    QTest::newRow("Grey, then Cancel") << "Grey" << Close::CancelButton << false;
    QTest::newRow("Grey, then Escape") << "Grey" << Close::EscapeKey << false;
    QTest::newRow("Blue, then OK") << "Blue" << Close::OkButton << true;
    QTest::newRow("Red, then Enter") << "Red" << Close::EnterKey << true;
    QTest::newRow("Green, then OK") << "Green" << Close::OkButton << true;
    QTest::newRow("Dark, then OK") << "Dark" << Close::OkButton << true;
    QTest::newRow("High Contrast, then Enter") << "High Contrast" << Close::EnterKey << true;
    QTest::newRow("High Contrast, then Cancel") << "High Contrast" << Close::CancelButton << false;
}

void TestColorsDlg::schemeThenClose()
{
    QFETCH(QString, scheme);
    QFETCH(Close, close);
    QFETCH(bool, applied);

    CColorTable table;
    table.SetColors(kCustom);
    int changes = 0;
    // Counting the calls shows that OK reports ten new colours as one change, and that a rejected
    // dialog reports none.
    table.AddObserver([&] { ++changes; });
    CColorsDlg dlg(table);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    // Typing a name into the list chooses that scheme, as a person would from the keyboard (its
    // first word: a blank would open the list).
    QTest::keyClicks(dlg.SchemeCombo(), scheme.section(QLatin1Char(' '), 0, 0));
    // The typed letters add up to one search: "Gre" still matches Green, and the "y" moves the
    // choice on to Grey. For "High Contrast" the word "High" is enough, as no other entry starts
    // with it.
    QCOMPARE(dlg.SchemeCombo()->currentText(), scheme);
    const int index = dlg.SchemeCombo()->currentIndex();
    const CColorTable::Colors &schemeColors =
        CColorTable::SchemeColors(static_cast<ColorScheme>(index));
    QCOMPARE(dlg.ButtonColors(), schemeColors);
    QCOMPARE(table.GetColors(), kCustom); // nothing reaches the table before OK
    QCOMPARE(changes, 0);

    // Has to exist before the dialog closes, or it would miss the signal.
    QSignalSpy finished(&dlg, &QDialog::finished);
    CloseDialog(dlg, close);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dlg.result(), applied ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(table.GetColors(), applied ? schemeColors : kCustom);
    QCOMPARE(changes, applied ? 1 : 0);
    // The flag belongs to the applied scheme. With the custom colours still in the table it is
    // expected to be false, whatever scheme the dialog showed.
    QCOMPARE(table.KeepsTextReadable(), applied && CColorTable::SchemeKeepsTextReadable(index));
}

void TestColorsDlg::pickThenClose_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("picked"); // -1: the user gave up picking
    QTest::addColumn<bool>("ok");
    QTest::addColumn<CColorTable::Colors>("expected");

    // Each expected table is the custom one with a single entry replaced, here 0x414243 by
    // 0x123456, so a pick that spills into another role fails.
    CColorTable::Colors labelText = kCustom;
    labelText[4] = 0x123456;
    CColorTable::Colors face = kCustom;
    face[9] = 0xFFFFFF;

    QTest::newRow("Label Text picked, then OK") << 4 << 0x123456 << true << labelText;
    QTest::newRow("Label Text picked, then Cancel") << 4 << 0x123456 << false << kCustom;
    QTest::newRow("3D Face picked, then OK") << 9 << 0xFFFFFF << true << face;
    // OK after a pick that was given up must leave the old colour, and must not store the -1 or a
    // default.
    QTest::newRow("picking given up, then OK") << 4 << -1 << true << kCustom;
}

void TestColorsDlg::pickThenClose()
{
    QFETCH(int, role);
    QFETCH(int, picked);
    QFETCH(bool, ok);
    QFETCH(CColorTable::Colors, expected);

    CColorTable table;
    table.SetColors(kCustom);
    CColorsDlg dlg(table);
    // No colour is negative, so -1 is still here if the picker was never asked.
    int askedWith = -1;
    QString askedTitle;
    // Stands in for the colour window, which would wait for a user. It answers within the key
    // press below, so the results can be compared right after it.
    dlg.SetColorPicker([&](QWidget *, int current, const QString &title) -> std::optional<int> {
        askedWith = current;
        askedTitle = title;
        if (picked < 0)
            return std::nullopt;
        return picked;
    });
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    CColorButton *button = dlg.ColorButton(role);
    // Space on the focused button tests the keyboard way to the picker;
    // schemeReplacesPickedColours uses the mouse.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(askedWith, kCustom[static_cast<std::size_t>(role)]);
    QCOMPARE(askedTitle, QString::fromStdString(CColorTable::RoleName(role)));
    // The pick shows on the button at once, while the table keeps its colours until OK.
    QCOMPARE(button->Color(), picked < 0 ? kCustom[static_cast<std::size_t>(role)] : picked);
    QCOMPARE(table.GetColors(), kCustom);

    CloseDialog(dlg, ok ? Close::OkButton : Close::CancelButton);
    QCOMPARE(table.GetColors(), expected);
}

void TestColorsDlg::schemeReplacesPickedColours()
{
    CColorTable table; // "Green"
    CColorsDlg dlg(table);
    dlg.SetColorPicker(
        [](QWidget *, int, const QString &) { return std::optional<int>(0xABCDEF); });
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    const int green = static_cast<int>(ColorScheme::Green);
    // With Green current from here on, the second choice below does not change the index. A
    // currentIndexChanged signal would not come then; the dialog has to react to a signal sent for
    // every choice by the user, such as activated.
    ChooseFromList(dlg.SchemeCombo(), green);
    QCOMPARE(dlg.SchemeCombo()->currentIndex(), green);
    QTest::mouseClick(dlg.ColorButton(0), Qt::LeftButton);
    QCOMPARE(dlg.ColorButton(0)->Color(), 0xABCDEF);
    // Choosing the scheme shown already puts back its colour over the picked one.
    ChooseFromList(dlg.SchemeCombo(), green);
    QCOMPARE(dlg.ButtonColors(), CColorTable::SchemeColors(ColorScheme::Green));
}

void TestColorsDlg::keyboardOrder()
{
    CColorTable table;
    CColorsDlg dlg(table);
    dlg.show();
    // Keyboard focus exists only in the active window; without it focusWidget() would be null.
    QApplication::setActiveWindow(&dlg);
    QVERIFY(QTest::qWaitForWindowActive(&dlg));

    auto *box = dlg.findChild<QDialogButtonBox *>();
    // The full Tab chain has 13 stops: the scheme list, the ten colour buttons in role order, OK
    // and Cancel.
    QList<QWidget *> expected{dlg.SchemeCombo()};
    for (int role = 0; role < CColorTable::kRoleCount; ++role)
        expected << dlg.ColorButton(role);
    expected << box->button(QDialogButtonBox::Ok) << box->button(QDialogButtonBox::Cancel);

    // The list must have the focus when the dialog opens, before any key is pressed.
    QCOMPARE(QApplication::focusWidget(), expected.first());
    for (int i = 1; i < expected.size(); ++i) {
        // Tab goes to the widget that really has the focus, so a wrong order fails at the first
        // step that leaves the chain.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected[i]);
    }
}

void TestColorsDlg::swatchShowsTheColour_data()
{
    QTest::addColumn<int>("color"); // 0x00BBGGRR
    QTest::addColumn<QColor>("onScreen");

    QTest::newRow("pure red is the low byte") << 0x0000FF << QColor(255, 0, 0);
    QTest::newRow("pure blue is the high byte") << 0xFF0000 << QColor(0, 0, 255);
    // Three different bytes show a swap that pure colours could hide: 0xB49A90 is blue B4, green
    // 9A and red 90, the reverse of QColor's argument order.
    QTest::newRow("Blue scheme's Workspace") << 0xB49A90 << QColor(0x90, 0x9A, 0xB4);
    QTest::newRow("Green scheme's Border") << 0x033E00 << QColor(0x00, 0x3E, 0x03);
}

void TestColorsDlg::swatchShowsTheColour()
{
    QFETCH(int, color);
    QFETCH(QColor, onScreen);

    // Checks both directions, as a picked colour has to survive the way to QColor and back.
    QCOMPARE(ToQColor(color), onScreen);
    QCOMPARE(FromQColor(onScreen), color);

    CColorButton button;
    button.resize(button.sizeHint());
    button.SetColor(color);
    // grab() paints the button without showing it. The centre is taken from the image, since on a
    // scaled display it has more pixels than the button has units.
    const QImage image = button.grab().toImage();
    QCOMPARE(image.pixelColor(image.rect().center()).rgb(), onScreen.rgb());
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("CALDERA_SHOW_COLORS_DLG")) {
        CColorTable table;
        const QString scheme = qEnvironmentVariable("CALDERA_SHOW_COLORS_DLG");
        for (int i = 0; i < CColorTable::kSchemeCount; ++i) {
            // A value that names no scheme leaves the table with the colours it was built with.
            if (scheme == QString::fromStdString(CColorTable::SchemeName(i)))
                table.LoadScheme(static_cast<ColorScheme>(i));
        }
        CColorsDlg dlg(table);
        dlg.show();
        return app.exec();
    }
    TestColorsDlg test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CColorsDlg.moc"

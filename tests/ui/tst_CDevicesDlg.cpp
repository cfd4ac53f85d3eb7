// The "MIDI Setup" dialog over a device with in-process ports: what it shows for the stored
// settings, what OK stores and reopens, what it refuses, and that Cancel changes nothing.

#include "device/AppSettings.h"
#include "device/CMotifES.h"
#include "device/MemorySettingsStore.h"
#include "dialogs/CDevicesDlg.h"
#include "midi/CInProcessMidiService.h"
#include "midi/CMidiPort.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/QtResources.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Each name stands for a port pair, so it is offered both as an input and as an output.
constexpr const char *kSynth = "Synth";
constexpr const char *kKeys = "Keys";
constexpr const char *kPads = "Pads";

/// Closes the next message box that opens and keeps its text.
class CMessageCatcher
{
  public:
    // Create the catcher right before the call that may open a box. The timer cannot fire until
    // events are processed, which the box itself does while it waits inside accept(); by then it
    // is the active modal widget. The catcher must live until the timer has fired.
    CMessageCatcher()
    {
        QTimer::singleShot(0, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                text = box->text();
                // Ends the box's own event loop, so the accept() that opened it can return to the
                // test.
                box->done(QMessageBox::Ok);
            }
        });
    }
    // Stays without a value when no box was open, which differs from a box with empty text.
    std::optional<QString> text;
};

} // namespace

class TestCDevicesDlg : public QObject
{
    Q_OBJECT

  private slots:
    // Qt Test runs init() before and cleanup() after every test, and for each row of a test with
    // data.
    void init();
    void cleanup();

    void emptySettingsSelectNothing();
    void storedNamesAreSelected();
    void okStoresAndReopens_data();
    void okStoresAndReopens();
    void intervalIsChecked_data();
    void intervalIsChecked();
    void cancelChangesNothing();
    void controllerThatFailsLeavesTheOthersOpen_data();
    void controllerThatFailsLeavesTheOthersOpen();
    void portPluggedInLaterIsOffered();

  private:
    void MakeDevice();
    std::unique_ptr<CDevicesDlg> MakeDialog();
    /// What the Setup command does after OK.
    void Apply();
    void Choose(CDevicesDlg::List list, const QString &text);

    // The service lives as long as the test object, so its ports and open errors carry over from
    // one test to the next; init() resets what must not.
    CInProcessMidiService m_service;
    std::unique_ptr<CQtUiDispatcher> m_dispatcher;
    CMemorySettingsStore m_settings;
    std::unique_ptr<CQtResources> m_resources;
    std::unique_ptr<CMotifES> m_device;
    std::unique_ptr<CDevicesDlg> m_dialog;
    // MakeDialog() fills this from the device and hands it to the dialog; after OK it holds the
    // accepted interval, which Apply() passes on.
    int m_intervalMs = 0;
    // Collects the error boxes the device would show, so tests can count them and no window blocks
    // the run.
    std::vector<MidiErrorBox> m_errors;
};

void TestCDevicesDlg::init()
{
    // init() runs many times against the same service, so the three pairs are added on the first
    // run only.
    static bool added = false;
    if (!added) {
        for (const char *name : {kSynth, kKeys, kPads}) {
            m_service.AddPortPair(name, nullptr);
        }
        added = true;
    }
    // Lifts the refusal that controllerThatFailsLeavesTheOthersOpen puts on Keys.
    m_service.SetOpenError(MidiDirection::In, kKeys, "");
    // The settings and the dispatcher may be replaced here because cleanup() has already destroyed
    // the device built on them.
    m_settings = CMemorySettingsStore();
    m_errors.clear();
    m_dispatcher = std::make_unique<CQtUiDispatcher>();
    m_resources = std::make_unique<CQtResources>();
}

void TestCDevicesDlg::cleanup()
{
    // The dialog works on the device's ports and so has to go first.
    m_dialog.reset();
    m_device.reset();
}

void TestCDevicesDlg::MakeDevice()
{
    // The device takes its ports and interval from the settings, so a test writes those before it
    // calls this.
    m_device =
        std::make_unique<CMotifES>(m_service, *m_dispatcher, m_settings, *m_resources, "",
                                   [this](const MidiErrorBox &box) { m_errors.push_back(box); });
    m_device->Open();
}

std::unique_ptr<CDevicesDlg> TestCDevicesDlg::MakeDialog()
{
    m_intervalMs = m_device->GetInterval();
    // The name lists are those the device knows now; a port added later appears only after
    // RefreshPortNames(). The four ports are the device's own, which is how the choices reach it
    // without passing through the test.
    const MidiSetupPorts ports{m_device->GetInPortNames(),
                               m_device->GetOutPortNames(),
                               m_device->GetMidiIn(),
                               m_device->GetMidiOut(),
                               m_device->GetAux1In(),
                               m_device->GetAux2In(),
                               m_intervalMs};
    return std::make_unique<CDevicesDlg>(ports);
}

void TestCDevicesDlg::Apply()
{
    // Only the interval has to be carried over here; the chosen ports are already with the device,
    // which stores and reopens them in the next call.
    m_device->SetInterval(m_intervalMs);
    m_device->ApplyMidiSetup();
    QCoreApplication::processEvents(); // the error boxes come through the UI queue
}

void TestCDevicesDlg::Choose(CDevicesDlg::List list, const QString &text)
{
    QComboBox *combo = m_dialog->Combo(list);
    // A null text clears the selection. Any other text must be in the list, or the test fails and
    // names it.
    const int index = text.isNull() ? -1 : combo->findText(text);
    QVERIFY2(text.isNull() || index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
}

void TestCDevicesDlg::emptySettingsSelectNothing()
{
    MakeDevice();
    m_dialog = MakeDialog();
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("MIDI Setup"));
    // The instrument's own lists have no "(none)" entry, so with nothing stored they are left
    // without a selection, while the controller lists fall back to "(none)".
    QCOMPARE(m_dialog->Combo(CDevicesDlg::MidiIn)->currentIndex(), -1);
    QCOMPARE(m_dialog->Combo(CDevicesDlg::MidiOut)->currentIndex(), -1);
    for (const auto list : {CDevicesDlg::Controller1, CDevicesDlg::Controller2}) {
        QCOMPARE(m_dialog->Combo(list)->currentText(), QStringLiteral("(none)"));
        QCOMPARE(m_dialog->Combo(list)->count(), 4); // "(none)" and the three inputs
    }
    QCOMPARE(m_dialog->Combo(CDevicesDlg::MidiOut)->count(), 3);
    // 10 is the interval when none is stored; later tests compare with it to show that nothing
    // changed.
    QCOMPARE(m_dialog->IntervalEdit()->text(), QStringLiteral("10"));
}

void TestCDevicesDlg::storedNamesAreSelected()
{
    // Three different names, so a value shown in the wrong list is noticed. Controller 1 gets none
    // and must stay at "(none)" although controller 2 has a port.
    m_settings.WriteString("", CAppSettings::kMidiIn, kKeys);
    m_settings.WriteString("", CAppSettings::kMidiOut, kPads);
    m_settings.WriteString("", CAppSettings::kAux2In, kSynth);
    m_settings.WriteInt("", CAppSettings::kDelay, 25);
    MakeDevice();
    m_dialog = MakeDialog();
    QCOMPARE(m_dialog->Combo(CDevicesDlg::MidiIn)->currentText(), QString(kKeys));
    QCOMPARE(m_dialog->Combo(CDevicesDlg::MidiOut)->currentText(), QString(kPads));
    QCOMPARE(m_dialog->Combo(CDevicesDlg::Controller1)->currentText(), QStringLiteral("(none)"));
    QCOMPARE(m_dialog->Combo(CDevicesDlg::Controller2)->currentText(), QString(kSynth));
    QCOMPARE(m_dialog->IntervalEdit()->text(), QStringLiteral("25"));
}

void TestCDevicesDlg::okStoresAndReopens_data()
{
    // Stored before, the choice in the dialog (null = leave the list without selection), and the
    // stored name and open state of the port afterwards.
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("open");

    QTest::newRow("input chosen") << int(CDevicesDlg::MidiIn) << QString() << QString(kSynth)
                                  << QString(kSynth) << true;
    QTest::newRow("output moved") << int(CDevicesDlg::MidiOut) << QString(kSynth) << QString(kPads)
                                  << QString(kPads) << true;
    // The list cannot show a port that is not there, so nothing is selected. OK must then keep the
    // stored name and not erase it, so the port is found again once it is back.
    QTest::newRow("unselected input keeps a missing port's name")
        << int(CDevicesDlg::MidiIn) << QStringLiteral("Unplugged") << QString()
        << QStringLiteral("Unplugged") << false;
    QTest::newRow("unselected output keeps a missing port's name")
        << int(CDevicesDlg::MidiOut) << QStringLiteral("Unplugged") << QString()
        << QStringLiteral("Unplugged") << false;
    // "(none)" is written as a normal value; the entry is neither removed nor left at Keys.
    QTest::newRow("controller to (none) stored as text")
        << int(CDevicesDlg::Controller1) << QString(kKeys) << QStringLiteral("(none)")
        << QStringLiteral("(none)") << false;
    QTest::newRow("controller chosen")
        << int(CDevicesDlg::Controller2) << QString() << QString(kPads) << QString(kPads) << true;
}

void TestCDevicesDlg::okStoresAndReopens()
{
    QFETCH(int, list);
    QFETCH(QString, before);
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    QFETCH(bool, open);

    // Indexed by CDevicesDlg::List, as is the ports array below: input, output, controller 1,
    // controller 2. A new order in the enum needs the same order in both.
    const char *valueNames[] = {CAppSettings::kMidiIn, CAppSettings::kMidiOut,
                                CAppSettings::kAux1In, CAppSettings::kAux2In};
    // The instrument's ports on Synth unless the row is about them.
    m_settings.WriteString("", CAppSettings::kMidiIn, kSynth);
    m_settings.WriteString("", CAppSettings::kMidiOut, kSynth);
    // Overwrites the Synth default for the instrument's ports; for a controller it is the only
    // value stored.
    if (!before.isNull()) {
        m_settings.WriteString("", valueNames[list], before.toStdString());
    }
    MakeDevice();
    m_dialog = MakeDialog();
    Choose(static_cast<CDevicesDlg::List>(list), chosen);
    m_dialog->accept();
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    Apply();

    // The fallback "absent" occurs in no row, so a value that was never written cannot pass for a
    // stored one.
    QCOMPARE(QString::fromStdString(m_settings.GetString("", valueNames[list], "absent")), stored);
    CMidiPort *ports[] = {&m_device->GetMidiIn(), &m_device->GetMidiOut(), &m_device->GetAux1In(),
                          &m_device->GetAux2In()};
    QCOMPARE(ports[list]->IsOpen(), open);
    // This covers the "Unplugged" rows too: a stored port that is missing stays closed without an
    // error box.
    QVERIFY(m_errors.empty());
}

void TestCDevicesDlg::intervalIsChecked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // "" = accepted
    const QString range = QStringLiteral("Please enter an integer between 0 and 250.");
    // 300 and -1 are numbers outside the range, "ten" and the empty text are no numbers and get
    // the other message, and 0 and 250 are the limits, which are still accepted.
    QTest::newRow("300") << QStringLiteral("300") << range;
    QTest::newRow("-1") << QStringLiteral("-1") << range;
    QTest::newRow("text") << QStringLiteral("ten") << QStringLiteral("Please enter an integer.");
    QTest::newRow("empty") << QString("") << QStringLiteral("Please enter an integer.");
    QTest::newRow("0") << QStringLiteral("0") << QString("");
    QTest::newRow("250") << QStringLiteral("250") << QString("");
}

void TestCDevicesDlg::intervalIsChecked()
{
    QFETCH(QString, text);
    QFETCH(QString, message);

    MakeDevice();
    m_dialog = MakeDialog();
    m_dialog->IntervalEdit()->setText(text);
    CMessageCatcher catcher;
    m_dialog->accept();
    if (message.isEmpty()) {
        QVERIFY(!catcher.text);
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        // Besides storing the interval, this processes events, so the catcher's timer fires while
        // the catcher still exists.
        Apply();
        QCOMPARE(m_device->GetInterval(), text.toInt());
        QCOMPARE(m_settings.GetInt("", CAppSettings::kDelay, -1), text.toInt());
    } else {
        QVERIFY(catcher.text.has_value());
        QCOMPARE(*catcher.text, message);
        // A refused accept() leaves the dialog open with its initial result, which equals
        // Rejected, and the interval keeps its old value.
        QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
        QCOMPARE(m_intervalMs, 10);
    }
}

void TestCDevicesDlg::cancelChangesNothing()
{
    m_settings.WriteString("", CAppSettings::kMidiIn, kSynth);
    m_settings.WriteString("", CAppSettings::kMidiOut, kSynth);
    MakeDevice();
    m_dialog = MakeDialog();
    // Changes an instrument port, a controller and the interval, so each kind of setting is shown
    // to wait for OK. Apply() is left out because the Setup command calls it after OK only.
    Choose(CDevicesDlg::MidiIn, kPads);
    Choose(CDevicesDlg::Controller1, kKeys);
    m_dialog->IntervalEdit()->setText(QStringLiteral("40"));
    m_dialog->reject();
    QCOMPARE(m_device->GetMidiIn().GetName(), std::string(kSynth));
    QCOMPARE(m_device->GetAux1In().GetName(), std::string("(none)"));
    QCOMPARE(m_intervalMs, 10);
    // Opened by MakeDevice() and still open: neither choosing another port nor Cancel closes it.
    QVERIFY(m_device->GetMidiIn().IsOpen());
}

void TestCDevicesDlg::controllerThatFailsLeavesTheOthersOpen_data()
{
    QTest::addColumn<QString>("controller");
    // Two causes with the same outcome: Keys is refused by the error set below, Synth because the
    // instrument's input already has it open.
    QTest::newRow("port the service refuses") << QString(kKeys);
    // The service decides whether one input opens twice; this one does not.
    QTest::newRow("the instrument's own input") << QString(kSynth);
}

void TestCDevicesDlg::controllerThatFailsLeavesTheOthersOpen()
{
    QFETCH(QString, controller);
    m_settings.WriteString("", CAppSettings::kMidiIn, kSynth);
    m_settings.WriteString("", CAppSettings::kMidiOut, kSynth);
    MakeDevice();
    m_service.SetOpenError(MidiDirection::In, kKeys, "port is busy");
    m_dialog = MakeDialog();
    Choose(CDevicesDlg::Controller1, controller);
    // Pads comes after the failing controller and must open all the same.
    Choose(CDevicesDlg::Controller2, kPads);
    m_dialog->accept();
    Apply();

    QCOMPARE(m_errors.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(m_errors[0].caption), QStringLiteral("Midi In Error"));
    QVERIFY(!m_device->GetAux1In().IsOpen());
    QVERIFY(m_device->GetAux2In().IsOpen());
    QVERIFY(m_device->GetMidiIn().IsOpen());
    QVERIFY(m_device->GetMidiOut().IsOpen());
    // The choice is stored even though its port did not open.
    QCOMPARE(m_settings.GetString("", CAppSettings::kAux1In, ""), controller.toStdString());
}

void TestCDevicesDlg::portPluggedInLaterIsOffered()
{
    m_settings.WriteString("", CAppSettings::kMidiIn, "USB Interface");
    m_settings.WriteString("", CAppSettings::kMidiOut, kSynth);
    MakeDevice();
    QVERIFY(!m_device->GetMidiIn().IsOpen());
    // The new pair stays in the shared service, and emptySettingsSelectNothing counts three ports,
    // so this test has to run after that one. Slots run in the order they are declared.
    QVERIFY(m_service.AddPortPair("USB Interface", nullptr));

    m_device->RefreshPortNames(); // as the Setup command does before the dialog
    m_dialog = MakeDialog();
    // Nothing was chosen here: the stored name is selected by itself as soon as the refreshed list
    // contains it.
    QCOMPARE(m_dialog->Combo(CDevicesDlg::MidiIn)->currentText(), QStringLiteral("USB Interface"));
    QVERIFY(m_dialog->Combo(CDevicesDlg::MidiOut)->findText(QStringLiteral("USB Interface")) >= 0);
    // OK with unchanged choices must still open a port that was missing at the start.
    m_dialog->accept();
    Apply();
    QVERIFY(m_device->GetMidiIn().IsOpen());
}

QTEST_MAIN(TestCDevicesDlg)
#include "tst_CDevicesDlg.moc"

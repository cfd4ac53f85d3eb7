// Every byte the editor's panels send, pinned as a golden file: the panels of the performance
// editor built from the program's own template on the real Motif ES device, connected to the
// virtual instrument through a port that records what goes out. Per panel, the request of all
// its controls; then, per control, a few key gestures made on its widget, each followed by what
// it sent. Rewrite tests/data/wire-bytes.golden.txt with CALDERA_UPDATE_GOLDEN=1 only when a
// change of the traffic is intended.

#include "../core/GoldenFile.h"
#include "WireRecorder.h"
#include "binding/EditorPanels.h"
#include "binding/ItemInfo.h"
#include "binding/PerformanceDump.h"
#include "device/CMotifES.h"
#include "device/MemorySettingsStore.h"
#include "midi/CInProcessMidiService.h"
#include "midi/HexText.h"
#include "midi/IVirtualEndpoint.h"
#include "panels/CPanel.h"
#include "panels/IMidiWnd.h"
#include "panels/IPatchBanks.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/QtResources.h"
#include "sim/CSimHost.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QtTest>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr const char *kPortName = "Caldera Wire Recorder";
// How long a gesture may take to send before it counts as sending nothing: far beyond the
// deferred sends of the controls (10 ms for edits, 200 ms for patch selectors).
constexpr int kGraceMs = 1000;
constexpr int kPatchGraceMs = 1500;

/// One gesture on a control's widget.
struct Gesture
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

/// The gestures that make a control of each kind send: a step up and back for values, both ends
/// of a range, a check box toggled twice, a button pressed. Text fields are typed into (below).
std::vector<Gesture> GesturesFor(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Edit:
    case ControlKind::Patch:
        return {{"Up", Qt::Key_Up}, {"Down", Qt::Key_Down}};
    case ControlKind::Range:
        return {{"Down", Qt::Key_Down},
                {"Up", Qt::Key_Up},
                {"Ctrl+Up", Qt::Key_Up, Qt::ControlModifier},
                {"Ctrl+Down", Qt::Key_Down, Qt::ControlModifier}};
    case ControlKind::Check:
        return {{"Space", Qt::Key_Space}, {"Space", Qt::Key_Space}};
    case ControlKind::Button:
        return {{"Space", Qt::Key_Space}};
    default:
        return {};
    }
}

std::string PanelName(const EditorPanel &panel, int part)
{
    std::string name = panel.section;
    if (part >= 0) {
        name += "[" + std::to_string(part + 1) + "]";
    }
    return name;
}

} // namespace

class TestWireBytes : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void requestsAndEditsSendTheRecordedBytes();

  private:
    /// Waits until the gesture has sent (or graceMs passed without a message), then drains.
    /// Call it after Note, so that nothing recorded is older than the gesture.
    void Settle(int graceMs);
    /// Waits until the send queue is idle and the replies and page requests have been handled.
    void Drain();
    /// Appends what went out since the last call, each message prefixed.
    void Note(const std::string &prefix);
    /// Deletes the page dialogs a button opened.
    void ClosePages();

    // Destroyed in reverse: device (closes its connections), service, recorder, instrument.
    std::unique_ptr<CSimHost> m_instrument;
    CRecordingEndpoint m_recorder;
    std::unique_ptr<CInProcessMidiService> m_service;
    std::unique_ptr<CQtUiDispatcher> m_dispatcher;
    CMemorySettingsStore m_settings;
    std::unique_ptr<CQtResources> m_resources;
    std::unique_ptr<CMotifES> m_device;
    std::unique_ptr<QWidget> m_host;
    std::vector<std::unique_ptr<CPanel>> m_panels;
    std::string m_text;
};

void TestWireBytes::init()
{
    Q_INIT_RESOURCE(caldera);
    m_instrument = std::make_unique<CSimHost>(
        SimOptions{}, SimDelivery::Synchronous,
        [this](std::span<const std::uint8_t> reply) { return m_service->Emit(kPortName, reply); });
    m_recorder.SetNext(m_instrument.get());
    m_service = std::make_unique<CInProcessMidiService>();
    QVERIFY(m_service->AddPortPair(kPortName, &m_recorder));
    m_dispatcher = std::make_unique<CQtUiDispatcher>();
    m_settings.WriteString("", "MidiIn", kPortName);
    m_settings.WriteString("", "MidiOut", kPortName);
    m_settings.WriteInt("", "Delay", 1);
    m_resources = std::make_unique<CQtResources>();
    // No real pauses: the order of the messages is all that counts here.
    m_device = std::make_unique<CMotifES>(*m_service, *m_dispatcher, m_settings, *m_resources, "",
                                          MidiErrorCallback{}, [](std::chrono::milliseconds) {});
    QVERIFY(m_device->AddTemplateResource(181));
    m_host = std::make_unique<QWidget>();
    m_host->resize(1600, 1000);
}

void TestWireBytes::cleanup()
{
    ClosePages();
    if (m_device) {
        m_device->ClosePorts();
    }
    m_panels.clear();
    m_host.reset();
    m_device.reset();
    m_dispatcher.reset();
    m_service.reset();
    m_instrument.reset();
}

void TestWireBytes::Drain()
{
    for (;;) {
        QVERIFY(m_device->GetSendQueue().WaitIdle(std::chrono::seconds(10)));
        const std::size_t sent = m_recorder.Count();
        // Replies and done callbacks are posted to this thread; page dialogs request 10 ms after
        // they open.
        QTest::qWait(50);
        if (m_device->GetSendQueue().IsIdle() && m_recorder.Count() == sent) {
            return;
        }
    }
}

void TestWireBytes::Settle(int graceMs)
{
    // Some controls send at once, others after their delay.
    const QDeadlineTimer deadline(graceMs);
    while (m_recorder.Count() == 0 && !deadline.hasExpired()) {
        QTest::qWait(5);
    }
    Drain();
}

void TestWireBytes::Note(const std::string &prefix)
{
    const std::vector<std::string> messages = m_recorder.Take();
    if (messages.empty()) {
        m_text += prefix + ": (nothing)\n";
    }
    for (const std::string &message : messages) {
        m_text += prefix + ": " + message + "\n";
    }
}

void TestWireBytes::ClosePages()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(window) != nullptr) {
            delete window;
        }
    }
}

void TestWireBytes::requestsAndEditsSendTheRecordedBytes()
{
    PanelServices services;
    services.device = m_device.get();
    services.sink = m_device.get();
    services.document = &m_device->GetTemplates();
    services.valueLists = &m_device->GetValueLists();
    services.sendHex = [this](const std::string &text) { m_device->SendHex(text); };

    struct Built
    {
        std::string name;
        CPanel *panel;
    };
    std::vector<Built> built;
    int y = 0;
    for (const EditorPanel &panel : kEditorPanels) {
        if (panel.place == PanelPlace::PartsTitle) {
            continue; // a caption over the strips, nothing to request or edit
        }
        for (int part = panel.partCount == 0 ? -1 : 0; part < panel.partCount; ++part) {
            auto made = std::make_unique<CPanel>(services);
            made->Init(m_host.get(), 0, y, CPanel::kDefaultRows, CPanel::kDefaultColumnWidth);
            made->SetGridMode(panel.partCount == 0);
            made->BuildByName(panel.section, part, "");
            QVERIFY2(made->ControlCount() > 0, panel.section);
            y += made->TotalHeight();
            built.push_back({PanelName(panel, part), made.get()});
            m_panels.push_back(std::move(made));
        }
    }
    // The performance selector offers the performance banks, as in the editor's window.
    if (IMidiWnd *number = m_panels.front()->FindControl("Number", -1)) {
        if (auto *banks = dynamic_cast<IPatchBanks *>(number)) {
            banks->SetBanks(&m_device->GetPerformanceBanks());
        }
    }
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));

    QVERIFY(m_device->Open());
    QTRY_COMPARE_WITH_TIMEOUT(m_device->GetConnectionState(), 3, 5000);
    Drain();
    m_recorder.Take(); // the identity requests

    for (const Built &panel : built) {
        panel.panel->RequestAll(0, 0);
        Drain();
        Note(panel.name + " request");
    }

    for (const Built &panel : built) {
        for (int i = 0; i < panel.panel->ControlCount(); ++i) {
            IMidiWnd *control = panel.panel->Control(i);
            if (control == nullptr || control->GetWindow() == nullptr) {
                continue;
            }
            QWidget *widget = control->GetWindow();
            const ControlKind kind = control->GetKind();
            const std::string name = panel.name + "/" + control->GetInfo().title;
            if (!widget->isEnabled()) {
                continue;
            }
            if (kind == ControlKind::String) {
                widget->setFocus();
                QTest::keyClick(widget, 'A');
                auto *editor = widget->findChild<QLineEdit *>();
                QVERIFY2(editor != nullptr, name.c_str());
                QTest::keyClick(editor, Qt::Key_Return);
                Settle(kGraceMs);
                Note(name + " [type A, Return]");
                continue;
            }
            const int grace = kind == ControlKind::Patch ? kPatchGraceMs : kGraceMs;
            for (const Gesture &gesture : GesturesFor(kind)) {
                widget->setFocus();
                QTest::keyClick(widget, gesture.key, gesture.modifiers);
                Settle(grace);
                ClosePages();
                Note(name + " [" + gesture.name + "]");
            }
        }
    }

    const std::string report = golden::Compare("wire-bytes.golden.txt", m_text);
    if (!report.empty()) {
        qInfo().noquote() << QString::fromStdString(report); // whole: a failure text is cut short
        QFAIL("the wire bytes differ from the golden file");
    }
}

QTEST_MAIN(TestWireBytes)
#include "tst_WireBytes.moc"

// A part strip built from the program's own template on the real Motif ES device, connected to
// the virtual instrument: the performance arrives in the controls, and an edit made with the
// keyboard reaches the instrument and is read back.

#include "device/CMotifES.h"
#include "device/MemorySettingsStore.h"
#include "panels/CMidiEdit.h"
#include "panels/CPanel.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/QtResources.h"
#include "sim/CVirtualMotifESService.h"

#include <QtTest>

#include <chrono>
#include <memory>

namespace {

constexpr int kPartVolume = 0x31010D; // part 2 (index 1) Volume
constexpr int kEditKind = 5;

} // namespace

class TestPanelOnDevice : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void performanceArrivesAndKeyboardEditIsReadBack();

  private:
    int ModelVolume();

    std::unique_ptr<CVirtualMotifESService> m_sim; // outlives the device's connections
    std::unique_ptr<CQtUiDispatcher> m_dispatcher;
    CMemorySettingsStore m_settings;
    std::unique_ptr<CQtResources> m_resources;
    std::unique_ptr<CMotifES> m_device;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<CPanel> m_panel;
};

void TestPanelOnDevice::init()
{
    Q_INIT_RESOURCE(caldera);
    m_sim = std::make_unique<CVirtualMotifESService>(SimOptions{}, SimDelivery::Synchronous);
    m_dispatcher = std::make_unique<CQtUiDispatcher>();
    m_settings.WriteString("", "MidiIn", kVirtualMotifESPortName);
    m_settings.WriteString("", "MidiOut", kVirtualMotifESPortName);
    m_settings.WriteInt("", "Delay", 1);
    m_resources = std::make_unique<CQtResources>();
    m_device =
        std::make_unique<CMotifES>(m_sim->Service(), *m_dispatcher, m_settings, *m_resources, "");
    QVERIFY(m_device->AddTemplateResource(181));

    PanelServices services;
    services.device = m_device.get();
    services.sink = m_device.get();
    services.document = &m_device->GetTemplates();
    services.valueLists = &m_device->GetValueLists();
    m_host = std::make_unique<QWidget>();
    m_host->resize(900, 500);
    m_panel = std::make_unique<CPanel>(services);
    m_panel->Init(m_host.get(), 0, 0, 24, 100);
    m_panel->BuildByName("Perf:Part", 1, "");
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
}

void TestPanelOnDevice::cleanup()
{
    if (m_device) {
        m_device->ClosePorts();
    }
    m_panel.reset();
    m_host.reset();
    m_device.reset();
    m_dispatcher.reset();
    m_sim.reset();
}

int TestPanelOnDevice::ModelVolume()
{
    int volume = -1;
    m_sim->Host().Access([&](CVirtualMotifES &model) {
        if (const auto bytes = model.ReadParameter(kPartVolume, 1); bytes && !bytes->empty()) {
            volume = (*bytes)[0];
        }
    });
    return volume;
}

void TestPanelOnDevice::performanceArrivesAndKeyboardEditIsReadBack()
{
    auto *volume = dynamic_cast<CMidiEdit *>(m_panel->FindControl("Volume", kEditKind));
    QVERIFY(volume != nullptr);
    QVERIFY(volume->Binding() != nullptr);

    QVERIFY(m_device->Open());
    QTRY_COMPARE_WITH_TIMEOUT(m_device->GetConnectionState(), 3, 5000);
    QCOMPARE(m_device->GetModelName(), std::string("Motif ES7"));

    // The whole edit buffer: every control picks its own value out of the bulk blocks.
    QVERIFY(m_device->SendHex(m_device->BuildBulkRequest(CMotifES::kPerformanceEditBuffer)) > 0);
    const int modelVolume = ModelVolume();
    QVERIFY(modelVolume >= 0 && modelVolume < 127);
    QTRY_COMPARE_WITH_TIMEOUT(volume->Binding()->Value(), modelVolume, 5000);

    // Up arrow: one step, sent 10 ms later, stored by the instrument and read back.
    volume->setFocus();
    QTest::keyClick(volume, Qt::Key_Up);
    QTRY_COMPARE_WITH_TIMEOUT(ModelVolume(), modelVolume + 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(volume->Binding()->Value(), modelVolume + 1, 5000);
    QVERIFY(m_device->IsModified());
}

QTEST_MAIN(TestPanelOnDevice)
#include "tst_PanelOnDevice.moc"

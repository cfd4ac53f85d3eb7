#pragma once

// The editor window over the in-process virtual instrument, made fresh for each test function of
// the window tests: the test class derives from it, calls InitWindowFixture in init() and
// ResetWindowFixture in cleanup(), and finds the usual members under their usual names.

#include "app/CCalderaDlg.h"
#include "device/CMotifES.h"
#include "device/MemorySettingsStore.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/QtResources.h"
#include "sim/CVirtualMotifESService.h"

#include <QtTest>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CEditorWindowFixture
{
  protected:
    /// A new virtual instrument, settings that remember port (both directions; "" remembers
    /// none) with an interval of 1 ms, and the built-in resources.
    void InitWindowFixture(const std::string &port = kVirtualMotifESPortName)
    {
        Q_INIT_RESOURCE(caldera);
        m_sim = std::make_unique<CVirtualMotifESService>(SimOptions{}, SimDelivery::Synchronous);
        m_dispatcher = std::make_unique<CQtUiDispatcher>();
        m_settings = std::make_unique<CMemorySettingsStore>();
        if (!port.empty()) {
            m_settings->WriteString("", "MidiIn", port);
            m_settings->WriteString("", "MidiOut", port);
        }
        m_settings->WriteInt("", "Delay", 1);
        m_resources = std::make_unique<CQtResources>();
    }

    /// The window goes first, the instrument last.
    void ResetWindowFixture()
    {
        m_window.reset();
        m_resources.reset();
        m_settings.reset();
        m_dispatcher.reset();
        m_sim.reset();
    }

    /// Builds, starts and shows the window without its splash (dataFolder: its device folder).
    void ShowWindow(CCalderaDlg::Options options = {}, const std::string &dataFolder = "")
    {
        options.showSplash = false;
        m_window = std::make_unique<CCalderaDlg>(m_sim->Service(), *m_dispatcher, *m_settings,
                                                 *m_resources, dataFolder, options);
        m_window->Start();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->activateWindow();
    }

    /// Waits until the editor has sent everything and the instrument's answers are in.
    void Settle()
    {
        for (int quiet = 0; quiet < 3;) {
            QVERIFY(m_window->Device().GetSendQueue().WaitIdle(std::chrono::seconds(10)));
            QTest::qWait(30);
            quiet = m_window->Device().GetSendQueue().IsIdle() ? quiet + 1 : 0;
        }
    }

    /// Connected, and the performance the window asks for on connecting has arrived (the
    /// watchdog stopped at its common block). The virtual instrument answers both identity
    /// requests, so the editor receives the performance twice; this waits until the device has
    /// had nothing to send for a while.
    void WaitUntilSettled()
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_window->Device().GetConnectionState(), 3, 10000);
        const auto settled = [this] {
            return m_window->Device().GetSendQueue().IsIdle() && !m_window->IsWatchdogArmed();
        };
        for (int quiet = 0; quiet < 3;) {
            QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
            QTest::qWait(200);
            quiet = settled() ? quiet + 1 : 0;
        }
    }

    /// One byte of the instrument's memory at a parameter address; nothing outside every block.
    std::optional<int> ModelByte(int address)
    {
        std::optional<int> value;
        m_sim->Host().Access([&](CVirtualMotifES &model) {
            if (const auto bytes = model.ReadParameter(static_cast<std::uint32_t>(address), 1);
                bytes && !bytes->empty()) {
                value = (*bytes)[0];
            }
        });
        return value;
    }

    std::unique_ptr<CVirtualMotifESService> m_sim; // outlives the device's connections
    std::unique_ptr<CQtUiDispatcher> m_dispatcher;
    std::unique_ptr<CMemorySettingsStore> m_settings;
    std::unique_ptr<CQtResources> m_resources;
    std::unique_ptr<CCalderaDlg> m_window;
};

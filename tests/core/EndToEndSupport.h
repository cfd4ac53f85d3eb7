#pragma once

#include "DeviceTestSupport.h"
#include "device/CMotifES.h"
#include "device/ICancel.h"
#include "device/IProgressWindow.h"
#include "device/ITimerService.h"
#include "device/MemorySettingsStore.h"
#include "device/PerformanceCapture.h"
#include "midi/MidiBufferVector.h"
#include "sim/CVirtualMotifESService.h"
#include "templates/MemoryResources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// One-shot timers the test fires by hand.
class CHandTimers final : public ITimerService
{
  public:
    void StartTimer(ITimerTarget &target, int timerId, int delayMs) override
    {
        m_running[{&target, timerId}] = delayMs;
    }
    void StopTimer(ITimerTarget &target, int timerId) override
    {
        m_running.erase({&target, timerId});
    }
    bool Running(ITimerTarget &target, int timerId) const
    {
        return m_running.count({&target, timerId}) > 0;
    }
    /// Fires the timer when it runs; false when it does not.
    bool Fire(ITimerTarget &target, int timerId)
    {
        if (m_running.erase({&target, timerId}) == 0) {
            return false;
        }
        target.OnTimer(timerId);
        return true;
    }
    bool AnyRunning() const { return !m_running.empty(); }

  private:
    std::map<std::pair<ITimerTarget *, int>, int> m_running;
};

/// A progress window that remembers its last text and whether it shows.
class CQuietProgress final : public IProgressWindow
{
  public:
    void SetRange(int steps) override { range = steps; }
    void Step() override { ++position; }
    void Show(const std::string &title, const std::string &line, ICancel &cancel) override
    {
        static_cast<void>(title);
        static_cast<void>(cancel);
        text = line;
        visible = true;
    }
    void SetText(const std::string &line) override { text = line; }
    void EnableCancel(bool enable) override { static_cast<void>(enable); }
    bool IsVisible() const override { return visible; }
    void Hide() override { visible = false; }

    int range = 0;
    int position = 0;
    std::string text;
    bool visible = false;
};

/// The real Motif ES device talking to the virtual instrument over the in-process service named
/// kVirtualMotifESPortName, with synchronous replies, a UI thread the test pumps and a send queue
/// that does not sleep its pauses.
class EndToEndFixture : public testing::Test
{
  protected:
    /// Builds the instrument with options and the device on its ports (not yet opened).
    void Start(const SimOptions &options = {}, const std::string &folder = "")
    {
        sim = std::make_unique<CVirtualMotifESService>(options, SimDelivery::Synchronous);
        settings.WriteString("", "MidiIn", kVirtualMotifESPortName);
        settings.WriteString("", "MidiOut", kVirtualMotifESPortName);
        AddMotifResources(resources);
        device = std::make_unique<CMotifES>(sim->Service(), dispatcher, settings, resources, folder,
                                            errors.Callback(), [](std::chrono::milliseconds) {});
        device->SetAppWnd(&window);
    }

    /// Start, open the ports and let the identity exchange finish.
    void Connect(const SimOptions &options = {}, const std::string &folder = "")
    {
        Start(options, folder);
        ASSERT_TRUE(device->Open());
        Pump();
    }

    void TearDown() override
    {
        if (device != nullptr) {
            device->ClosePorts();
        }
    }

    /// Plays the UI thread until the queue is idle and no task is pending.
    void Pump()
    {
        for (int round = 0; round < 1000; ++round) {
            ASSERT_TRUE(device->GetSendQueue().WaitIdle(std::chrono::seconds(5)));
            if (dispatcher.RunAll() == 0 && device->GetSendQueue().IsIdle()) {
                return;
            }
        }
        FAIL() << "the device never settled";
    }

    /// Requests the bulk dump of memory location with the whole-performance capture list (or,
    /// for another location, its header, blocks and footer) and returns what was captured.
    void RequestWholePerformance()
    {
        SetWholePerformanceCaptureList(device->GetCaptureVector());
        ASSERT_TRUE(device->SendHex(device->BuildBulkRequest(CMotifES::kPerformanceEditBuffer)));
        Pump();
    }

    /// Data of a block of the model's memory at location.
    std::vector<std::uint8_t> ModelBlock(std::uint32_t location, std::uint32_t address)
    {
        std::optional<SimBytes> data;
        sim->Host().Access(
            [&](CVirtualMotifES &model) { data = model.ReadBlock(location, address); });
        return data ? std::vector<std::uint8_t>(data->begin(), data->end())
                    : std::vector<std::uint8_t>{};
    }

    /// The reasons of the messages the model did not handle, oldest first.
    std::vector<std::string> ModelUnhandled()
    {
        std::vector<std::string> reasons;
        sim->Host().Access([&](CVirtualMotifES &model) {
            for (const SimUnhandled &entry : model.GetUnhandled()) {
                reasons.push_back(entry.reason + ": " + HexText(entry.bytes));
            }
        });
        return reasons;
    }

    std::unique_ptr<CVirtualMotifESService> sim; // outlives the device's connections
    CFakeUiDispatcher dispatcher;
    CMemorySettingsStore settings;
    CMemoryResources resources;
    CErrorBoxes errors;
    CReceiverLog received;
    CFakeAppWnd window{received};
    std::unique_ptr<CMotifES> device;
};

inline std::vector<std::uint8_t> DataOf(const CMidiBuffer &buffer)
{
    return {buffer.Data().begin(), buffer.Data().end()};
}

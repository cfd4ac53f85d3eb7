// The editor's receive path fed arbitrary bytes from the instrument's port: the identity check,
// the capture of a performance for a waiting command, the check of the captured dump and the
// panels' reading of it. Nothing may crash, every message handed on must be one framed message,
// and a waiting command always ends (by its answer or by its time limit).
#include "FuzzEditorData.h"
#include "binding/PerformanceDump.h"
#include "device/CMotifES.h"
#include "device/CMotifES_Buffer.h"
#include "device/CPerformanceCommands.h"
#include "device/ICancel.h"
#include "device/IMidiAppWnd.h"
#include "device/IProgressWindow.h"
#include "device/ITimerService.h"
#include "device/MemorySettingsStore.h"
#include "device/PerformanceCapture.h"
#include "midi/CBuffer.h"
#include "midi/CInProcessMidiService.h"
#include "midi/CMidiBuffer.h"
#include "midi/IUiDispatcher.h"
#include "midi/IVirtualEndpoint.h"
#include "midi/MidiBufferVector.h"
#include "templates/MemoryResources.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr const char *kPort = "Motif ES";

class CQueueDispatcher final : public IUiDispatcher
{
  public:
    void Post(std::function<void()> task) override { m_tasks.push_back(std::move(task)); }
    void RunAll()
    {
        // Tasks may post tasks; the bound keeps a task that posts itself from looping for ever.
        for (int i = 0; i < 100000 && !m_tasks.empty(); ++i) {
            auto task = std::move(m_tasks.front());
            m_tasks.pop_front();
            task();
        }
    }

  private:
    std::deque<std::function<void()>> m_tasks;
};

class CSink final : public IVirtualEndpoint
{
  public:
    void OnMessageFromProgram(std::span<const std::uint8_t>) override {}
};

class CTimers final : public ITimerService
{
  public:
    void StartTimer(ITimerTarget &target, int id, int) override { m_running[{&target, id}] = 1; }
    void StopTimer(ITimerTarget &target, int id) override { m_running.erase({&target, id}); }
    /// Fires every running timer once.
    void FireAll()
    {
        auto running = m_running;
        m_running.clear();
        for (const auto &[key, value] : running) {
            key.first->OnTimer(key.second);
        }
    }

  private:
    std::map<std::pair<ITimerTarget *, int>, int> m_running;
};

class CProgress final : public IProgressWindow
{
  public:
    void SetRange(int) override {}
    void Step() override {}
    void Show(const std::string &, const std::string &, ICancel &) override { visible = true; }
    void SetText(const std::string &) override {}
    void EnableCancel(bool) override {}
    bool IsVisible() const override { return visible; }
    void Hide() override { visible = false; }
    bool visible = false;
};

class CHost final : public IPerformanceCommandsHost
{
  public:
    IProgressWindow &GetProgressWindow() override { return progress; }
    void OnCommandFinished(PendingOperation, CommandOutcome, const std::string &) override
    {
        ++finished;
    }
    void OnClipFilled(ClipBlock) override {}
    void StopWatchdog() override {}
    CProgress progress;
    int finished = 0;
};

class CWindow final : public IMidiAppWnd
{
  public:
    void OnReceive(const CMidiBuffer &buffer) override
    {
        // The framing rule: a SysEx runs from F0 to F7 with data bytes between; anything else
        // starts with a status byte.
        const std::size_t size = buffer.Size();
        if (size == 0 || buffer.GetByte(0) < 0x80) {
            __builtin_trap();
        }
        if (buffer.GetByte(0) == 0xF0) {
            if (size < 2 || buffer.GetByte(size - 1) != 0xF7) {
                __builtin_trap();
            }
            for (std::size_t i = 1; i + 1 < size; ++i) {
                if (buffer.GetByte(i) >= 0x80) {
                    __builtin_trap();
                }
            }
        }
        for (std::size_t i = 0; i < size; ++i) {
            received.push_back(buffer.GetByte(i));
        }
        if (commands != nullptr) {
            commands->OnReceive(buffer);
        }
    }
    void SetStatusText(const std::string &, int) override {}

    CPerformanceCommands *commands = nullptr;
    std::vector<std::uint8_t> received;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    static const CMemoryResources resources = FuzzDeviceResources(false);

    CQueueDispatcher dispatcher;
    CSink sink;
    CInProcessMidiService service;
    service.AddPortPair(kPort, &sink);
    CMemorySettingsStore settings;
    settings.WriteString("", "MidiIn", kPort);
    settings.WriteString("", "MidiOut", kPort);
    CTimers timers;
    CHost host;
    CWindow window;
    {
        CMotifES device(service, dispatcher, settings, resources, "", {},
                        [](std::chrono::milliseconds) {});
        device.SetAppWnd(&window);
        CPerformanceCommands commands(device, timers, host);
        window.commands = &commands;
        if (!device.Open()) {
            __builtin_trap();
        }
        dispatcher.RunAll();

        // The first byte picks the command that waits for the instrument's answer.
        const int part = (data[0] >> 2) % 4;
        switch (data[0] % 4) {
        case 0:
            commands.CopyPart(part);
            break;
        case 1:
            commands.SwapPart(part);
            break;
        case 2:
            commands.CopyBlock(static_cast<ClipBlock>(part % 3));
            break;
        default:
            (void)commands.CaptureVoiceBackup();
            break;
        }
        (void)device.GetSendQueue().WaitIdle(std::chrono::seconds(10));
        dispatcher.RunAll();

        // The rest arrives from the instrument in chunks cut at F7, as a port hands them on.
        const std::span<const std::uint8_t> input(data + 1, size - 1);
        std::size_t start = 0;
        while (start < input.size()) {
            std::size_t end = start;
            while (end < input.size() && input[end] != 0xF7) {
                ++end;
            }
            end = std::min(end + 1, input.size());
            (void)service.Emit(kPort, input.subspan(start, end - start));
            start = end;
            (void)device.GetSendQueue().WaitIdle(std::chrono::seconds(10));
            dispatcher.RunAll();
        }
        // Whatever was asked and not answered ends by its time limit.
        timers.FireAll();
        (void)device.GetSendQueue().WaitIdle(std::chrono::seconds(10));
        dispatcher.RunAll();
        if (commands.Pending() != PendingOperation::None) {
            __builtin_trap();
        }
        window.commands = nullptr;
        device.ClosePorts();
        dispatcher.RunAll();
    }

    // A whole performance that arrived intact is read by the panels, as after a receive.
    CBuffer bytes;
    bytes.SetData(window.received);
    MidiBufferVector messages;
    messages.Split(bytes, CMotifESBufferFactory());
    if (CheckPerformanceDump(messages).empty()) {
        (void)DumpPerformance(FuzzEditor().document, FuzzEditor().store, messages);
    }
    return 0;
}

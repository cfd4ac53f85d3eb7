// The performance commands against the virtual instrument at DIN timing, from the command to done:
// Receive, Save to File, Load from File and Store, each printed beside the time its bytes need on
// a DIN cable (3,125 bytes/s) plus the waits the commands are made of, with the longest stall of
// the UI thread meanwhile.
#include "BenchCase.h"

#ifdef CALDERA_HAVE_PLATFORM
#include "device/CMotifES.h"
#include "device/CPerformanceCommands.h"
#include "device/CPerformanceTransfer.h"
#include "device/ICancel.h"
#include "device/IMidiAppWnd.h"
#include "device/IProgressWindow.h"
#include "device/MemorySettingsStore.h"
#include "device/PerformanceCapture.h"
#include "midi/CMidiBuffer.h"
#include "platform/CQtTimerService.h"
#include "platform/CQtUiDispatcher.h"
#include "sim/CVirtualMotifESService.h"
#include "templates/MemoryResources.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kDinBytesPerSecond = 3125.0;
constexpr double kSimProcessingMs = 1.0; // the instrument's time before it answers a request
constexpr int kIntervalMs = 10;

double Ms(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

class CBenchProgress final : public IProgressWindow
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

/// Window and host in one: counts what arrives and marks the moments a command is done.
class CBenchWindow final : public IMidiAppWnd, public IPerformanceCommandsHost
{
  public:
    void OnReceive(const CMidiBuffer &buffer) override
    {
        receivedBytes += buffer.Size();
        if (commands != nullptr) {
            commands->OnReceive(buffer);
        }
        if (buffer.Address() == static_cast<int>(kWholePerformanceFooter)) {
            footerArrived = true;
        }
    }
    void SetStatusText(const std::string &, int) override {}
    IProgressWindow &GetProgressWindow() override { return progress; }
    void OnCommandFinished(PendingOperation, CommandOutcome outcome, const std::string &) override
    {
        finished = true;
        failed = outcome != CommandOutcome::Done;
    }
    void OnClipFilled(ClipBlock) override {}
    void StopWatchdog() override {}

    CPerformanceCommands *commands = nullptr;
    CBenchProgress progress;
    std::size_t receivedBytes = 0;
    bool footerArrived = false;
    bool finished = false;
    bool failed = false;
};

SimOptions DinOptions()
{
    SimOptions options;
    options.timing = SimTiming::Din;
    return options;
}

struct BenchEditor
{
    BenchEditor() : sim(DinOptions(), SimDelivery::Timed)
    {
        settings.WriteString("", "MidiIn", kVirtualMotifESPortName);
        settings.WriteString("", "MidiOut", kVirtualMotifESPortName);
        resources.Add("INI", CMotifES::kValueListResource,
                      "[VOICES]\nTotal=1\nSize=2\n0=63,0,PRE1\n"
                      "[PERFORMANCES]\nTotal=1\nSize=2\n0=63,64,USER\n");
        resources.Add("XML", CMotifES::kEffectPagesResource, "<page name=\"fx\"/>");
        device = std::make_unique<CMotifES>(sim.Service(), dispatcher, settings, resources, "");
        device->SetAppWnd(&window);
        commands = std::make_unique<CPerformanceCommands>(*device, timers, window);
        window.commands = commands.get();
    }
    ~BenchEditor()
    {
        window.commands = nullptr;
        commands.reset();
        device->ClosePorts();
    }

    CVirtualMotifESService sim;
    CQtUiDispatcher dispatcher;
    CQtTimerService timers;
    CMemorySettingsStore settings;
    CMemoryResources resources;
    CBenchWindow window;
    std::unique_ptr<CMotifES> device;
    std::unique_ptr<CPerformanceCommands> commands;
};

struct Figures
{
    double totalMs = 0;
    double maxStallMs = 0;
    bool ok = false;
};

/// Runs start on the UI thread, then the event loop until done() holds; a 1 ms timer measures the
/// longest turn of the loop.
Figures Measure(const std::function<void()> &start, const std::function<bool()> &done)
{
    Figures figures;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    Clock::time_point began;
    Clock::time_point lastTick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        figures.maxStallMs = std::max(figures.maxStallMs, Ms(now - lastTick) - 1.0);
        lastTick = now;
        if (done()) {
            figures.totalMs = Ms(now - began);
            figures.ok = true;
            loop.quit();
        } else if (Ms(now - began) > 60000) {
            loop.quit();
        }
    });
    QTimer::singleShot(0, [&] {
        began = Clock::now();
        start();
        figures.maxStallMs = Ms(Clock::now() - began);
        lastTick = Clock::now();
        tick.start();
    });
    loop.exec();
    return figures;
}

/// inBytes cross the modelled cable from the instrument; outBytes go to it in-process at once (on a
/// real cable they would add their own DIN time, printed for reference).
void Print(const char *name, const Figures &figures, std::size_t inBytes, std::size_t outBytes,
           double waitsMs)
{
    const double dinMs = static_cast<double>(inBytes) * 1000.0 / kDinBytesPerSecond;
    const double outMs = static_cast<double>(outBytes) * 1000.0 / kDinBytesPerSecond;
    const double expected = dinMs + waitsMs;
    std::printf("  %-7s %s %8.1f ms | DIN %5zu bytes in %7.1f ms + waits %7.1f ms = %7.1f ms "
                "(%+.1f%%) | out %5zu bytes (%6.1f ms on a cable) | longest UI stall %.2f ms\n",
                name, figures.ok ? "done" : "FAIL", figures.totalMs, inBytes, dinMs, waitsMs,
                expected, 100.0 * (figures.totalMs - expected) / expected, outBytes, outMs,
                figures.maxStallMs);
}

void PrintCommandFigures()
{
    BenchEditor editor;
    CMotifES &device = *editor.device;
    CBenchWindow &window = editor.window;
    if (!device.Open()) {
        std::printf("  commands: the virtual instrument's ports did not open\n");
        return;
    }
    // The identity exchange, to its second request.
    Measure([] {},
            [&] {
                return device.GetConnectionState() ==
                           static_cast<int>(ConnectionState::Identified) &&
                       device.GetSendQueue().IsIdle();
            });
    device.SetInterval(kIntervalMs);
    constexpr std::size_t kRequestBytes = 9;
    const auto blocks = WholePerformanceBlocks().size();

    // Receive: the request, the instrument's answer.
    window.receivedBytes = 0;
    window.footerArrived = false;
    CPerformanceTransfer transfer(device);
    const Figures receive =
        Measure([&] { transfer.RequestPerformance(CMotifES::kPerformanceEditBuffer); },
                [&] { return window.footerArrived; });
    const std::size_t dumpBytes = window.receivedBytes;
    device.GetCaptureVector().CaptureAddresses().RemoveAll();
    Print("Receive", receive, dumpBytes, kRequestBytes, kSimProcessingMs);

    // Save: the same exchange, then the file.
    const std::string path =
        (std::filesystem::temp_directory_path() / "caldera-bench-commands.prf").string();
    window.finished = false;
    const Figures save =
        Measure([&] { editor.commands->SaveToFile(path); }, [&] { return window.finished; });
    Print("Save", save, dumpBytes, kRequestBytes, kSimProcessingMs);

    // Load: every message of the file followed by the interval, then the edit buffer again.
    window.footerArrived = false;
    const Figures load =
        Measure([&] { editor.commands->LoadFromFile(path); }, [&] { return window.footerArrived; });
    Print("Load", load, dumpBytes, dumpBytes + kRequestBytes,
          static_cast<double>(blocks) * kIntervalMs + kSimProcessingMs);

    // Store: the exchange, every message and the write to flash each followed by the interval,
    // then the wait for the flash; done when the progress window goes.
    window.finished = false;
    const Figures store =
        Measure([&] { editor.commands->Store(Patch(4, Bank(63, 64)), "Pf:Bench"); },
                [&] { return window.finished && !window.progress.visible; });
    constexpr std::size_t kFlashBytes = 12;
    Print("Store", store, dumpBytes, kRequestBytes + dumpBytes + kFlashBytes,
          kSimProcessingMs + static_cast<double>(blocks + 1) * kIntervalMs +
              CPerformanceCommands::kStoreFlashWaitMs);
    std::error_code error;
    std::filesystem::remove(path, error);
}

void EnsureApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "caldera-bench";
        static char *argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
    }
}

// Prints the figures once; the timed work is only the proposed file name (the commands
// themselves take seconds of wire time each).
const BenchRegistration kCommands{
    {"commands: DIN receive/save/load/store", [] {
         EnsureApplication();
         PrintCommandFigures();
         return std::function<void()>([] {
             const std::string name = CPerformanceCommands::ProposedFileName("Pf:My Sound");
             BenchKeep(name.data());
         });
     }}};

} // namespace
#endif

// The device's send queue and receive path as the UI thread sees them: how long the event loop
// stalls while a paced run goes out, and how long a received message takes from the input
// notification to its dispatch on the UI thread.
#include "BenchCase.h"

#ifdef CALDERA_HAVE_PLATFORM
#include "device/CMotifES.h"
#include "device/IMidiAppWnd.h"
#include "device/MemorySettingsStore.h"
#include "midi/CInProcessMidiService.h"
#include "midi/CMidiBuffer.h"
#include "midi/IVirtualEndpoint.h"
#include "platform/CQtUiDispatcher.h"
#include "templates/MemoryResources.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

/// The far end: notes when each message arrives and sends it straight back to the program's
/// input, so that the input notification runs at that moment.
class CEchoInstrument final : public IVirtualEndpoint
{
  public:
    void OnMessageFromProgram(std::span<const std::uint8_t> message) override
    {
        const int address = (message[5] << 16) | (message[6] << 8) | message[7];
        {
            std::lock_guard lock(mutex);
            arrivals[address] = Clock::now();
        }
        service->Emit(kPort, message);
    }
    static constexpr const char *kPort = "Bench";
    CInProcessMidiService *service = nullptr;
    std::mutex mutex;
    std::map<int, Clock::time_point> arrivals;
};

/// Measures the time from the input notification to the dispatch on the UI thread.
class CLatencyWindow final : public IMidiAppWnd
{
  public:
    explicit CLatencyWindow(CEchoInstrument &instrument) : m_instrument(instrument) {}
    void OnReceive(const CMidiBuffer &buffer) override
    {
        const auto now = Clock::now();
        std::lock_guard lock(m_instrument.mutex);
        const auto it = m_instrument.arrivals.find(buffer.Address());
        if (it != m_instrument.arrivals.end()) {
            latenciesMs.push_back(Ms(now - it->second));
        }
    }
    void SetStatusText(const std::string &, int) override {}
    std::vector<double> latenciesMs;

  private:
    CEchoInstrument &m_instrument;
};

/// A Motif ES over the in-process service with a Qt UI dispatcher, ports open, no identity
/// request.
struct BenchDevice
{
    BenchDevice()
    {
        instrument.service = &service;
        service.AddPortPair(CEchoInstrument::kPort, &instrument);
        device = std::make_unique<CMotifES>(service, dispatcher, settings, resources, "");
        device->SetAppWnd(&window);
        device->GetMidiOut().SetName(CEchoInstrument::kPort, device->GetOutPortNames());
        device->GetMidiIn().SetName(CEchoInstrument::kPort, device->GetInPortNames());
        device->GetMidiOut().Open();
        device->GetMidiIn().Open(*device);
        device->GetMidiIn().Start();
    }
    ~BenchDevice() { device->ClosePorts(); }

    CEchoInstrument instrument;
    CInProcessMidiService service;
    CQtUiDispatcher dispatcher;
    CMemorySettingsStore settings;
    CMemoryResources resources;
    CLatencyWindow window{instrument};
    std::unique_ptr<CMotifES> device; // last: goes first
};

/// count parameter changes to 30 00 00 onwards, each to its own address.
std::string MakeRun(int count)
{
    std::string run;
    char message[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(message, sizeof message, "F0 43 10 7F 00 30 %02X %02X 01 F7 ", i >> 7,
                      i & 0x7F);
        run += message;
    }
    return run;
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

struct RunFigures
{
    double queueMs = 0;    // the UI thread queuing the run
    double maxStallMs = 0; // longest single turn of the event loop, queuing included
    double totalMs = 0;
    std::vector<double> latenciesMs;
};

/// Queues a run on the UI thread and runs the event loop until the run is done and every echo has
/// been dispatched. A 1 ms timer ticks meanwhile; the longest gap between its ticks, beyond the
/// tick itself, is the longest time the loop could not turn.
RunFigures MeasureRun(int count, int intervalMs)
{
    BenchDevice bench;
    bench.device->SetInterval(intervalMs);
    const std::string run = MakeRun(count);
    bool done = false;
    RunFigures figures;
    QEventLoop loop;
    const auto start = Clock::now();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    Clock::time_point lastTick = Clock::now();
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        figures.maxStallMs = std::max(figures.maxStallMs, Ms(now - lastTick) - 1.0);
        lastTick = now;
        if ((done && static_cast<int>(bench.window.latenciesMs.size()) >= count) ||
            Ms(now - start) > 60000) {
            loop.quit();
        }
    });
    QTimer::singleShot(0, [&] {
        const auto queued = Clock::now();
        bench.device->SendHexList(run, [&done](bool) { done = true; });
        figures.queueMs = Ms(Clock::now() - queued);
        lastTick = Clock::now();
        tick.start();
    });
    loop.exec();
    figures.totalMs = Ms(Clock::now() - start);
    figures.maxStallMs = std::max(figures.maxStallMs, figures.queueMs);
    figures.latenciesMs = bench.window.latenciesMs;
    return figures;
}

void PrintFigures(int rounds, int count, int intervalMs)
{
    double worstStall = 0;
    double worstQueue = 0;
    std::vector<double> latencies;
    for (int round = 0; round < rounds; ++round) {
        const RunFigures figures = MeasureRun(count, intervalMs);
        worstStall = std::max(worstStall, figures.maxStallMs);
        worstQueue = std::max(worstQueue, figures.queueMs);
        latencies.insert(latencies.end(), figures.latenciesMs.begin(), figures.latenciesMs.end());
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("  %d runs of %d messages at %d ms: longest UI stall %.3f ms (queuing a run %.3f "
                "ms)\n",
                rounds, count, intervalMs, worstStall, worstQueue);
    if (!latencies.empty()) {
        std::printf("  input notification to UI dispatch over %zu messages: median %.3f ms, max "
                    "%.3f ms\n",
                    latencies.size(), latencies[latencies.size() / 2], latencies.back());
    }
}

// Prints the stall and latency figures once, then times what the UI thread pays to queue a run
// of 200 messages (the queue sends them while the next run is timed; interval 0).
const BenchRegistration kQueue{{"device: queue 200-message run on UI", [] {
                                    EnsureApplication();
                                    PrintFigures(3, 200, 10);
                                    // Shared with nothing else: lives as long as the work.
                                    auto bench = std::make_shared<BenchDevice>();
                                    bench->device->SetInterval(0);
                                    auto run = std::make_shared<std::string>(MakeRun(200));
                                    return std::function<void()>([bench, run] {
                                        BenchKeep(&bench);
                                        bench->device->SendHexList(*run);
                                        QCoreApplication::processEvents();
                                    });
                                }}};

} // namespace
#endif

// caldera-app-bench: figures of the whole editor window against the in-process virtual
// instrument. Prints, as medians over several windows:
//   - start-up to panels built (the window's construction and initialisation, no splash),
//   - one whole-performance dump dispatched to every control,
//   - the resident memory after start-up, connection and the first receive,
//   - the longest stall of the UI thread while the window connects and receives.
// usage: caldera-app-bench [--runs N]
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include "app/CCalderaDlg.h"
#include "device/CMotifES.h"
#include "device/MemorySettingsStore.h"
#include "midi/HexText.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/QtResources.h"
#include "sim/CVirtualMotifESService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// VmRSS of this process in MB, 0 when unknown.
double ResidentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atof(line.c_str() + 6) / 1024.0;
        }
    }
    return 0;
}

/// Runs the event loop until done() or the time-out; false on time-out.
template <class F> bool SpinUntil(F done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct Figures
{
    double startupMs = 0;
    double dispatchMs = 0;
    double residentMb = 0;
    double stallMs = 0;
    bool connected = false;
};

/// One window from construction to a received performance.
Figures RunWindow(int dispatchRounds)
{
    Figures figures;
    CVirtualMotifESService sim; // timed delivery, as a real instrument answers
    CQtUiDispatcher dispatcher;
    CMemorySettingsStore settings;
    settings.WriteString("", "MidiIn", kVirtualMotifESPortName);
    settings.WriteString("", "MidiOut", kVirtualMotifESPortName);
    CQtResources resources;
    CCalderaDlg::Options options;
    options.showSplash = false;

    // A 1 ms ticker measures how long the UI thread went without turning its event loop.
    Clock::time_point lastTick = Clock::now();
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, Ms(now - lastTick) - 1.0);
        lastTick = now;
    });

    const Clock::time_point start = Clock::now();
    CCalderaDlg window(sim.Service(), dispatcher, settings, resources, "", options);
    window.Start();
    figures.startupMs = Ms(Clock::now() - start);

    // From here on: connection (200 ms after opening), identity, the performance dump.
    lastTick = Clock::now();
    ticker.start();
    CMotifES &device = window.Device();
    figures.connected = SpinUntil([&] { return device.GetConnectionState() == 3; }, 10000);
    const bool received =
        figures.connected &&
        SpinUntil([&] { return !window.IsWatchdogArmed() && device.GetSendQueue().IsIdle(); },
                  10000);
    // Let the second answer of the identity request and its receive settle too.
    const Clock::time_point settle = Clock::now();
    SpinUntil([&] { return Ms(Clock::now() - settle) > 1500; }, 3000);
    ticker.stop();
    figures.stallMs = longest;
    figures.residentMb = ResidentMb();
    if (!received) {
        figures.connected = false;
        return figures;
    }

    // The instrument's answer to the edit-buffer request, decoded once, dispatched many times.
    std::vector<std::unique_ptr<CMidiBuffer>> dump;
    sim.Host().Access([&](CVirtualMotifES &model) {
        const std::vector<std::uint8_t> request = ParseHexText(device.BuildBulkRequest(0x4F00));
        for (const SimReply &reply : model.Receive(request)) {
            dump.push_back(device.MakeBuffer(reply.bytes));
        }
    });
    std::vector<double> times;
    for (int round = 0; round < dispatchRounds; ++round) {
        const Clock::time_point t0 = Clock::now();
        for (const auto &buffer : dump) {
            device.Dispatch(*buffer);
        }
        times.push_back(Ms(Clock::now() - t0));
        QCoreApplication::processEvents();
    }
    figures.dispatchMs = Median(times);
    std::printf("  window: start-up %.1f ms, dump of %zu messages %.2f ms, stall %.1f ms, "
                "resident %.1f MB\n",
                figures.startupMs, dump.size(), figures.dispatchMs, figures.stallMs,
                figures.residentMb);
    window.close();
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("usage: caldera-app-bench [--runs N]\n"
                        "Starts the editor window N times (default 5) against the in-process "
                        "virtual instrument\nand prints the start-up, dump dispatch, memory and "
                        "UI stall figures (medians).\n");
            return 0;
        }
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "caldera-app-bench: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(caldera);

    std::vector<double> startup, dispatch, resident, stall;
    for (int r = 0; r < runs; ++r) {
        const Figures f = RunWindow(20);
        if (!f.connected) {
            std::fprintf(stderr, "caldera-app-bench: the window did not connect and receive\n");
            return 1;
        }
        startup.push_back(f.startupMs);
        dispatch.push_back(f.dispatchMs);
        resident.push_back(f.residentMb);
        stall.push_back(f.stallMs);
    }
    std::printf("%-44s %10s %10s %10s\n", "figure (median of runs)", "median", "min", "max");
    const auto row = [](const char *name, const std::vector<double> &values, const char *unit) {
        std::printf("%-44s %10.2f %10.2f %10.2f  %s\n", name, Median(values),
                    *std::min_element(values.begin(), values.end()),
                    *std::max_element(values.begin(), values.end()), unit);
    };
    row("start-up to panels built", startup, "ms (target < 300)");
    row("whole-performance dump to every control", dispatch, "ms (target < 5)");
    row("resident memory after start-up", resident, "MB (target < 80)");
    row("longest UI stall, connect and receive", stall, "ms (target < 16)");
    return 0;
}

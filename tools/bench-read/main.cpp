// caldera-read-bench: reading the names of one whole user performance bank (128 locations) from
// the in-process virtual instrument at DIN timing, through the editor window's Setup command.
// Prints the total time of the reading beside the time its bytes need on a 31,250 baud cable
// (requests out and dumps back, 320 µs a byte, plus the instrument's 1 ms per message), and the
// longest stall of the UI thread while reading.
// usage: caldera-read-bench
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include "app/CCalderaDlg.h"
#include "app/CSetupCommands.h"
#include "device/BankInfo.h"
#include "device/CMotifES.h"
#include "device/MemorySettingsStore.h"
#include "device/MotifDumpReader.h"
#include "midi/HexText.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/QtResources.h"
#include "sim/CVirtualMotifESService.h"
#include "widgets/CProgressWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
// Key under which the device's performance bank list is searched below; without a bank of this key
// the program ends with exit code 1.
constexpr int kUserPerformances = 0x3F40;
constexpr double kWireMsPerByte = 0.32; // 10 bits at 31,250 baud
constexpr double kInstrumentMsPerMessage = 1.0;

// Keeps the fraction, so a gap of 1500 microseconds gives 1.5 and not 1.
double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Checks done() before the clock, so a condition that already holds succeeds even with a time-out
// of 0. The clock is read only between rounds of events, so a slow handler can overrun the limit.
template <class F> bool SpinUntil(F done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        // Returns as soon as no event is pending, so the loop polls without sleeping and sees a
        // change of done() at once.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QApplication, whose constructor picks the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(caldera);

    SimOptions simOptions;
    simOptions.timing = SimTiming::Din;
    CVirtualMotifESService sim(simOptions);
    CQtUiDispatcher dispatcher;
    CMemorySettingsStore settings;
    settings.WriteString("", "MidiIn", kVirtualMotifESPortName);
    settings.WriteString("", "MidiOut", kVirtualMotifESPortName);
    CQtResources resources;
    // The window gets a folder of its own, removed at the end. Everything handed to the window is
    // declared before it, so it is destroyed after it.
    QTemporaryDir folder;
    CCalderaDlg::Options options;
    options.showSplash = false;
    CCalderaDlg window(sim.Service(), dispatcher, settings, resources, folder.path().toStdString(),
                       options);
    window.Start();
    CMotifES &device = window.Device();
    // The second wait runs only if the first succeeded. Both of its conditions must hold in the
    // same check, so that the window's own start-up traffic does not mix with the timed reading.
    if (!SpinUntil([&] { return device.GetConnectionState() == 3; }, 10000) ||
        !SpinUntil([&] { return !window.IsWatchdogArmed() && device.GetSendQueue().IsIdle(); },
                   20000)) {
        std::fprintf(stderr, "caldera-read-bench: the window did not connect\n");
        return 1;
    }
    const Clock::time_point settle = Clock::now();
    // A plain 3 second pause that keeps the event loop turning; the 5 second limit is only a
    // backstop.
    SpinUntil([&] { return Ms(Clock::now() - settle) > 3000; }, 5000);

    // The bytes on the cable: each request out, each dump back.
    double wireMs = 0;
    int messages = 0;
    // Asks the model directly instead of going through the ports, so this tally is made before the
    // timed reading and adds nothing to it.
    sim.Host().Access([&](CVirtualMotifES &model) {
        for (int program = 0; program < 128; ++program) {
            const std::string request = device.BuildBulkRequest(0x4000 + program);
            const auto requestBytes = ParseHexText(request);
            // At 0.32 ms a byte, a request of 9 bytes adds 2.88 ms and a reply of 100 bytes adds
            // 32 ms.
            wireMs += static_cast<double>(requestBytes.size()) * kWireMsPerByte;
            for (const SimReply &reply : model.Receive(requestBytes)) {
                wireMs += static_cast<double>(reply.bytes.size()) * kWireMsPerByte;
                ++messages;
            }
            // Added once per request, however many replies it brings; the message count, in
            // contrast, goes up with each reply.
            wireMs += kInstrumentMsPerMessage;
        }
    });

    CSetupCommands &setup = window.Commands().Setup();
    BankVector one;
    const BankInfo *offered = device.GetPerformanceBanks().FindKey(kUserPerformances);
    if (offered == nullptr) {
        std::fprintf(stderr, "caldera-read-bench: no user performance bank\n");
        return 1;
    }
    // A list holding a copy of this one bank limits the reading to it and leaves the device's own
    // list as it is.
    one.Add(std::make_unique<BankInfo>(*offered));

    Clock::time_point lastTick = Clock::now();
    double longest = 0;
    double longestAtMs = 0;
    Clock::time_point start = Clock::now();
    QTimer ticker;
    ticker.setInterval(1);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        // The timer's own 1 ms is taken off: ticks 18 ms apart count as a stall of 17 ms.
        if (Ms(now - lastTick) - 1.0 > longest) {
            longest = Ms(now - lastTick) - 1.0;
            // Taken when the late tick finally arrives, so it marks the end of the stall, not its
            // beginning.
            longestAtMs = Ms(now - start);
        }
        lastTick = now;
    });

    MotifDumpReader &reader = setup.Reader();
    // Reset right before the reading, so the set-up above is not counted, while work done inside
    // Start itself falls into the first gap.
    lastTick = Clock::now();
    ticker.start();
    start = Clock::now();
    reader.Start(&one);
    const bool done = SpinUntil([&] { return !reader.IsRunning(); }, 600000);
    const double totalMs = Ms(Clock::now() - start);
    ticker.stop();
    // A reading that ends early also stops running, so the count is checked as well.
    if (!done || reader.Count() != 128) {
        std::fprintf(stderr, "caldera-read-bench: the reading stopped after %d of 128\n",
                     reader.Count());
        return 1;
    }
    std::printf("%-52s %10.1f ms\n", "reading 128 user performances, DIN timing", totalMs);
    std::printf("%-52s %10.1f ms  (%d messages back)\n", "their bytes on a DIN cable", wireMs,
                messages);
    // The excess relative to the cable time: 103 s against 100 s prints 3 %.
    std::printf("%-52s %10.1f %%  (target < 5)\n", "time beyond the cable",
                100.0 * (totalMs - wireMs) / wireMs);
    std::printf("%-52s %10.1f ms  (target < 16), ending %.0f ms after the start\n",
                "longest UI stall while reading", longest, longestAtMs);
    // Gives the progress window up to 5 seconds to go before the main window is closed; the
    // outcome does not change the exit code.
    SpinUntil([&] { return !setup.ProgressWindow().isVisible(); }, 5000);
    window.close();
    return 0;
}

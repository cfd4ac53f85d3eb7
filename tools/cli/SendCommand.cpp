/*
 * Sends the messages of a file to a MIDI output port, with a pause after each. RunSend checks the
 * options, reads the file and makes a trial cut to turn away a file without messages; SendToPort
 * then opens the port, queues the same bytes and waits for the send queue to run empty. The result
 * returns as a SendOutcome, where one entry in errors is enough to fail the command, even if
 * messages went out. The counters are atomic and the error list has a mutex, so the callbacks may
 * run on another thread than the waiting one.
 */
#include "CliCommand.h"
#include "CliFiles.h"
#include "device/CMotifES_Buffer.h"
#include "midi/CBuffer.h"
#include "midi/MidiBufferVector.h"

#include <iostream>

#ifdef CALDERA_HAVE_PLATFORM
#include "CliMidi.h"
#include "device/CMotifES.h"
#include "device/CPerformanceTransfer.h"
#include "device/MemorySettingsStore.h"
#include "midi/IUiDispatcher.h"
#include "platform/CRtMidiService.h"
#include "templates/MemoryResources.h"

#include <atomic>
#include <chrono>
#include <mutex>
#endif

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char *kCommand = "send";

void PrintUsage(std::ostream &out)
{
    out << "usage: caldera-cli send FILE --out PORT [--interval MS]\n\n"
           "Sends a .syx or .prf file to a MIDI output port as the editor's Load from File\n"
           "does: the file is cut into messages at every F7, parameter changes and bulk blocks\n"
           "are kept, and each message is followed by the interval (default 10 ms).\n"
           "Prints how many messages went out. The first message the port refuses ends the\n"
           "send (exit 1, saying how many reached the port). `caldera-cli ports` lists the\n"
           "ports.\n";
}

#ifdef CALDERA_HAVE_PLATFORM
/// There is no event loop here: posted work runs at once on the thread that posts it.
class CImmediateDispatcher final : public IUiDispatcher
{
  public:
    void Post(std::function<void()> task) override
    {
        // A task may itself post another one. The inner task then runs at once, inside the outer
        // one and not after it; the recursive mutex lets the same thread lock again where a plain
        // one would block it. Tasks posted by other threads wait their turn.
        std::lock_guard lock(m_mutex);
        task();
    }

  private:
    std::recursive_mutex m_mutex; // tasks run one at a time, as on a UI thread
};

/// What the MIDI part of the command found: the messages the port took, or the error to print.
struct SendOutcome
{
    int sent = 0;     ///< messages the port took
    int messages = 0; ///< messages of the file
    // Errors in the order they were added; empty means success, and RunSend prints only the first.
    std::vector<std::string> errors;
};

SendOutcome SendToPort(const std::vector<std::uint8_t> &bytes, const std::string &port,
                       int intervalMs)
{
    const CliPortsOpen portsOpen;
    const CQuietStderr quiet;
    SendOutcome outcome;
    std::mutex errorsMutex;
    CRtMidiService service("caldera-cli");
    CImmediateDispatcher dispatcher;
    CMemorySettingsStore settings;
    CMemoryResources resources;
    // Captures the mutex and the outcome by reference. Both are declared before the device, and
    // locals are destroyed in reverse order, so they still exist while the device shuts down.
    auto onError = [&](const MidiErrorBox &box) {
        std::lock_guard lock(errorsMutex);
        outcome.errors.push_back(box.caption + ": " + box.text);
    };
    CMotifES device(service, dispatcher, settings, resources, "", onError);
    CMidiOutPort &out = device.GetMidiOut();
    out.SetName(port, device.GetOutPortNames());
    // A negative index after SetName means that the name matched none of the output ports.
    if (out.GetDeviceIndex() < 0) {
        outcome.errors.push_back("no MIDI output port named \"" + port +
                                 "\" (caldera-cli ports lists them)");
        return outcome;
    }
    if (!out.Open()) {
        // A failed Open may already have reported its reason through onError; the general text is
        // added only when it did not, so that the failure never goes back without an error.
        if (outcome.errors.empty()) {
            outcome.errors.push_back("cannot open the MIDI output port \"" + port + "\"");
        }
        return outcome;
    }

    // Each message followed by the interval, as a run of the editor; only those the port took
    // count as sent.
    // The first message the port refuses ends the send: the rest are dropped, not tried.
    std::atomic<int> sent = 0;
    std::atomic<bool> refused = false;
    const int messages =
        CPerformanceTransfer(device).SendFile(bytes, intervalMs, [&sent, &refused](bool ok) {
            if (ok) {
                ++sent;
            } else {
                refused = true;
            }
        });
    outcome.messages = messages;
    // Generous: every message gets a few seconds on top of its interval.
    const auto limit =
        std::chrono::milliseconds(static_cast<long long>(messages) * (intervalMs + 3000));
    const auto deadline = std::chrono::steady_clock::now() + limit + std::chrono::seconds(1);
    bool idle = false;
    // Waits in slices of 20 ms so that the stop signal and the deadline are looked at in between.
    // A stop signal leaves the loop the same way as a passed deadline: what is still queued is
    // dropped and an error is recorded.
    while (!idle && CliStopSignal() == 0 && std::chrono::steady_clock::now() < deadline) {
        idle = device.GetSendQueue().WaitIdle(std::chrono::milliseconds(20));
    }
    if (!idle) {
        device.GetSendQueue().Clear();
        std::lock_guard lock(errorsMutex);
        outcome.errors.push_back("the MIDI output did not take the messages in time");
    }
    device.ClosePorts();
    outcome.sent = sent;
    // A refusal seen only by the message callback has left no error text yet. Without this entry
    // the outcome would look like a success.
    if (refused && outcome.errors.empty()) {
        outcome.errors.push_back("the MIDI output refused a message");
    }
    return outcome;
}
#endif

int RunSend(const std::vector<std::string> &args)
{
    if (CliWantsHelp(args)) {
        PrintUsage(std::cout);
        return kCliOk;
    }
    std::string path;
    std::string port;
    int intervalMs = 10;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // An option without a value does not match here; it falls through to the branch for a
        // leading dash and is reported as incomplete.
        if ((arg == "--out" || arg == "--interval") && i + 1 < args.size()) {
            const std::string &value = args[++i];
            if (arg == "--out") {
                port = value;
                continue;
            }
            char *end = nullptr;
            const long number = std::strtol(value.c_str(), &end, 10);
            // strtol accepts an empty string as 0 with end on the terminator, hence the separate
            // test for it. "10ms" fails because end stops at the m. A number too large for a long
            // comes back as the largest long and fails the upper limit, so the cast to int below
            // cannot lose anything.
            if (value.empty() || *end != '\0' || number < 0 || number > 60000) {
                CliError(kCommand,
                         "--interval takes a number of milliseconds, not \"" + value + "\"");
                return kCliUsage;
            }
            intervalMs = static_cast<int>(number);
        } else if (!arg.empty() && arg[0] == '-') {
            CliError(kCommand, "unknown or incomplete option " + arg);
            return kCliUsage;
        } else if (path.empty()) {
            path = arg;
        } else {
            CliError(kCommand, "takes one file");
            return kCliUsage;
        }
    }
    if (path.empty() || port.empty()) {
        PrintUsage(std::cerr);
        return kCliUsage;
    }

    std::vector<std::uint8_t> bytes;
    if (!CliReadFile(kCommand, path, bytes)) {
        return kCliFailed;
    }
    {
        // A trial cut that only answers whether the file holds a message at all, before a port is
        // opened. The result is dropped at the end of the block, and SendFile is given the raw
        // bytes again.
        CBuffer source;
        source.SetData(bytes);
        MidiBufferVector messages;
        messages.Split(source, CMotifESBufferFactory());
        if (messages.Empty()) {
            CliError(kCommand, path + ": no Motif ES message in it (F0 43 .. 7F 00 .. F7)");
            return kCliFailed;
        }
    }
#ifdef CALDERA_HAVE_PLATFORM
    const SendOutcome outcome = SendToPort(bytes, port, intervalMs);
    if (!outcome.errors.empty()) {
        // The message count stays 0 until SendFile has returned, so 0 means that the failure came
        // before the sending, for instance from an unknown port. Otherwise the text also tells how
        // far the send got, such as "stopped: 3 of 40 messages reached".
        if (outcome.messages == 0) {
            CliError(kCommand, outcome.errors.front());
        } else {
            CliError(kCommand, "stopped: " + std::to_string(outcome.sent) + " of " +
                                   std::to_string(outcome.messages) + " messages reached " + port +
                                   " (" + outcome.errors.front() + ")");
        }
        return kCliFailed;
    }
    std::cout << "sent " << outcome.sent << " message" << (outcome.sent == 1 ? "" : "s") << " to "
              << port << '\n';
    return kCliOk;
#else
    CliError(kCommand, "this build has no MIDI services");
    return kCliFailed;
#endif
}

const CliRegistration kRegistration({kCommand, "send a .syx/.prf file to a MIDI output port, paced",
                                     RunSend});

} // namespace

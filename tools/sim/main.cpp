// caldera-sim: the virtual Motif ES on a pair of virtual ports of the system's MIDI service, so
// that another program (the editor, caldera-cli, a test) can talk to it like to the instrument.

#include "platform/CRtMidiService.h"
#include "platform/JackServerWatch.h"
#include "sim/CSimHost.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Port names of the pair under the client name; on JACK they read "<NAME> In:in" and
// "<NAME> Out:out".
constexpr const char *kInPortName = "in";
constexpr const char *kOutPortName = "out";
/// The block the block faults act on: part 1 of the performance edit buffer (31 00 00).
constexpr std::int64_t kFaultBlock = 0x310000;
constexpr double kDefaultDropShare = 0.1;

struct SimArguments
{
    CRtMidiService::Backend backend = CRtMidiService::Backend::Jack;
    std::string name = "Caldera Virtual Motif ES";
    SimOptions options;
    std::string stateFile;
    bool verbose = false;
};

void PrintUsage(std::ostream &out)
{
    out << "usage: caldera-sim [--api jack|alsa] [--name NAME] [--model ES6|ES7|ES8]\n"
           "                   [--timing instant|usb|din] [--state FILE] [-v]\n"
           "                   [--fault FAULT]... [--fault-rate SHARE]\n\n"
           "Plays a virtual Motif ES on a pair of virtual MIDI ports until interrupted\n"
           "(Ctrl+C or SIGTERM).\n\n"
           "  --api       MIDI system of the ports (default jack)\n"
           "  --name      client name of the ports (default \"Caldera Virtual Motif ES\");\n"
           "              on JACK the ports are \"NAME In:in\" and \"NAME Out:out\"\n"
           "  --model     the model the identity reply names (default ES7)\n"
           "  --timing    reply timing: at once, like USB or like a DIN cable (default instant)\n"
           "  --state     a .syx file to start from (a saved state or a performance file)\n"
           "  -v          print one line for every request answered\n"
           "  --fault     misbehave, to try a program against a faulty instrument (repeatable):\n"
           "                drop          lose a share of the replies (see --fault-rate)\n"
           "                truncate      send the part 1 block (31 00 00) cut in half\n"
           "                bad-checksum  send the part 1 block with a wrong checksum\n"
           "                repeat-block  send the part 1 block twice\n"
           "                silence       answer nothing at all\n"
           "                voice-mode    start in Voice mode\n"
           "                other-model   answer the identity request as another model\n"
           "  --fault-rate  share 0..1 of the replies that drop loses (default 0.1)\n";
}

void Error(const std::string &message)
{
    std::cerr << "caldera-sim: " << message << '\n';
}

/// Fills `arguments`; returns the exit code for a usage error or --help, nothing to go on.
std::optional<int> ParseArguments(const std::vector<std::string> &args, SimArguments &arguments)
{
    bool dropWanted = false;
    std::optional<double> dropShare;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(std::cout);
            return kExitOk;
        }
        if (arg == "-v" || arg == "--verbose") {
            arguments.verbose = true;
            continue;
        }
        if (arg != "--api" && arg != "--name" && arg != "--model" && arg != "--timing" &&
            arg != "--state" && arg != "--fault" && arg != "--fault-rate") {
            Error("unknown argument \"" + arg + "\" (see caldera-sim --help)");
            return kExitUsage;
        }
        if (i + 1 >= args.size()) {
            Error(arg + " needs a value");
            return kExitUsage;
        }
        const std::string &value = args[++i];
        if (arg == "--api") {
            if (value == "jack") {
                arguments.backend = CRtMidiService::Backend::Jack;
            } else if (value == "alsa") {
                arguments.backend = CRtMidiService::Backend::Alsa;
            } else {
                Error("--api takes jack or alsa, not \"" + value + "\"");
                return kExitUsage;
            }
        } else if (arg == "--name") {
            if (value.empty()) {
                Error("--name needs a name");
                return kExitUsage;
            }
            arguments.name = value;
        } else if (arg == "--model") {
            const auto model = SimModelFromText(value);
            if (!model) {
                Error("--model takes ES6, ES7 or ES8, not \"" + value + "\"");
                return kExitUsage;
            }
            arguments.options.model = *model;
        } else if (arg == "--timing") {
            const auto timing = SimTimingFromText(value);
            if (!timing) {
                Error("--timing takes instant, usb or din, not \"" + value + "\"");
                return kExitUsage;
            }
            arguments.options.timing = *timing;
        } else if (arg == "--fault") {
            SimFaults &faults = arguments.options.faults;
            if (value == "drop") {
                dropWanted = true;
            } else if (value == "truncate") {
                faults.truncateBlock = kFaultBlock;
            } else if (value == "bad-checksum") {
                faults.corruptChecksumBlock = kFaultBlock;
            } else if (value == "repeat-block") {
                faults.repeatBlock = kFaultBlock;
            } else if (value == "silence") {
                faults.silent = true;
            } else if (value == "voice-mode") {
                faults.startInVoiceMode = true;
            } else if (value == "other-model") {
                faults.otherModel = true;
            } else {
                Error("--fault takes drop, truncate, bad-checksum, repeat-block, silence, "
                      "voice-mode or other-model, not \"" +
                      value + "\"");
                return kExitUsage;
            }
        } else if (arg == "--fault-rate") {
            char *end = nullptr;
            const double share = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(share >= 0.0 && share <= 1.0)) {
                Error("--fault-rate takes a share from 0 to 1, not \"" + value + "\"");
                return kExitUsage;
            }
            dropShare = share;
        } else {
            arguments.stateFile = value;
        }
    }
    if (dropShare && !dropWanted) {
        Error("--fault-rate needs --fault drop");
        return kExitUsage;
    }
    if (dropWanted) {
        arguments.options.faults.dropShare = dropShare.value_or(kDefaultDropShare);
    }
    return std::nullopt;
}

const char *BackendName(CRtMidiService::Backend backend)
{
    return backend == CRtMidiService::Backend::Jack ? "JACK" : "ALSA";
}

} // namespace

int main(int argc, char **argv)
{
    SimArguments arguments;
    if (const auto code =
            ParseArguments(std::vector<std::string>(argv + 1, argv + argc), arguments)) {
        return *code;
    }

    // The stop signals are blocked in every thread (the MIDI and delivery threads inherit the
    // mask) and taken by sigwait below, so stopping runs as ordinary code on the main thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::mutex outputMutex; // one line at a time from the MIDI and main threads
    std::unique_ptr<IMidiOutConnection> out;
    std::mutex sendMutex; // guards out; sends come from the delivery thread only, closing from main
    CSimHost host(arguments.options, SimDelivery::Timed,
                  [&](std::span<const std::uint8_t> message) {
                      std::lock_guard lock(sendMutex);
                      if (out == nullptr) {
                          return false;
                      }
                      const MidiResult result = message.size() > 0 && message[0] == 0xF0
                                                    ? out->SendLong(message)
                                                    : out->SendShort(message);
                      return result.Ok();
                  });
    if (arguments.verbose) {
        host.SetRequestLog([&](const std::string &line) {
            std::lock_guard lock(outputMutex);
            std::cout << line << std::endl;
        });
    }
    if (!arguments.stateFile.empty()) {
        bool loaded = false;
        host.Access(
            [&](CVirtualMotifES &model) { loaded = model.LoadStateFile(arguments.stateFile); });
        if (!loaded) {
            Error("cannot load the state file \"" + arguments.stateFile +
                  "\" (missing, unreadable or not a state or performance file)");
            return kExitFailed;
        }
    }

    // On JACK the ports die with their server without a word from RtMidi: a watch of our own
    // hears the server's shutdown, and the tool then ends instead of playing to nobody. It is
    // made before the ports, so no shutdown can fall between the ports and the watch.
    std::unique_ptr<CJackServerWatch> watch;
    if (arguments.backend == CRtMidiService::Backend::Jack) {
        watch = std::make_unique<CJackServerWatch>(arguments.name + " watch");
    }
    CRtMidiService service(arguments.name);
    MidiResult result;
    {
        std::lock_guard lock(sendMutex);
        out = service.OpenVirtualOut(arguments.backend, kOutPortName, result);
    }
    if (!result.Ok()) {
        Error(std::string("cannot make the ") + BackendName(arguments.backend) +
              " output port: " + result.errorText);
        return kExitFailed;
    }
    auto in = service.OpenVirtualIn(
        arguments.backend, kInPortName,
        [&host](std::span<const std::uint8_t> message) { host.OnMessageFromProgram(message); },
        result);
    if (in == nullptr || !(result = in->Start()).Ok()) {
        Error(std::string("cannot make the ") + BackendName(arguments.backend) +
              " input port: " + result.errorText);
        std::lock_guard lock(sendMutex);
        out.reset();
        return kExitFailed;
    }

    std::string modelName;
    host.Access([&](CVirtualMotifES &model) { modelName = model.GetModelName(); });
    const std::string prefix = std::string(BackendName(arguments.backend)) + ": ";
    {
        std::lock_guard lock(outputMutex);
        std::cout << "caldera-sim: ready: " << modelName << " receives on \"" << prefix
                  << arguments.name << " In:" << kInPortName << "\" and replies on \"" << prefix
                  << arguments.name << " Out:" << kOutPortName << "\"" << std::endl;
    }

    constexpr timespec kWatchInterval{0, 200'000'000};
    int stopSignal = 0;
    while (stopSignal == 0) {
        const int taken = watch != nullptr && watch->IsWatching()
                              ? sigtimedwait(&stopSignals, nullptr, &kWatchInterval)
                              : sigwaitinfo(&stopSignals, nullptr);
        if (taken > 0) {
            stopSignal = taken;
        } else if (watch != nullptr && watch->Lost()) {
            // Closing clients of a dead server can wait for ever: stop the replies, say why and
            // leave the clients behind.
            host.Stop();
            (void)in.release();
            {
                std::lock_guard lock(sendMutex);
                (void)out.release();
            }
            std::lock_guard lock(outputMutex);
            std::cout << std::flush;
            Error("the JACK server went away; stopping");
            std::cerr << std::flush;
            std::_Exit(kExitFailed);
        }
    }

    // Close the input first so no new request arrives, then stop the replies, then the output.
    in.reset();
    host.Stop();
    {
        std::lock_guard lock(sendMutex);
        out.reset();
    }
    {
        std::lock_guard lock(outputMutex);
        std::cout << "caldera-sim: stopped by " << (stopSignal == SIGINT ? "SIGINT" : "SIGTERM")
                  << std::endl;
    }
    return kExitOk;
}

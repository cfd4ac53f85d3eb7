#include "CliCommand.h"
#include "CliFiles.h"
#include "CliLocation.h"

#include <iostream>

#ifdef CALDERA_HAVE_PLATFORM
#include "CliMidi.h"
#include "device/CPerformanceTransfer.h"
#include "midi/MidiBufferVector.h"
#endif

#include <string>
#include <vector>

namespace {

constexpr const char *kCommand = "store";

void PrintUsage(std::ostream &out)
{
    out << "usage: caldera-cli store FILE --out PORT --to USER:n [--in PORT]\n\n"
           "Stores a performance file (.prf or .syx, header to footer) into user performance n\n"
           "(1-128) as the editor's Store to does: the first and last message are re-addressed\n"
           "to the location (their checksums repaired), every message is sent followed by the\n"
           "interval, then the write to flash (11 00 00). With --in the instrument must first\n"
           "answer the identity request.\n";
}

#ifdef CALDERA_HAVE_PLATFORM
/// Stores the file's messages; "" or the error text. sent counts the messages that went out.
std::string StorePerformance(const std::vector<std::uint8_t> &bytes, const std::string &inPort,
                             const std::string &outPort, int location, int &sent)
{
    const CQuietStderr quiet;
    CCliInstrument instrument;
    CPerformanceTransfer transfer(instrument.Device());
    MidiBufferVector dump;
    if (!transfer.ReadPerformanceDump(bytes, dump)) {
        return "not a performance dump (bulk header, blocks, bulk footer)";
    }
    std::string error;
    if (!instrument.Open(inPort, outPort, error) ||
        (!inPort.empty() && !instrument.Connect(inPort, kCliDefaultTimeoutMs, error))) {
        return error;
    }
    int wentOut = 0;
    bool flashed = false;
    transfer.Store(
        dump, location, StorePacing::PacedWithFlash,
        [&wentOut](bool ok) {
            if (ok) {
                ++wentOut;
            }
        },
        [&flashed](bool ok) { flashed = ok; });
    const auto limit = std::chrono::milliseconds(static_cast<long long>(dump.Size() + 1) *
                                                 (instrument.Device().GetInterval() + 3000));
    const bool drained = instrument.Drain(limit);
    // The done callbacks are posted; run the last of them.
    instrument.Dispatcher().RunUntil([] { return false; }, std::chrono::milliseconds(20));
    sent = wentOut;
    if (!drained || !flashed || wentOut != static_cast<int>(dump.Size())) {
        const std::string portError = instrument.FirstError();
        return portError.empty() ? "the MIDI output did not take every message" : portError;
    }
    return "";
}
#endif

int RunStore(const std::vector<std::string> &args)
{
    if (CliWantsHelp(args)) {
        PrintUsage(std::cout);
        return kCliOk;
    }
    std::string path;
    std::string inPort;
    std::string outPort;
    std::string target;
    int location = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--in" || arg == "--out" || arg == "--to") {
            if (i + 1 >= args.size()) {
                CliError(kCommand, arg + " needs a value");
                return kCliUsage;
            }
            const std::string &value = args[++i];
            if (arg == "--in") {
                inPort = value;
            } else if (arg == "--out") {
                outPort = value;
            } else {
                target = value;
                location = ParseUserPerformance(value);
                if (location < 0) {
                    CliError(kCommand,
                             "--to takes USER:n with n from 1 to 128, not \"" + value + "\"");
                    return kCliUsage;
                }
            }
        } else if (!arg.empty() && arg[0] == '-') {
            CliError(kCommand, "unknown option " + arg);
            return kCliUsage;
        } else if (path.empty()) {
            path = arg;
        } else {
            CliError(kCommand, "takes one file");
            return kCliUsage;
        }
    }
    if (path.empty() || outPort.empty() || location < 0) {
        PrintUsage(std::cerr);
        return kCliUsage;
    }
    std::vector<std::uint8_t> bytes;
    if (!CliReadFile(kCommand, path, bytes)) {
        return kCliFailed;
    }
#ifdef CALDERA_HAVE_PLATFORM
    int sent = 0;
    const std::string error = StorePerformance(bytes, inPort, outPort, location, sent);
    if (!error.empty()) {
        CliError(kCommand, error);
        return kCliFailed;
    }
    std::cout << "stored " << sent << " messages into " << target << " on " << outPort << '\n';
    return kCliOk;
#else
    CliError(kCommand, "this build has no MIDI services");
    return kCliFailed;
#endif
}

const CliRegistration kRegistration({kCommand, "store a performance file into USER:n", RunStore});

} // namespace

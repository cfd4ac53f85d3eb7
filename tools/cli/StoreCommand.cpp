/*
 * Writes a performance file into one of the instrument's user locations. RunStore checks the
 * options and reads the file; StorePerformance checks the whole dump before it opens a port, then
 * hands it to the transfer and runs the dispatcher until the store has reported its end. One
 * callback follows the single messages, a second one gives the final result, and only that second
 * result decides about success. Errors come back as text, with an empty string for success.
 */
#include "CliCommand.h"
#include "CliFiles.h"
#include "CliLocation.h"

#include <iostream>

#ifdef CALDERA_HAVE_PLATFORM
#include "CliMidi.h"
#include "device/CPerformanceTransfer.h"
#include "device/PerformanceCapture.h"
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
           "answer the identity request. Nothing is sent unless every block has a right byte\n"
           "count and checksum and belongs to one performance; the first message the port\n"
           "refuses ends the store before the footer and the write to flash.\n";
}

#ifdef CALDERA_HAVE_PLATFORM
/// Stores the file's messages; "" or the error text. sent counts the messages that went out.
std::string StorePerformance(const std::vector<std::uint8_t> &bytes, const std::string &inPort,
                             const std::string &outPort, int location, const std::string &target,
                             int &sent)
{
    const CQuietStderr quiet;
    CCliInstrument instrument;
    CPerformanceTransfer transfer(instrument.Device());
    MidiBufferVector dump;
    // The transfer can read the dump while the ports are still closed, so a file of the wrong kind
    // is turned away without opening one.
    if (!transfer.ReadPerformanceDump(bytes, dump)) {
        return "not a performance dump (bulk header, blocks, bulk footer); nothing sent";
    }
    // Every block is checked before the first goes out: the instrument drops a damaged block and
    // keeps the old one, which would leave the target a mix of two performances.
    const std::string fault = CheckPerformanceDump(dump);
    if (!fault.empty()) {
        return fault + "; nothing sent, " + target + " was not written";
    }
    std::string error;
    // Connect runs only after Open has succeeded, and only when an input port was named. Without
    // one no answer can be heard, so the store goes ahead with no identity check.
    if (!instrument.Open(inPort, outPort, error) ||
        (!inPort.empty() && !instrument.Connect(inPort, kCliDefaultTimeoutMs, error))) {
        return error;
    }
    // The callbacks below fill these by reference. If four messages are taken and the fifth is
    // refused, heard ends at 5, wentOut at 4 and firstRefused at 5. firstRefused counts from 1, to
    // fit the error text, and keeps -1 while nothing was refused.
    int wentOut = 0;
    int heard = 0;
    int firstRefused = -1;
    bool finished = false;
    bool flashed = false;
    transfer.Store(
        dump, location, StorePacing::PacedWithFlash,
        [&](bool ok) {
            ++heard;
            if (ok) {
                ++wentOut;
            } else if (firstRefused < 0) {
                firstRefused = heard;
            }
        },
        [&](bool ok) {
            // finished is set whatever the result, so that a failed store also ends the wait below
            // instead of using up the limit.
            flashed = ok;
            finished = true;
        });
    // The extra one stands for the write to flash that follows the messages. A dump of 22 messages
    // at an interval of 10 ms gets 23 * 3010 = 69230 ms.
    const auto limit = std::chrono::milliseconds(static_cast<long long>(dump.Size() + 1) *
                                                 (instrument.Device().GetInterval() + 3000));
    const bool done = instrument.Dispatcher().RunUntil([&] { return finished; }, limit);
    sent = wentOut;
    if (!done) {
        // No final result came, so it is unknown whether the write took place; the text therefore
        // says "may not" where the failure below says "was not".
        return "the MIDI output did not take the messages in time; " + target +
               " may not have been written";
    }
    if (!flashed) {
        const std::string portError = instrument.FirstError();
        // When no message was refused, the step that failed must be the write to flash, so that is
        // what the text names.
        const std::string which = firstRefused > 0 ? "message " + std::to_string(firstRefused) +
                                                         " of " + std::to_string(dump.Size())
                                                   : std::string("the write to flash");
        return which + " was not sent" + (portError.empty() ? "" : " (" + portError + ")") +
               "; nothing after it went out, " + target + " was not written";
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
    // A negative value means that no usable --to was given. ParseUserPerformance reports a bad
    // value the same way, so the check after the loop needs no separate flag.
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
    // The input port is not asked for here because --in is optional.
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
    const std::string error = StorePerformance(bytes, inPort, outPort, location, target, sent);
    if (!error.empty()) {
        CliError(kCommand, error);
        return kCliFailed;
    }
    // Shows the location as it was typed, not the parsed number.
    std::cout << "stored " << sent << " messages into " << target << " on " << outPort << '\n';
    return kCliOk;
#else
    CliError(kCommand, "this build has no MIDI services");
    return kCliFailed;
#endif
}

const CliRegistration kRegistration({kCommand, "store a performance file into USER:n", RunStore});

} // namespace

#include "CliCommand.h"
#include "CliFiles.h"
#include "CliLocation.h"

#include <iostream>

#ifdef CALDERA_HAVE_PLATFORM
#include "CliMidi.h"
#include "device/ParameterAddress.h"
#include "device/PerformanceCapture.h"
#include "midi/CBuffer.h"
#include "midi/MidiBufferVector.h"
#endif

#include <string>
#include <vector>

namespace {

constexpr const char *kCommand = "receive";
constexpr int kDefaultTimeoutMs = 5000;

void PrintUsage(std::ostream &out)
{
    out << "usage: caldera-cli receive --in PORT --out PORT -o FILE [--location USER:n] "
           "[--timeout MS]\n\n"
           "Connects to the instrument (identity request), asks for the performance edit buffer\n"
           "(or user performance n, 1-128) and writes the whole performance to FILE as the\n"
           "editor's Save to File does: the messages as the instrument sent them, header to\n"
           "footer. An existing FILE is replaced only once the new one is complete.\n"
           "--timeout is how long to wait for each answer (default 5000 ms).\n"
           "`caldera-cli ports` lists the ports; \"Caldera Virtual Motif ES\" is built in.\n";
}

#ifdef CALDERA_HAVE_PLATFORM
/// The capture list of a whole performance, with the header and footer of location.
void SetCaptureList(MidiBufferVector &capture, int location)
{
    SetWholePerformanceCaptureList(capture);
    auto &addresses = capture.CaptureAddresses().Items();
    addresses.front() = static_cast<std::uint32_t>((CMotifES::kBulkHeaderHigh << 16) | location);
    addresses.back() = static_cast<std::uint32_t>((CMotifES::kBulkFooterHigh << 16) | location);
}

/// True when capture holds the list's blocks once each, in the list's order.
bool IsComplete(const MidiBufferVector &capture)
{
    const auto &addresses = capture.CaptureAddresses().Items();
    if (capture.Size() != addresses.size()) {
        return false;
    }
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (static_cast<std::uint32_t>(capture[i]->Address()) != addresses[i]) {
            return false;
        }
    }
    return true;
}

bool FooterArrived(const MidiBufferVector &capture)
{
    return !capture.Empty() && static_cast<std::uint32_t>(capture[capture.Size() - 1]->Address()) ==
                                   capture.CaptureAddresses().Items().back();
}

/// Receives the performance into bytes; "" or the error text.
std::string ReceivePerformance(const std::string &inPort, const std::string &outPort, int location,
                               int timeoutMs, std::vector<std::uint8_t> &bytes, std::size_t &blocks)
{
    const CQuietStderr quiet;
    CCliInstrument instrument;
    std::string error;
    if (!instrument.Open(inPort, outPort, error) || !instrument.Connect(inPort, timeoutMs, error)) {
        return error;
    }
    CMotifES &device = instrument.Device();
    MidiBufferVector &capture = device.GetCaptureVector();
    SetCaptureList(capture, location);
    if (!device.SendHex(device.BuildBulkRequest(location))) {
        const std::string portError = instrument.FirstError();
        return portError.empty() ? "the request could not be sent on " + outPort : portError;
    }
    // Each block that arrives gives the instrument another timeoutMs for the next one.
    std::size_t seen = 0;
    while (!FooterArrived(capture)) {
        instrument.Dispatcher().RunUntil(
            [&] { return capture.Size() != seen || FooterArrived(capture); },
            std::chrono::milliseconds(timeoutMs));
        if (capture.Size() == seen && !FooterArrived(capture)) {
            break;
        }
        seen = capture.Size();
    }
    if (capture.Empty()) {
        return NoAnswerText(inPort, timeoutMs);
    }
    if (!IsComplete(capture)) {
        return "incomplete dump: " + std::to_string(capture.Size()) + " of " +
               std::to_string(capture.CaptureAddresses().Size()) +
               " blocks arrived in order; nothing written";
    }
    for (const auto &block : capture) {
        if (!IsIntactBlock(*block)) {
            return "damaged block at " + AddressText(block->Address()) +
                   " (byte count or checksum wrong); nothing written";
        }
    }
    CBuffer whole;
    capture.Concatenate(whole);
    bytes = whole.Bytes();
    blocks = capture.Size();
    return "";
}
#endif

int RunReceive(const std::vector<std::string> &args)
{
    if (CliWantsHelp(args)) {
        PrintUsage(std::cout);
        return kCliOk;
    }
    std::string inPort;
    std::string outPort;
    std::string path;
    int location = kCliEditBufferLocation;
    int timeoutMs = kDefaultTimeoutMs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        const bool takesValue = arg == "--in" || arg == "--out" || arg == "-o" ||
                                arg == "--location" || arg == "--timeout";
        if (!takesValue || i + 1 >= args.size()) {
            CliError(kCommand, "unknown or incomplete option " + arg);
            return kCliUsage;
        }
        const std::string &value = args[++i];
        if (arg == "--in") {
            inPort = value;
        } else if (arg == "--out") {
            outPort = value;
        } else if (arg == "-o") {
            path = value;
        } else if (arg == "--location") {
            const int parsed = ParseUserPerformance(value);
            if (parsed < 0) {
                CliError(kCommand,
                         "--location takes USER:n with n from 1 to 128, not \"" + value + "\"");
                return kCliUsage;
            }
            location = parsed;
        } else {
            const int parsed = ParseMilliseconds(value);
            if (parsed <= 0) {
                CliError(kCommand,
                         "--timeout takes a number of milliseconds, not \"" + value + "\"");
                return kCliUsage;
            }
            timeoutMs = parsed;
        }
    }
    if (inPort.empty() || outPort.empty() || path.empty()) {
        PrintUsage(std::cerr);
        return kCliUsage;
    }
#ifdef CALDERA_HAVE_PLATFORM
    std::vector<std::uint8_t> bytes;
    std::size_t blocks = 0;
    const std::string error =
        ReceivePerformance(inPort, outPort, location, timeoutMs, bytes, blocks);
    if (!error.empty()) {
        CliError(kCommand, error);
        return kCliFailed;
    }
    if (!CliWriteFile(kCommand, path, bytes)) {
        return kCliFailed;
    }
    std::cout << "received " << blocks << " messages (" << bytes.size() << " bytes) from " << inPort
              << " into " << path << '\n';
    return kCliOk;
#else
    CliError(kCommand, "this build has no MIDI services");
    return kCliFailed;
#endif
}

const CliRegistration kRegistration({kCommand,
                                     "receive the performance edit buffer (or USER:n) into a file",
                                     RunReceive});

} // namespace

/*
 * Fetches one performance from an instrument over a pair of MIDI ports and saves the received
 * bytes. RunReceive checks the options and the output path, ReceivePerformance keeps the whole
 * exchange in memory, and only a dump found complete reaches CliWriteFile. The exchange has a
 * fixed order: open the ports, connect, request, wait for the blocks, check them. Errors travel
 * back as text, with an empty string for success, and RunReceive prints them. Without
 * CALDERA_HAVE_PLATFORM the options are still checked, but the command then ends in failure.
 */
#include "CliCommand.h"
#include "CliFiles.h"
#include "CliLocation.h"

#include <iostream>

#ifdef CALDERA_HAVE_PLATFORM
#include "CliMidi.h"
#include "device/CPerformanceTransfer.h"
#include "device/ParameterAddress.h"
#include "device/PerformanceCapture.h"

#include <algorithm>
#include <chrono>
#endif

#include <string>
#include <vector>

namespace {

constexpr const char *kCommand = "receive";
/// What the whole receive allows per expected block on top of the timeout.
constexpr int kCliBlockAllowanceMs = 250;

void PrintUsage(std::ostream &out)
{
    out << "usage: caldera-cli receive --in PORT --out PORT -o FILE [--location USER:n] "
           "[--timeout MS]\n\n"
           "Connects to the instrument (identity request), asks for the performance edit buffer\n"
           "(or user performance n, 1-128) and writes the whole performance to FILE as the\n"
           "editor's Save to File does: the messages as the instrument sent them, header to\n"
           "footer. An existing FILE is replaced only once the new one is complete.\n"
           "--timeout is how long to wait for each answer (default 5000 ms); the whole\n"
           "performance must arrive within the timeout plus 250 ms per block.\n"
           "`caldera-cli ports` lists the ports; \"Caldera Virtual Motif ES\" is built in.\n";
}

#ifdef CALDERA_HAVE_PLATFORM
/// Receives the performance into bytes; "" or the error text.
std::string ReceivePerformance(const std::string &inPort, const std::string &outPort, int location,
                               int timeoutMs, std::vector<std::uint8_t> &bytes, std::size_t &blocks)
{
    // Declared before the instrument and therefore destroyed after it, so it still holds while the
    // instrument is torn down.
    const CQuietStderr quiet;
    CCliInstrument instrument;
    std::string error;
    // Connect is tried only once Open has succeeded; whichever of the two fails leaves its reason
    // in error.
    if (!instrument.Open(inPort, outPort, error) || !instrument.Connect(inPort, timeoutMs, error)) {
        return error;
    }
    CPerformanceTransfer transfer(instrument.Device());
    // The port's own error says more than the general text, so it is preferred when there is one.
    if (!transfer.RequestPerformance(location)) {
        const std::string portError = instrument.FirstError();
        return portError.empty() ? "the request could not be sent on " + outPort : portError;
    }
    // Each block that arrives gives the instrument another timeoutMs for the next one, within a
    // deadline for the whole performance: a sender that repeats itself cannot hold the receive.
    const std::size_t expected = WholePerformanceBlocks().size();
    // With a timeout of 5000 ms and, say, 22 expected blocks this gives 5000 + 22 * 250 = 10500
    // ms. The cast makes the sum a long long, so a large timeout does not overflow an int.
    const auto whole = std::chrono::milliseconds(timeoutMs + static_cast<long long>(expected) *
                                                                 kCliBlockAllowanceMs);
    const auto deadline = std::chrono::steady_clock::now() + whole;
    std::size_t seen = 0;
    bool late = false;
    // The footer ends the loop normally. The count ends it too when one block more than expected
    // has arrived without a footer, so surplus blocks do not keep it running until the deadline.
    while (!transfer.FooterArrived() && transfer.BlocksArrived() <= expected) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast cuts off fractions, so less than one millisecond left already counts as late.
        if (left.count() <= 0) {
            late = true;
            break;
        }
        // Wakes as soon as the block count changes or the footer is in. The wait is the smaller of
        // the two limits: with 1200 ms left before the deadline and a timeout of 5000 ms, it lasts
        // at most 1200 ms.
        instrument.Dispatcher().RunUntil(
            [&] { return transfer.BlocksArrived() != seen || transfer.FooterArrived(); },
            std::min(left, std::chrono::milliseconds(timeoutMs)));
        // Nothing new came during the wait. Either the deadline cut it short, or the instrument
        // fell silent for a full timeout; late keeps the two apart for the error text below.
        if (transfer.BlocksArrived() == seen && !transfer.FooterArrived()) {
            late = std::chrono::steady_clock::now() >= deadline;
            break;
        }
        // Takes the current count instead of adding one, since several blocks can arrive during a
        // single wait.
        seen = transfer.BlocksArrived();
    }
    // The verdict comes from the received blocks and not from the way the loop ended; late only
    // chooses the wording for an incomplete dump.
    const ReceiveCheck check = transfer.CheckReceived();
    switch (check.status) {
    case ReceiveStatus::NothingArrived: {
        // It answered the identity request, so it is there: in another mode it keeps its
        // performance to itself.
        const std::string mode = instrument.ModeProblem(inPort, timeoutMs);
        return mode.empty() ? NoAnswerText(inPort, timeoutMs) : mode;
    }
    case ReceiveStatus::Incomplete:
        // A negative address means that no block was repeated. This is tested before late because
        // a sender that repeats itself can also run into the deadline, and the repetition is the
        // more useful thing to report.
        if (check.repeatedAddress >= 0) {
            return "block " + AddressText(check.repeatedAddress) +
                   " arrived a second time; nothing written";
        }
        if (late) {
            return "the whole performance did not arrive within " + std::to_string(whole.count()) +
                   " ms (" + std::to_string(check.blocks) + " of " +
                   std::to_string(check.expected) + " blocks); nothing written";
        }
        return "incomplete dump: " + std::to_string(check.blocks) + " of " +
               std::to_string(check.expected) + " blocks arrived in order; nothing written";
    case ReceiveStatus::Damaged:
        return "damaged block at " + AddressText(check.damagedAddress) +
               " (byte count or checksum wrong); nothing written";
    case ReceiveStatus::Complete:
        break;
    }
    // The output parameters are filled only here, after the check came out complete; each error
    // return leaves them as the caller passed them.
    bytes = transfer.ReceivedBytes();
    blocks = check.blocks;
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
    int timeoutMs = kCliDefaultTimeoutMs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // Each option of this command takes a value, so an unknown word and a known option at the
        // end of the line are reported alike. An option given twice keeps its last value.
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
            // Zero is refused along with negative results, as it would leave no time to wait for a
            // block.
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
    // Find out now, not after the whole exchange, that the file cannot be written.
    std::string unwritable;
    if (!CliCanWrite(path, unwritable)) {
        CliError(kCommand, "cannot write " + path + ": " + unwritable);
        return kCliFailed;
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

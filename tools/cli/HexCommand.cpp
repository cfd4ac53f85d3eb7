/*
 * Prints the messages of one file as hex text, a line each: the bytes are read whole, split with
 * the Motif ES buffer factory, and each resulting message supplies its own text.
 */
#include "CliCommand.h"
#include "CliFiles.h"
#include "device/CMotifES_Buffer.h"
#include "midi/MidiBufferVector.h"

#include <iostream>
#include <string>

namespace {

const char *const kName = "hex";

const char *const kHelp =
    "usage: caldera-cli hex FILE\n"
    "\n"
    "Prints every System Exclusive message of FILE (.syx, .prf) as hex text, one message per\n"
    "line (\"F0 43 10 7F 00 30 00 52 7F F7\"). Bytes after the last F7 are not printed.\n";

int Run(const std::vector<std::string> &args)
{
    if (CliWantsHelp(args)) {
        std::cout << kHelp;
        return kCliOk;
    }
    // A lone "-" is taken as a file name; longer words with a leading dash are refused as options.
    if (args.size() != 1 || (args[0].size() > 1 && args[0][0] == '-')) {
        CliError(kName, "expects exactly one FILE (see caldera-cli hex --help)");
        return kCliUsage;
    }
    std::vector<std::uint8_t> bytes;
    if (!CliReadFile(kName, args[0], bytes)) {
        return kCliFailed;
    }
    CBuffer source;
    source.SetData(bytes);
    MidiBufferVector list;
    list.Split(source, CMotifESBufferFactory(), true);
    for (const auto &message : list) {
        std::cout << message->GetHexText() << '\n';
    }
    // A file that splits into no messages prints nothing and still succeeds.
    return kCliOk;
}

const CliRegistration kRegistration{{kName, "print the SysEx messages of a file as hex text", Run}};

} // namespace

#include "CliCommand.h"
#include "CliFiles.h"
#include "midi/HexText.h"

#include <iostream>
#include <limits>
#include <string>

namespace {

const char *const kName = "unhex";

const char *const kHelp =
    "usage: caldera-cli unhex [FILE|-] -o OUT\n"
    "\n"
    "Reads hex text (\"F0 43 10 ...\", bytes separated by blanks, tabs or line breaks) from FILE,\n"
    "or from standard input when FILE is - or missing, and writes the bytes to the binary file\n"
    "OUT. An existing OUT is replaced only when the new file was written completely.\n"
    "\n"
    "  -o OUT, --output OUT   the file to write\n";

int Run(const std::vector<std::string> &args)
{
    if (CliWantsHelp(args)) {
        std::cout << kHelp;
        return kCliOk;
    }
    std::string input;
    std::string output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "-o" || arg == "--output") {
            if (i + 1 >= args.size() || !output.empty()) {
                CliError(kName, "-o needs exactly one OUT file (see caldera-cli unhex --help)");
                return kCliUsage;
            }
            output = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            CliError(kName, "unknown option " + arg + " (see caldera-cli unhex --help)");
            return kCliUsage;
        } else if (input.empty()) {
            input = arg;
        } else {
            CliError(kName, "expects at most one input FILE (see caldera-cli unhex --help)");
            return kCliUsage;
        }
    }
    if (output.empty()) {
        CliError(kName, "missing -o OUT (see caldera-cli unhex --help)");
        return kCliUsage;
    }
    std::string text;
    if (!CliReadText(kName, input.empty() ? "-" : input, text)) {
        return kCliFailed;
    }
    const auto bytes = ParseHexText(text, std::numeric_limits<std::size_t>::max());
    return CliWriteFile(kName, output, bytes) ? kCliOk : kCliFailed;
}

const CliRegistration kRegistration{{kName, "turn hex text into a binary .syx file", Run}};

} // namespace

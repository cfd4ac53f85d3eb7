#include "CliCommand.h"

#include <algorithm>
#include <iostream>

std::vector<CliCommand> &CliCommands()
{
    static std::vector<CliCommand> commands;
    return commands;
}

CliRegistration::CliRegistration(CliCommand command)
{
    CliCommands().push_back(std::move(command));
}

bool CliWantsHelp(const std::vector<std::string> &args)
{
    return std::any_of(args.begin(), args.end(),
                       [](const std::string &a) { return a == "--help" || a == "-h"; });
}

void CliError(const std::string &command, const std::string &message)
{
    std::cerr << "caldera-cli: " << command << ": " << message << '\n';
}

namespace {

void PrintUsage(std::ostream &out)
{
    auto commands = CliCommands();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand &a, const CliCommand &b) { return a.name < b.name; });
    out << "usage: caldera-cli COMMAND [ARG...]\n"
           "       caldera-cli COMMAND --help\n\n"
           "Tools for Motif ES performance files (.syx, .prf) and SysEx text.\n\n"
           "commands:\n";
    for (const auto &c : commands) {
        out << "  " << c.name << std::string(c.name.size() < 16 ? 16 - c.name.size() : 1, ' ')
            << c.summary << '\n';
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintUsage(std::cerr);
        return kCliUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintUsage(std::cout);
        return kCliOk;
    }
    for (const auto &c : CliCommands()) {
        if (c.name == args[0]) {
            return c.run(std::vector<std::string>(args.begin() + 1, args.end()));
        }
    }
    CliError(args[0], "unknown command (see caldera-cli --help)");
    return kCliUsage;
}

#include "CliCommand.h"
#include "platform/AppIdentity.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <thread>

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

namespace {

std::atomic<int> g_stopSignal{0};
std::mutex g_portsMutex; // guards g_portsOpen against the signal thread's look at it
int g_portsOpen = 0;

/// Takes SIGINT and SIGTERM on a thread of its own (they are blocked everywhere else): with ports
/// open the command is asked to stop and close them, otherwise the signal ends the program as
/// it would have without this thread. A second signal always ends it.
void WatchStopSignals(sigset_t signals)
{
    int signal = 0;
    if (sigwait(&signals, &signal) != 0) {
        return;
    }
    std::unique_lock lock(g_portsMutex);
    g_stopSignal = signal;
    const bool asked = g_portsOpen > 0;
    lock.unlock();
    if (asked) {
        if (sigwait(&signals, &signal) != 0) {
            return;
        }
    }
    std::signal(signal, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    std::raise(signal);
}

} // namespace

void CliError(const std::string &command, const std::string &message)
{
    if (CliStopSignal() != 0) {
        return;
    }
    std::cerr << "caldera-cli: " << command << ": " << message << '\n';
}

int CliStopSignal()
{
    return g_stopSignal;
}

CliPortsOpen::CliPortsOpen()
{
    std::lock_guard lock(g_portsMutex);
    ++g_portsOpen;
}

CliPortsOpen::~CliPortsOpen()
{
    std::lock_guard lock(g_portsMutex);
    --g_portsOpen;
}

namespace {

void PrintUsage(std::ostream &out)
{
    auto commands = CliCommands();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand &a, const CliCommand &b) { return a.name < b.name; });
    out << "usage: caldera-cli COMMAND [ARG...]\n"
           "       caldera-cli COMMAND --help\n"
           "       caldera-cli --version\n\n"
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
    if (args[0] == "--version") {
        std::cout << "caldera-cli " << AppIdentity::kVersion << '\n';
        return kCliOk;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintUsage(std::cout);
        return kCliOk;
    }
    // Blocked before any other thread starts (the MIDI libraries' threads inherit the mask).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::thread(WatchStopSignals, stopSignals).detach();
    for (const auto &c : CliCommands()) {
        if (c.name == args[0]) {
            const int code = c.run(std::vector<std::string>(args.begin() + 1, args.end()));
            if (const int signal = CliStopSignal(); signal != 0) {
                std::cerr << "caldera-cli: " << c.name << ": stopped by "
                          << (signal == SIGINT ? "SIGINT" : "SIGTERM") << "; ports closed\n";
                return 128 + signal;
            }
            return code;
        }
    }
    CliError(args[0], "unknown command (see caldera-cli --help)");
    return kCliUsage;
}

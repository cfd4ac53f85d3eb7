#pragma once

#include <functional>
#include <string>
#include <vector>

/// One sub-command of caldera-cli. Each command lives in its own .cpp and registers itself with a
/// static `CliRegistration`, so adding a command touches no shared file.
struct CliCommand
{
    std::string name;
    std::string summary; ///< one line for the command list of `caldera-cli --help`
    /// Runs the command with the arguments after its name. Returns the exit code:
    /// 0 success, 1 a file or port could not be used, 2 wrong usage.
    std::function<int(const std::vector<std::string> &args)> run;
};

/// The commands in registration order (static initialisation order, so sorted by name for output).
std::vector<CliCommand> &CliCommands();

struct CliRegistration
{
    explicit CliRegistration(CliCommand command);
};

/// Exit codes shared by every command.
constexpr int kCliOk = 0;
constexpr int kCliFailed = 1;
constexpr int kCliUsage = 2;
/// How long the commands that talk to the instrument wait for an answer unless told otherwise.
constexpr int kCliDefaultTimeoutMs = 5000;

/// True when args holds "--help" or "-h".
bool CliWantsHelp(const std::vector<std::string> &args);

/// Writes "caldera-cli: <command>: <message>" to stderr as one line. Silent once the command was
/// stopped by a signal: then the one line says that instead.
void CliError(const std::string &command, const std::string &message);

/// SIGINT or SIGTERM once one arrived, 0 before. The commands that talk to MIDI ports look at it
/// while they wait, give up, close their ports and return; the program then exits 128 + signal.
int CliStopSignal();

/// While one lives, a stop signal only asks the command to end (CliStopSignal) instead of ending
/// the program at once: it has ports to close first.
class CliPortsOpen
{
  public:
    CliPortsOpen();
    ~CliPortsOpen();
    CliPortsOpen(const CliPortsOpen &) = delete;
    CliPortsOpen &operator=(const CliPortsOpen &) = delete;
};

/*
 * Lists the MIDI ports, inputs before outputs, and registers itself as the "ports" command. The
 * names and problems are collected while the standard error is muted and printed after the muting
 * has ended, since CliError would otherwise write into the void. In a build without the platform
 * layer the help still works, but the listing fails.
 */
#include "CliCommand.h"

#include <iostream>

#ifdef CALDERA_HAVE_PLATFORM
#include "CliMidi.h"
#include "platform/MidiServices.h"

#include <string>
#include <vector>
#endif

namespace {

int RunPorts(const std::vector<std::string> &args)
{
    if (CliWantsHelp(args)) {
        std::cout << "usage: caldera-cli ports\n\n"
                     "Lists the MIDI input and output ports of every available MIDI service,\n"
                     "one per line as \"in  NAME\" and \"out NAME\", the in-process virtual\n"
                     "instrument (\"Caldera Virtual Motif ES\") last.\n";
        return kCliOk;
    }
    if (!args.empty()) {
        CliError("ports", "takes no arguments");
        return kCliUsage;
    }
#ifdef CALDERA_HAVE_PLATFORM
    // Declared before the services, so it is destroyed after them.
    const CliPortsOpen portsOpen;
    std::vector<std::string> ins;
    std::vector<std::string> outs;
    std::vector<std::string> problems;
    {
        // The MIDI libraries print their own diagnostics while they probe; the problems below
        // say what matters in one line each.
        const CQuietStderr quiet;
        // Declared after quiet and so destroyed before it: what the libraries print while closing
        // is muted as well.
        const auto services = MakeMidiServices();
        IMidiService &service = services->Service();
        ins = service.GetPortNames(MidiDirection::In);
        outs = service.GetPortNames(MidiDirection::Out);
        problems = services->System().GetProblems();
    }
    for (const auto &name : ins) {
        std::cout << "in  " << name << '\n';
    }
    for (const auto &name : outs) {
        std::cout << "out " << name << '\n';
    }
    // Problems leave the exit status at kCliOk, since the ports that were found have been listed.
    for (const auto &problem : problems) {
        CliError("ports", problem);
    }
    return kCliOk;
#else
    CliError("ports", "this build has no MIDI services");
    return kCliFailed;
#endif
}

const CliRegistration kRegistration({"ports",
                                     "list the MIDI input and output ports of every MIDI service",
                                     RunPorts});

} // namespace

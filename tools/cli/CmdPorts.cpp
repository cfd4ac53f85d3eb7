#include "CliCommand.h"

#include <iostream>

#ifdef CALDERA_HAVE_PLATFORM
#include "platform/MidiServices.h"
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
    const auto services = MakeMidiServices();
    IMidiService &service = services->Service();
    for (const auto &name : service.GetPortNames(MidiDirection::In)) {
        std::cout << "in  " << name << '\n';
    }
    for (const auto &name : service.GetPortNames(MidiDirection::Out)) {
        std::cout << "out " << name << '\n';
    }
    for (const auto &problem : services->System().GetProblems()) {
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

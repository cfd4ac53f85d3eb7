/*
 * Scans the arguments from left to right and writes the answer to the first informational switch
 * into the given stream. It only reads argv, so the other options remain there for whoever parses
 * them next.
 */
#include "app/CommandLine.h"

#include "platform/AppIdentity.h"

#include <cstring>

std::optional<int> AnswerInfoSwitch(int argc, const char *const *argv, std::ostream &out)
{
    // Starts at 1 because argv[0] is conventionally the program name.
    for (int i = 1; i < argc; ++i) {
        // The whole argument has to match, so "--version=1" is not taken for the switch.
        if (std::strcmp(argv[i], "--version") == 0) {
            out << "caldera " << AppIdentity::kVersion << '\n';
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            out << "usage: caldera [--use-virtual-instrument-if-unset] [QT-OPTION]...\n"
                   "       caldera --version | --help\n\n"
                   "Editor for the Performance mode and the System settings of the Motif ES\n"
                   "synthesizer (ES6, ES7, ES8) over MIDI. The MIDI ports are chosen in\n"
                   "Setup > MIDI Setup and remembered by name; the built-in \"Caldera Virtual\n"
                   "Motif ES\" can be chosen to try the editor without the instrument.\n\n"
                   "  --use-virtual-instrument-if-unset\n"
                   "              store the virtual instrument as both MIDI ports when none are\n"
                   "              chosen yet, then end without opening the window\n"
                   "  --version   print the version and end\n"
                   "  --help      print this text and end\n\n"
                   "The toolkit's own options (for example -platform, -style) are accepted too.\n"
                   "A second start while the editor runs ends at once.\n";
            return 0;
        }
    }
    // Reached for unknown arguments too, including --use-virtual-instrument-if-unset: the help
    // text lists it, but it is not acted on here.
    return std::nullopt;
}

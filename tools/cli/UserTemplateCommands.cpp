// Commands for templates of one's own: write a built-in template out to change it, and check a
// changed one the way the editor checks it when it starts.
#include "CliCommand.h"

#ifdef CALDERA_HAVE_PLATFORM
#include "binding/TemplateCheck.h"
#include "platform/Folders.h"
#include "platform/QtResources.h"
#include "templates/IniFile.h"
#include "templates/TextFile.h"

#include <filesystem>
#include <iostream>

// Adds two commands to the tool's list through static objects built before main runs; main then
// finds one by name and exits with its result. One command copies a built-in template out, the
// other reports the problems in a template file. Both call this function before they read through
// CQtResources. It sits outside the namespace because Q_INIT_RESOURCE cannot be used inside one,
// and its static local limits the registration to one run.
static void RegisterTemplateResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(caldera);
        return true;
    }();
    (void)registered;
}

namespace {

int RunWrite(const std::vector<std::string> &args)
{
    const char *const command = "template-write";
    // Help wins over a wrong argument count: "--help" prints to standard output and returns
    // kCliOk, while no arguments or three print the same text as an error.
    if (CliWantsHelp(args) || args.empty() || args.size() > 2) {
        (CliWantsHelp(args) ? std::cout : std::cerr)
            << "usage: caldera-cli template-write NAME [FILE]\n"
               "Writes the built-in template NAME (editor.xml or effects.xml) to FILE (\"-\": the\n"
               "standard output). Without FILE it goes to the editor's data folder, where the\n"
               "editor reads it instead of the built-in one from its next start; an existing\n"
               "file there is left alone.\n";
        return CliWantsHelp(args) ? kCliOk : kCliUsage;
    }
    const std::optional<int> number = CUserTemplateResources::TemplateNumber(args[0]);
    if (!number) {
        CliError(command, "no built-in template " + args[0] + " (editor.xml or effects.xml)");
        return kCliUsage;
    }
    RegisterTemplateResources();
    const std::optional<std::string> text = CQtResources().GetText("XML", *number);
    if (!text) {
        CliError(command, "the program's template " + args[0] + " is missing");
        return kCliFailed;
    }
    // Only the template itself goes to standard output here, so it can be piped; the other
    // branches print the path written instead.
    if (args.size() == 2 && args[1] == "-") {
        std::cout << *text;
        return kCliOk;
    }
    std::string path;
    if (args.size() == 2) {
        path = args[1];
    } else {
        const std::optional<QString> folder = DeviceFolder(QStringLiteral("Motif ES"));
        if (!folder) {
            CliError(command, "the editor's data folder cannot be made");
            return kCliFailed;
        }
        path = CUserTemplateResources(CQtResources(), folder->toStdString()).UserPath(*number);
        std::error_code error;
        // Only the default path is guarded against overwriting; a FILE named by the user skips
        // this test. With the error_code overload a failed lookup yields false instead of
        // throwing, so control goes on to the write.
        if (std::filesystem::exists(path, error)) {
            CliError(command, path + " exists already; name a FILE to write elsewhere");
            return kCliFailed;
        }
    }
    if (!WriteFileSafely(path, *text)) {
        CliError(command, "cannot write " + path);
        return kCliFailed;
    }
    std::cout << path << '\n';
    return kCliOk;
}

int RunCheck(const std::vector<std::string> &args)
{
    const char *const command = "template-check";
    if (CliWantsHelp(args) || args.size() != 1) {
        (CliWantsHelp(args) ? std::cout : std::cerr)
            << "usage: caldera-cli template-check FILE\n"
               "Checks template FILE as the editor does before it uses a template of yours:\n"
               "prints \"FILE:LINE: problem\" for each problem and fails when there is one.\n";
        return CliWantsHelp(args) ? kCliOk : kCliUsage;
    }
    const std::optional<std::string> text = ReadFileBytes(args[0]);
    if (!text) {
        CliError(command, "cannot read " + args[0]);
        return kCliFailed;
    }
    RegisterTemplateResources();
    CIniFile lists;
    // The lists are optional: if they fail to load, CheckTemplate gets a null pointer and the
    // check still runs.
    const bool haveLists = lists.LoadResource(CQtResources(), 150);
    const std::vector<TemplateProblem> problems =
        CheckTemplate(*text, haveLists ? &lists : nullptr);
    for (const TemplateProblem &problem : problems) {
        std::cout << args[0] << ':' << problem.line << ": " << problem.message << '\n';
    }
    // Problems go to standard output as results, so scripts must tell failure by the exit code.
    return problems.empty() ? kCliOk : kCliFailed;
}

// The constructor appends to a function-local static vector, so registration works whatever order
// the source files are initialised in.
const CliRegistration kWrite({"template-write", "write a built-in template out to change it",
                              RunWrite});
const CliRegistration kCheck({"template-check", "check a template of one's own", RunCheck});

} // namespace
#endif

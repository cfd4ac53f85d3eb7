// caldera-cli dump and diff: what performance files hold, in the editor's own words. The editor
// template, the effect pages and the value lists are the program's own resources, so these
// commands need the platform layer.
#include "CliCommand.h"
#include "CliFiles.h"
#include "binding/PerformanceDump.h"
#include "device/BankNameMap.h"
#include "device/BankVector.h"
#include "device/CMotifES_Buffer.h"
#include "device/CPlgBoards.h"
#include "device/PerformanceCapture.h"
#include "midi/CBuffer.h"
#include "midi/MidiBufferVector.h"
#include "templates/IniFile.h"
#include "templates/XmlDocument.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#ifdef CALDERA_HAVE_PLATFORM
#include "platform/Folders.h"
#include "platform/QtResources.h"

#include <QDir>

// The resources live in the platform library; registering them pulls them into the program.
static void RegisterProgramResources()
{
    // A static local is initialised once, so calling this again does no further work. The function
    // stands outside the anonymous namespace because Q_INIT_RESOURCE declares a function and must
    // be used at global scope.
    static const bool registered = [] {
        Q_INIT_RESOURCE(caldera);
        return true;
    }();
    (void)registered;
}
#endif

namespace {

// The exit statuses named in this text are those RunDump returns; the two have to change together.
const char *const kDumpHelp =
    "usage: caldera-cli dump FILE [--json]\n"
    "\n"
    "Prints what the performance file FILE (.prf or .syx) holds, in the editor's own words: for\n"
    "every value control of the performance panels and their pages (the effect page each effect\n"
    "type selects included), each parameter the file carries, once, in template order, as\n"
    "\n"
    "  SECTION[PART]/TITLE = TEXT (raw N) @ADDRESS\n"
    "\n"
    "(SECTION/TITLE without a part; effect pages are listed as BLOCK:PAGE). TEXT is what the\n"
    "control shows: check boxes on/off, ranges LOW..HIGH, text fields without trailing blanks.\n"
    "Controls on several parameters (ranges, text fields, patch selectors) list one raw value per\n"
    "parameter. Patch names come from the value lists and the editor's bank-name files.\n"
    "\n"
    "  --json   print a JSON array of objects with section, part (1-based or null), title,\n"
    "           address, raw and text instead\n"
    "\n"
    "A block with a wrong byte count or checksum is read and warned about on stderr.\n"
    "\n"
    "Exit status: 0 printed, 1 the file cannot be read or holds no Motif ES performance, 2 wrong\n"
    "usage.\n";

// Status 1 has two meanings here, as in RunDiff: a difference, or a file that could not be used.
const char *const kDiffHelp =
    "usage: caldera-cli diff A B\n"
    "\n"
    "Compares two performance files parameter by parameter, as caldera-cli dump lists them, and\n"
    "prints each parameter whose raw values differ as\n"
    "\n"
    "  SECTION[PART]/TITLE: TEXT_A -> TEXT_B\n"
    "\n"
    "A parameter only one file carries shows (absent) on the other side.\n"
    "\n"
    "Exit status: 0 nothing differs, 1 something differs or a file cannot be read or holds no\n"
    "Motif ES performance, 2 wrong usage.\n";

#ifdef CALDERA_HAVE_PLATFORM

/// The editor's data as the device loads it: value lists, effect pages then editor template,
/// and the bank lists with the names the editor keeps.
struct EditorData
{
    CIniFile store;
    CXmlDocument document;
    BankNameMap bankNames;
    BankVector voiceBanks;
    CPlgBoards plgBoards;
    // Points at bankNames, and its banksFor function refers to this whole object. Once
    // LoadEditorData has filled it, an EditorData must therefore stay where it is: a copy would
    // still look into the original.
    DumpBanks banks;
};

// Fills data in steps that build on each other: the value lists and templates from the resources,
// then the bank lists, which read the value lists, and last the lookup that picks a bank list for
// a control. Only missing resources make it fail; a missing device folder does not.
bool LoadEditorData(const std::string &command, EditorData &data)
{
    RegisterProgramResources();
    const CQtResources resources;
    // The chain loads in exactly this order and stops at the first resource that is missing.
    if (!data.store.LoadResource(resources, 150) ||
        !data.document.AddTemplateResource(resources, 174) ||
        !data.document.AddTemplateResource(resources, 181)) {
        CliError(command, "the program's templates or value lists are missing");
        return false;
    }
    // Only an existing device folder is read: dumping a file creates nothing.
    std::string folder;
    // The folder name stays empty when there is no user data folder or no device folder in it, and
    // the loaders below are then called with the empty name.
    const QString userData = UserDataFolder();
    if (!userData.isEmpty() &&
        QDir(userData + QStringLiteral("/Orbweave/CMidiDevice/Motif ES")).exists()) {
        if (std::optional<QString> found = DeviceFolder(QStringLiteral("Motif ES"))) {
            folder = found->toStdString();
        }
    }
    data.voiceBanks.Load(data.store, kVoiceBanksList, data.bankNames, folder);
    // Board files are loaded only from an existing device folder; the board banks are loaded
    // either way.
    if (!folder.empty()) {
        data.plgBoards.LoadBoards(data.store, folder);
    }
    data.plgBoards.LoadBoardBanks(data.store, data.bankNames, folder);
    data.banks.bankNames = &data.bankNames;
    // The part counts from 0 while the sections count from 1, so part 0 looks for section "PLG1".
    // Any other section, a part out of range or a slot without its section gets the ordinary voice
    // banks. The store is searched on each call, so data must outlive every use of this function.
    data.banks.banksFor = [&data](const std::string &section, int part) -> const BankVector * {
        // A PLG strip offers its board's voices once the slot has an installed board file.
        if (section == "Perf:PLGPart" && part >= 0 && part < kPlgSlotCount &&
            data.store.FindSection("PLG" + std::to_string(part + 1)) != nullptr) {
            return &data.plgBoards.GetBanks(part);
        }
        return &data.voiceBanks;
    };
    return true;
}

/// True for a message that carries part of a performance: a bulk block of the whole-performance
/// list, or a parameter change inside one of its blocks.
bool IsPerformanceMessage(const CMidiBuffer &message)
{
    const auto &list = WholePerformanceBlocks();
    // A parameter change addresses a place inside a block, so its address is first reduced to that
    // of the block. A bulk block is compared by its own address.
    const int block = message.Kind() == MidiBufferKind::ParameterChange
                          ? message.SplitAddress(message.Address()).blockAddress
                          : message.Address();
    // The first and last entries of the list are left out of the search, so a file with nothing
    // but those two blocks does not count as a performance. The searched range ends at end() - 1,
    // which is therefore what a failed find returns; comparing with end() would accept every
    // message. The list needs at least two entries for this range to be valid.
    return message.Kind() != MidiBufferKind::Other &&
           std::find(list.begin() + 1, list.end() - 1, static_cast<std::uint32_t>(block)) !=
               list.end() - 1;
}

/// The parameter changes and bulk blocks of a performance file, as loading it keeps them. A file
/// without any part of a Motif ES performance is an error; a damaged block is read, with a warning.
bool ReadPerformance(const std::string &command, const std::string &path,
                     MidiBufferVector &messages)
{
    std::vector<std::uint8_t> bytes;
    if (!CliReadFile(command, path, bytes)) {
        return false;
    }
    CBuffer source;
    source.SetData(bytes);
    messages.Split(source, CMotifESBufferFactory());
    // One matching message is enough to go on. For an empty list none_of is true, so a file that
    // yields no messages ends here too.
    if (std::none_of(messages.begin(), messages.end(),
                     [](const auto &message) { return IsPerformanceMessage(*message); })) {
        CliError(command, path + ": no Motif ES performance in it");
        return false;
    }
    // Counts by index because BlockName takes the position of the block as well as its address.
    // Only bulk blocks are examined, and a damaged one stays in messages: the warning changes
    // neither the data nor the result.
    for (std::size_t i = 0; i < messages.Size(); ++i) {
        const CMidiBuffer &message = *messages[i];
        if (message.Kind() == MidiBufferKind::BulkBlock) {
            const std::string damage = BlockDamage(message);
            if (!damage.empty()) {
                CliError(command, "warning: " + path + ": " + BlockName(i, message.Address()) +
                                      ": " + damage);
            }
        }
    }
    return true;
}

// The arguments are checked first, then the file is read, and only then is the editor data loaded,
// so a wrong file name is reported without loading the templates.
int RunDump(const std::vector<std::string> &args)
{
    if (CliWantsHelp(args)) {
        std::cout << kDumpHelp;
        return kCliOk;
    }
    std::string path;
    bool json = false;
    for (const std::string &arg : args) {
        if (arg == "--json") {
            // Accepted before or after the file name, and repeating it changes nothing.
            json = true;
        } else if (path.empty() && !arg.empty() && arg[0] != '-') {
            // The first word that is not empty and has no leading dash is the file. A second file,
            // an empty word, an unknown option or a lone "-" falls through to the usage error.
            path = arg;
        } else {
            CliError("dump", "unexpected argument " + arg + " (see caldera-cli dump --help)");
            return kCliUsage;
        }
    }
    if (path.empty()) {
        CliError("dump", "give one FILE (see caldera-cli dump --help)");
        return kCliUsage;
    }
    MidiBufferVector messages;
    if (!ReadPerformance("dump", path, messages)) {
        return kCliFailed;
    }
    EditorData data;
    if (!LoadEditorData("dump", data)) {
        return kCliFailed;
    }
    const std::vector<DumpParameter> parameters =
        DumpPerformance(data.document, data.store, messages, data.banks);
    // The JSON text is printed as it comes, while each plain line gets its line break here.
    if (json) {
        std::cout << DumpToJson(parameters);
    } else {
        for (const DumpParameter &parameter : parameters) {
            std::cout << FormatDumpLine(parameter) << '\n';
        }
    }
    return kCliOk;
}

int RunDiff(const std::vector<std::string> &args)
{
    if (CliWantsHelp(args)) {
        std::cout << kDiffHelp;
        return kCliOk;
    }
    if (args.size() != 2) {
        CliError("diff", "give two files A and B (see caldera-cli diff --help)");
        return kCliUsage;
    }
    MidiBufferVector a;
    MidiBufferVector b;
    // Stops at the first file that fails, so when both are unusable only A is reported.
    if (!ReadPerformance("diff", args[0], a) || !ReadPerformance("diff", args[1], b)) {
        return kCliFailed;
    }
    // One set of editor data serves both files, so equal raw values are looked up in the same
    // lists on both sides.
    EditorData data;
    if (!LoadEditorData("diff", data)) {
        return kCliFailed;
    }
    const PerformanceComparison comparison =
        ComparePerformances(data.document, data.store, a, b, data.banks);
    for (const DumpDifference &difference : comparison.differences) {
        std::cout << FormatDiffLine(difference) << '\n';
    }
    // A difference gives the same status as a failure. They can be told apart by the output:
    // differences go to standard output, errors to stderr.
    return comparison.differences.empty() ? kCliOk : kCliFailed;
}

#else

// Stands in for both commands when the resources are not built in. Help still succeeds; everything
// else fails before the arguments are looked at, so wrong usage gives kCliFailed here and not
// kCliUsage.
int Unavailable(const std::string &command, const char *help, const std::vector<std::string> &args)
{
    if (CliWantsHelp(args)) {
        std::cout << help;
        return kCliOk;
    }
    CliError(command, "unavailable: this caldera-cli was built without the platform layer "
                      "(the editor's templates are its resources)");
    return kCliFailed;
}

// Has the name and signature of the full version, so the registrations below serve both builds.
int RunDump(const std::vector<std::string> &args)
{
    return Unavailable("dump", kDumpHelp, args);
}

int RunDiff(const std::vector<std::string> &args)
{
    return Unavailable("diff", kDiffHelp, args);
}

#endif

// RunDump is not called by name anywhere here; the command is reached through this object, which
// is constructed during static initialisation.
const CliRegistration kDump{
    {"dump", "list a performance file's parameters as the editor shows them", RunDump}};
const CliRegistration kDiff{
    {"diff", "list the parameters two performance files differ in", RunDiff}};

} // namespace

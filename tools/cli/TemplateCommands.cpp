// Commands that show how the editor reads its own data: a value list of an INI file, and the
// node that a template search finds.
#include "CliCommand.h"
#include "templates/IniFile.h"
#include "templates/TextFile.h"
#include "templates/ValueList.h"
#include "templates/XmlDocument.h"

#include <iostream>

namespace {

// Takes exactly a file and a list name. Help and a wrong number of arguments share one text: help
// goes to standard output with the success code, a wrong count to standard error with the usage
// code.
int RunValues(const std::vector<std::string> &args)
{
    if (CliWantsHelp(args) || args.size() != 2) {
        (CliWantsHelp(args) ? std::cout : std::cerr)
            << "usage: caldera-cli ini-values FILE LIST\n"
               "Prints the entries 0 .. Total-1 of value list LIST in the INI file FILE as\n"
               "\"index<TAB>high<TAB>low<TAB>label\" lines, numbers as the editor reads them.\n";
        return CliWantsHelp(args) ? kCliOk : kCliUsage;
    }
    CIniFile store;
    if (!store.LoadFile(args[0])) {
        CliError("ini-values", "cannot read " + args[0]);
        return kCliFailed;
    }
    // A list that is not in the file is an error. One that exists but yields no entries passes
    // this test, prints nothing and still succeeds.
    if (store.FindSection(args[1]) == nullptr) {
        CliError("ini-values", "no list " + args[1] + " in " + args[0]);
        return kCliFailed;
    }
    MidiValueVector values;
    LoadValueList(values, store, args[1]);
    for (std::size_t i = 0; i < values.Size(); ++i) {
        std::cout << i << '\t' << values[i].high << '\t' << values[i].low << '\t' << values[i].label
                  << '\n';
    }
    return kCliOk;
}

// Takes exactly four arguments, so a VALUE containing blanks has to be quoted in the shell. Help
// and usage errors part ways as in RunValues.
int RunFind(const std::vector<std::string> &args)
{
    if (CliWantsHelp(args) || args.size() != 4) {
        (CliWantsHelp(args) ? std::cout : std::cerr)
            << "usage: caldera-cli xml-find FILE TAG ATTRIBUTE VALUE\n"
               "Prints the first node of template FILE named TAG whose ATTRIBUTE is VALUE (as\n"
               "the panel builder finds it): its name, attributes and children, one per line.\n";
        return CliWantsHelp(args) ? kCliOk : kCliUsage;
    }
    std::optional<std::string> text = ReadFileBytes(args[0]);
    if (!text) {
        CliError("xml-find", "cannot read " + args[0]);
        return kCliFailed;
    }
    CXmlDocument document;
    // The text is moved into the document and is not read again afterwards.
    document.Load(std::move(*text));
    const CXmlElement *node = document.Find(args[1], args[2], args[3]);
    if (node == nullptr) {
        CliError("xml-find", "no " + args[1] + " with " + args[2] + "=\"" + args[3] + "\"");
        return kCliFailed;
    }
    std::cout << node->GetName() << ' ' << node->GetAttributes() << '\n';
    // Goes one level deep: the direct children are listed, their own children are not.
    for (int i = 0; i < node->GetChildCount(); ++i) {
        const CXmlElement *child = node->GetChild(i);
        std::cout << "  " << child->GetName() << ' ' << child->GetAttributes() << '\n';
    }
    return kCliOk;
}

// The command names are repeated as literals in the CliError calls and usage texts above, so
// rename them together.
const CliRegistration kValues({"ini-values", "print a value list of an INI file", RunValues});
const CliRegistration kFind({"xml-find", "print the template node a search finds", RunFind});

} // namespace

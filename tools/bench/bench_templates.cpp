/*
 * Times two loaders on generated text: a template parsed into a document, and a value-list
 * resource loaded into a store. The text is built once during preparation and shared with the work
 * function, so building it is not timed. Each timed call fills a new object, so its construction
 * and destruction count as well.
 */
#include "BenchCase.h"
#include "templates/IniFile.h"
#include "templates/MemoryResources.h"
#include "templates/XmlDocument.h"

#include <memory>
#include <string>

namespace {

/// A template of about 100 KB: sections of edit controls like the performance editor's.
std::string MakeTemplate(std::size_t targetBytes)
{
    std::string text = "<section title=\"Bench\">\r\n";
    // The size is checked only before a section is added, so the text passes targetBytes by at
    // most one section and the closing tag.
    for (int section = 0; text.size() < targetBytes; ++section) {
        text += "<section name=\"S" + std::to_string(section) + "\" title=\"Section\">\r\n";
        for (int i = 0; i < 20; ++i) {
            // The addresses run from 31xx10 to 31xx29 and repeat in every section.
            text += "\t<edit title=\"Param " + std::to_string(i) + "\" address=\"31xx" +
                    std::to_string(10 + i) +
                    "\" width=\"40\" min=\"0\" max=\"127\" items=\"PAN\" metric=\"dB\"/>\r\n";
        }
        text += "</section>\r\n";
    }
    return text + "</section>\r\n";
}

/// A value-list resource of 80 lists with 6,000 entries in all.
std::string MakeValueLists()
{
    std::string text = ";BENCH\r\n";
    for (int list = 0; list < 80; ++list) {
        // Total gives the number of entries and has to match the bound of the loop below.
        text += "[LIST" + std::to_string(list) + "]\r\nTotal=75\r\n";
        for (int i = 0; i < 75; ++i) {
            // Entry 3 becomes "3=00,13,Entry 3"; as i stays below 75, the second number runs from
            // 10 to 84.
            text += std::to_string(i) + "=00," + std::to_string(10 + i % 80) + ",Entry " +
                    std::to_string(i) + "\r\n";
        }
    }
    return text;
}

// The inputs are shared only between the prepared work function and its copies.
const BenchRegistration kParseTemplate{{"parse a 100 KB template", [] {
                                            auto text =
                                                std::make_shared<std::string>(MakeTemplate(100000));
                                            return std::function<void()>([text] {
                                                CXmlDocument document;
                                                document.Load(*text);
                                                BenchKeep(&document);
                                            });
                                        }}};

const BenchRegistration kLoadValueLists{{"load 80 value lists, 6,000 entries", [] {
                                             auto resources = std::make_shared<CMemoryResources>();
                                             // The number has to match the one passed to
                                             // LoadResource below.
                                             resources->Add("INI", 150, MakeValueLists());
                                             return std::function<void()>([resources] {
                                                 CIniFile store;
                                                 store.LoadResource(*resources, 150);
                                                 BenchKeep(&store);
                                             });
                                         }}};

} // namespace

// Feeds arbitrary text to the template reader: loading, merging, searching and attribute lookup
// must neither crash nor read out of bounds, whatever the text holds.
#include "templates/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

/// Visits every node without recursion and looks up a few attributes, as the panel builder does.
void Walk(CXmlDocument &document, const std::string &probe)
{
    std::vector<const CXmlElement *> pending{document.GetRoot()};
    while (!pending.empty()) {
        const CXmlElement *node = pending.back();
        pending.pop_back();
        (void)node->GetAttribute("title");
        (void)node->GetAttribute(probe);
        (void)node->GetAttribute("");
        (void)node->GetChild(-1);
        (void)node->GetChild(node->GetChildCount());
        for (int i = 0; i < node->GetChildCount(); ++i) {
            pending.push_back(document.GetChild(node, i));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    // The first few bytes double as an attribute name to probe and search for.
    const std::string probe = text.substr(0, text.size() < 4 ? text.size() : 4);

    CXmlDocument document;
    document.Load(text);
    Walk(document, probe);
    (void)document.Find("template", "name", probe);
    (void)document.Find(document.GetRoot()->GetName(), probe, "");

    document.AddTemplate(text);
    Walk(document, probe);
    return 0;
}

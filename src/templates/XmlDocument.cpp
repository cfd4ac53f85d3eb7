/*
 * Reads template text into a tree of elements and searches or extends that tree. Load walks the
 * source one character at a time, gathers tag text and character data apart, and lets ClassifyTag
 * decide at each ">" whether a node is opened, closed or skipped. Merging a template does not
 * graft nodes: it joins the old and new source texts and loads the result, so the source text and
 * the tree are replaced together.
 */
#include "templates/XmlDocument.h"

#include "templates/IResources.h"
#include "templates/TextFile.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

/// What a complete tag text "<...>" turned out to be, and the text between its brackets.
struct TagKind
{
    bool ignored = false;   // "<!...>" or "<?...>"
    bool closing = false;   // "</...>"
    bool selfClose = false; // "<.../>"
    std::string body;       // name and attributes, without "<", ">", the leading or closing "/"
};

TagKind ClassifyTag(const std::string &tagText)
{
    TagKind kind;
    char previous = '\0';
    for (const char c : tagText) {
        if (previous == '<' && (c == '!' || c == '?')) {
            kind.ignored = true;
            return kind;
        }
        if (previous == '<' && c == '/') {
            // The slash is left out of the body, so "</a>" gives the body "a".
            kind.closing = true;
            previous = c;
            continue;
        }
        if (c == '>' && previous == '/') {
            kind.selfClose = true;
            // The slash went into the body one step earlier and is taken out again, so "<a b/>"
            // leaves "a b". For "</>" the body is empty, hence the check.
            if (!kind.body.empty() && kind.body.back() == '/') {
                kind.body.pop_back();
            }
        }
        if (c != '<' && c != '>') {
            kind.body += c;
        }
        previous = c;
    }
    return kind;
}

} // namespace

CXmlElement *CXmlDocument::GetChild(const CXmlElement *node, int index) const
{
    return node == nullptr ? nullptr : node->GetChild(index);
}

CXmlElement *CXmlDocument::Find(const std::string &tag, const std::string &attributeName,
                                const std::string &value)
{
    // Depth-first, root first, children in document order; an explicit stack keeps deep trees
    // off the call stack.
    std::vector<CXmlElement *> pending{&m_root};
    while (!pending.empty()) {
        CXmlElement *node = pending.back();
        pending.pop_back();
        if (node->GetName() == tag && node->GetAttribute(attributeName) == value) {
            return node;
        }
        // Children are pushed last to first because the stack pops its newest entry: with children
        // b and c, c is pushed before b, and b with its whole subtree is visited first.
        for (auto child = node->m_children.rbegin(); child != node->m_children.rend(); ++child) {
            pending.push_back(child->get());
        }
    }
    return nullptr;
}

bool CXmlDocument::Load(std::string text)
{
    m_source = std::move(text);
    m_root.DestroyChildren();
    // An empty root name tells the loop below that no start tag has been read yet. Without this
    // reset, the first tag of a second load would become a child of the old root.
    m_root.m_name.clear();
    m_root.m_attributes.clear();
    m_root.m_text.clear();

    CXmlElement *current = &m_root;
    std::string tagText;
    std::string characterData;
    bool inTag = false;

    // For "<a><b/><c>x</c></a>", a names the root, b is added and closed at once, c is added and
    // becomes current, the "<" of "</c>" stores "x" in c, and "</c>" makes a current again.
    for (const char c : m_source) {
        if (c == '<') {
            tagText += c;
            // Only the characters since the previous tag are stored, and they replace the text the
            // open node held.
            current->m_text = std::string(TrimWhiteSpace(characterData));
            characterData.clear();
            inTag = true;
            continue;
        }
        if (c != '>') {
            (inTag ? tagText : characterData) += c;
            continue;
        }

        tagText += c;
        const TagKind kind = ClassifyTag(tagText);
        tagText.clear();
        inTag = false;
        if (kind.ignored) {
            continue;
        }
        if (!kind.closing) {
            if (kind.body.empty()) {
                continue; // "<>" or a stray ">" in character data
            }
            // Without a blank, substr takes the whole body as the name. The attributes stay one
            // raw string here.
            const std::size_t blank = kind.body.find(' ');
            std::string name = kind.body.substr(0, blank);
            std::string attributes =
                blank == std::string::npos
                    ? std::string()
                    : std::string(TrimWhiteSpace(std::string_view(kind.body).substr(blank + 1)));
            if (m_root.m_name.empty()) {
                m_root.m_name = std::move(name);
                m_root.m_attributes = std::move(attributes);
            } else {
                auto node =
                    std::make_unique<CXmlElement>(std::move(name), std::move(attributes), current);
                // The raw pointer is taken before the move, since node is empty once the parent's
                // child list owns the element.
                CXmlElement *added = node.get();
                current->m_children.push_back(std::move(node));
                current = added;
            }
            // A self-closing tag goes on to the closing step below, which makes its parent current
            // again.
            if (!kind.selfClose) {
                continue;
            }
        }
        // Any closing tag closes the open node, whatever name it carries.
        if (current->m_parent != nullptr) {
            // The root has no parent and so stays open: surplus closing tags change nothing, and
            // start tags after the root's own closing tag become its children.
            current = current->m_parent;
        }
    }
    return true;
}

void CXmlDocument::AddTemplate(std::string_view text)
{
    std::string merged;
    // The 21 extra characters are "<section>" (9), CR LF (2) and "</section>" (10).
    merged.reserve(m_source.size() + text.size() + 21);
    // The merged text is complete before Load replaces m_source, so text may even be a view into
    // the old source.
    merged.append("<section>").append(m_source).append("\r\n").append(text).append("</section>");
    Load(std::move(merged));
}

bool CXmlDocument::AddTemplateResource(const IResources &resources, int number)
{
    const std::optional<std::string> text = resources.GetText("XML", number);
    if (!text) {
        return false;
    }
    AddTemplate(*text);
    return true;
}

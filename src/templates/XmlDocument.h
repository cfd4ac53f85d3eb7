#pragma once

#include "templates/XmlElement.h"

#include <string>
#include <string_view>

class IResources;

/// A template document: the text last loaded and the tree read from it. The reader knows tags,
/// attributes and character data only; comments, declarations and processing instructions are
/// skipped, nothing is decoded and nothing can fail (malformed text gives some tree). Each load
/// destroys the previous tree, so callers keep no node across a load or a template merge.
class CXmlDocument
{
  public:
    CXmlDocument() = default;
    virtual ~CXmlDocument() = default;
    CXmlDocument(const CXmlDocument &) = delete;
    CXmlDocument &operator=(const CXmlDocument &) = delete;

    /// The root node, named by the first start tag of the text (unnamed before any load).
    virtual CXmlElement *GetRoot() { return &m_root; }
    /// The child of node at a 0-based index, or nullptr (also for a null node).
    virtual CXmlElement *GetChild(const CXmlElement *node, int index) const;
    /// The first node in depth-first order, starting with the root and visiting children in
    /// document order, whose name equals tag and whose attribute attributeName equals value
    /// (an absent attribute reads as ""). Comparisons are exact and case-sensitive. nullptr when
    /// no node matches.
    virtual CXmlElement *Find(const std::string &tag, const std::string &attributeName,
                              const std::string &value);

    /// Discards the old tree and reads text into a new one. Always returns true.
    bool Load(std::string text);
    /// The text last loaded.
    const std::string &GetSourceText() const { return m_source; }

    /// Merges a further template: the document's text becomes "<section>" + old text + CR LF +
    /// text + "</section>" and is loaded again, so each merge adds one outer "section" node.
    void AddTemplate(std::string_view text);
    /// Merges resource number of type "XML" as AddTemplate does. A missing resource returns
    /// false and leaves the document as it was.
    bool AddTemplateResource(const IResources &resources, int number);

  private:
    std::string m_source;
    CXmlElement m_root;
};

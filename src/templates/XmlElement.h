#pragma once

#include <memory>
#include <string>
#include <vector>

/// One node of a template: its tag name, the raw attribute text of its start tag, its character
/// data and its children in document order. Owns its children; the parent pointer does not own.
class CXmlElement
{
  public:
    CXmlElement() = default;
    CXmlElement(std::string name, std::string attributes, CXmlElement *parent);
    /// Destroys the whole subtree without recursion, so any depth of nesting is safe.
    virtual ~CXmlElement();
    CXmlElement(const CXmlElement &) = delete;
    CXmlElement &operator=(const CXmlElement &) = delete;

    /// The tag name.
    virtual const std::string &GetName() const { return m_name; }

    /// The value of an attribute, looked up in the attribute text on each call; empty when the
    /// attribute is absent (absence and an empty value are not told apart). Only the first
    /// occurrence of name followed by "=" counts, and only when it starts the text or follows a
    /// blank, a tab or a double quote; the value runs from after the opening quote to the next
    /// double quote (or the end). No entity is decoded: "&" stands for itself.
    virtual std::string GetAttribute(const std::string &name) const;

    /// The child at a 0-based index, or nullptr when the index is negative or too large.
    virtual CXmlElement *GetChild(int index) const;

    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    /// The attribute part of the start tag after the name, trimmed, as written.
    const std::string &GetAttributes() const { return m_attributes; }
    /// The character data kept for this node, trimmed.
    const std::string &GetText() const { return m_text; }
    /// The enclosing node, or nullptr for the root. Not owned.
    CXmlElement *GetParent() const { return m_parent; }

  private:
    friend class CXmlDocument;

    /// Destroys every child (and their subtrees) iteratively and empties the list.
    void DestroyChildren();

    std::string m_name;
    std::string m_attributes;
    std::string m_text;
    CXmlElement *m_parent = nullptr; // not owned
    std::vector<std::unique_ptr<CXmlElement>> m_children;
};

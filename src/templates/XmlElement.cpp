#include "templates/XmlElement.h"

#include <utility>

CXmlElement::CXmlElement(std::string name, std::string attributes, CXmlElement *parent)
    : m_name(std::move(name)), m_attributes(std::move(attributes)), m_parent(parent)
{}

CXmlElement::~CXmlElement()
{
    DestroyChildren();
}

void CXmlElement::DestroyChildren()
{
    // Deeply nested input would overflow the stack with recursive destruction: detach every
    // grandchild into a work list before its parent goes, so each node dies without children.
    std::vector<std::unique_ptr<CXmlElement>> pending = std::move(m_children);
    m_children.clear();
    while (!pending.empty()) {
        std::unique_ptr<CXmlElement> node = std::move(pending.back());
        pending.pop_back();
        for (auto &child : node->m_children) {
            pending.push_back(std::move(child));
        }
        node->m_children.clear();
    }
}

std::string CXmlElement::GetAttribute(const std::string &name) const
{
    const std::string pattern = name + "=";
    const std::size_t found = m_attributes.find(pattern);
    if (found == std::string::npos) {
        return {};
    }
    if (found > 0) {
        const char before = m_attributes[found - 1];
        if (before != ' ' && before != '\t' && before != '"') {
            return {}; // part of a longer name; the search does not look further
        }
    }
    const std::size_t begin = found + pattern.size() + 1; // skip the opening quote
    if (begin >= m_attributes.size()) {
        return {};
    }
    const std::size_t end = m_attributes.find('"', begin);
    return m_attributes.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

CXmlElement *CXmlElement::GetChild(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_children.size()) {
        return nullptr;
    }
    return m_children[static_cast<std::size_t>(index)].get();
}

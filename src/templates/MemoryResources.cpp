/*
 * Keeps resource texts in a map keyed by type and number, and hands out a copy on each request.
 */
#include "templates/MemoryResources.h"

void CMemoryResources::Add(const std::string &type, int number, std::string text)
{
    m_texts[{type, number}] = std::move(text);
}

std::optional<std::string> CMemoryResources::GetText(const std::string &type, int number) const
{
    const auto it = m_texts.find({type, number});
    if (it == m_texts.end())
        return std::nullopt;
    return it->second;
}

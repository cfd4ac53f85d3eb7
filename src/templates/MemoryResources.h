#pragma once

#include "templates/IResources.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

/// Resources held in memory, for tests: add texts, then hand the object to the code under test.
class CMemoryResources final : public IResources
{
  public:
    /// Adds or replaces resource `number` of `type`.
    void Add(const std::string &type, int number, std::string text);

    std::optional<std::string> GetText(const std::string &type, int number) const override;

  private:
    std::map<std::pair<std::string, int>, std::string> m_texts;
};

#pragma once

#include <optional>
#include <string>

/// The program's own resources, addressed by type and number ("XML" 181 is the editor
/// template, "XML" 174 the effect pages, "INI" 150 the value lists).
class IResources
{
  public:
    virtual ~IResources() = default;

    /// The bytes of resource `number` of `type`, unchanged (no text decoding), or nothing
    /// when the program has no such resource. An empty resource gives an empty text.
    virtual std::optional<std::string> GetText(const std::string &type, int number) const = 0;
};

#pragma once

#include <string>

/// The per-user settings store: sections holding named integer and text values.
/// The section "" is the application's own key; any other section is a sub-key of it.
/// A missing or unreadable value yields the caller's default and is not reported.
class ISettingsStore
{
  public:
    virtual ~ISettingsStore() = default;

    /// The integer `name` of `section`, or `defaultValue` when it is missing or not a
    /// decimal integer.
    virtual int GetInt(const std::string &section, const std::string &name,
                       int defaultValue) const = 0;
    /// Stores `value` as an integer. Returns false when the store could not be written.
    virtual bool WriteInt(const std::string &section, const std::string &name, int value) = 0;

    /// The text `name` of `section`, or `defaultValue` when it is missing or unreadable.
    /// An integer value reads as its decimal text.
    virtual std::string GetString(const std::string &section, const std::string &name,
                                  const std::string &defaultValue) const = 0;
    /// Stores `value` as text (UTF-8). Returns false when the store could not be written.
    virtual bool WriteString(const std::string &section, const std::string &name,
                             const std::string &value) = 0;
};

#pragma once

#include "base/Containers.h"

#include <string>
#include <string_view>
#include <utility>

/// One key=value line of an INI section, key and value exactly as they stand in the line.
class IniLine
{
  public:
    IniLine() = default;
    IniLine(std::string keyText, std::string valueText)
        : key(std::move(keyText)), value(std::move(valueText))
    {}
    /// A line whose value is an integer written as "%d".
    IniLine(std::string keyText, int number)
        : key(std::move(keyText)), value(std::to_string(number))
    {}
    /// A line whose key is an integer written as "%d" (the entries "0", "1", ... of a list).
    IniLine(int number, std::string valueText)
        : key(std::to_string(number)), value(std::move(valueText))
    {}
    virtual ~IniLine() = default;
    IniLine(const IniLine &) = default;
    IniLine &operator=(const IniLine &) = default;
    IniLine(IniLine &&) noexcept = default;
    IniLine &operator=(IniLine &&) noexcept = default;

    /// Splits text at its first "=": the key is everything before, the value everything after,
    /// neither trimmed. Returns false, with key and value emptied, when there is no "=".
    bool Parse(std::string_view text);

    std::string key;
    std::string value;
};

/// The lines of a section by key, ordered byte-wise ("10" before "2"); a key occurs once.
class IniLines : public Map<IniLine>
{
  public:
    virtual ~IniLines() = default;
    /// Removes the line with key. Returns 1 when it was present, else 0.
    virtual int Remove(const std::string &key) { return erase(key) > 0 ? 1 : 0; }
};

/// A named section of key=value lines; in the value-list store each section is one list.
class CIniSection
{
  public:
    CIniSection() = default;
    explicit CIniSection(std::string sectionName) : name(std::move(sectionName)) {}
    virtual ~CIniSection() = default;
    CIniSection(const CIniSection &) = default;
    CIniSection &operator=(const CIniSection &) = default;

    /// The value of key, or "" when absent.
    std::string GetValue(const std::string &key) const;
    /// The value of key read as a decimal integer from its leading digits (an optional sign and
    /// leading white space allowed); 0 when absent or not numeric.
    int GetInteger(const std::string &key) const;
    /// The line whose key is the decimal text of number, or nullptr.
    const IniLine *GetLine(int number) const;
    /// Adds a line, replacing any line with the same key.
    void SetLine(const IniLine &line);
    void SetLine(const std::string &key, const std::string &value) { SetLine(IniLine(key, value)); }

    /// The section as text: "\r\n[name]\r\n", then "key=value\r\n" for every line in key order,
    /// then "\r\n\r\n".
    std::string GetText() const;
    /// Writes the text form to a file (after its old content when append is set), replacing the
    /// file only once the whole text is written. Returns false, leaving the old file as it was,
    /// when the file cannot be written.
    bool Write(const std::string &path, bool append) const;

    std::string name;
    IniLines lines;
};

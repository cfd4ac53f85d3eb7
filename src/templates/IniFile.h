#pragma once

#include "base/Containers.h"
#include "templates/IniSection.h"

#include <optional>
#include <string>
#include <string_view>

class IResources;

/// In-memory store of named INI sections, ordered byte-wise by name; owns its sections. The
/// program's value lists live here (one list per section). Lines are read one at a time: a
/// "[name]" line opens a new section (replacing one of the same name, lines and all), key lines
/// go to the section opened last, even across loads. Used on the user-interface thread only.
class CIniFile : public PointerMap<CIniSection>
{
  public:
    CIniFile() = default;
    ~CIniFile() override = default;

    /// Parses the text of resource number of type "INI". Returns false, leaving the store as
    /// it was, when there is no such resource.
    bool LoadResource(const IResources &resources, int number);
    /// Parses a text: lines end at any carriage return or line feed, runs of them count as one.
    void LoadText(std::string_view text);
    /// Parses a file into the store without clearing it first; sections not named in the file
    /// stay. Lines end at any mix of carriage returns and line feeds; a line longer than 511
    /// characters is read as several lines of at most 511. Returns false when the file cannot
    /// be read (an empty path included).
    bool LoadFile(const std::string &path);
    /// One step of the line grammar (see the class comment); surrounding white space is ignored,
    /// as are empty lines and lines starting with ";".
    void ParseLine(std::string_view text);

    /// The section name, or nullptr.
    CIniSection *FindSection(const std::string &name) const { return Find(name); }
    /// The text of every section in name order, each in its own text form.
    std::string GetText() const;
    /// Writes every section to a file, replacing it only once the whole text is written.
    /// Returns false, leaving the old file as it was, when the file cannot be written.
    bool Write(const std::string &path) const;

  private:
    /// Name of the section that receives key lines; none until a header has been read. Kept as
    /// a name so that removing that section cannot leave a dangling pointer.
    std::optional<std::string> m_currentSection;
};

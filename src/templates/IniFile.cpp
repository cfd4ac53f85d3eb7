/*
 * Turns INI text from a resource, a string or a file into named sections and back into text. The
 * loaders cut their input into lines and pass each to ParseLine, which either opens a section or
 * stores a key line in the section opened last. That section is remembered by name between calls,
 * so the order of lines and of loads decides where a key line lands.
 */
#include "templates/IniFile.h"

#include "templates/IResources.h"
#include "templates/TextFile.h"

#include <memory>

namespace {

/// The longest piece of a file line read as one line.
constexpr std::size_t kMaxLinePiece = 511;

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

/// Calls parse for every line of text, lines ending at any run of CR and LF.
template <typename Parse> void ForEachLine(std::string_view text, Parse parse)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = begin;
        while (end < text.size() && !IsLineEnd(text[end])) {
            ++end;
        }
        if (end > begin) {
            parse(text.substr(begin, end - begin));
        }
        // Stepping past one line end leaves an empty piece before the next one, which the check
        // above drops, so "a\r\n\r\nb" gives just "a" and "b".
        begin = end + 1;
    }
}

} // namespace

bool CIniFile::LoadResource(const IResources &resources, int number)
{
    const std::optional<std::string> text = resources.GetText("INI", number);
    if (!text) {
        return false;
    }
    LoadText(*text);
    return true;
}

void CIniFile::LoadText(std::string_view text)
{
    ForEachLine(text, [this](std::string_view line) { ParseLine(line); });
}

bool CIniFile::LoadFile(const std::string &path)
{
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) {
        return false;
    }
    ForEachLine(*bytes, [this](std::string_view line) {
        // A line of 1200 characters becomes pieces of 511, 511 and 178, each parsed as a line of
        // its own.
        while (line.size() > kMaxLinePiece) {
            ParseLine(line.substr(0, kMaxLinePiece));
            line.remove_prefix(kMaxLinePiece);
        }
        ParseLine(line);
    });
    return true;
}

void CIniFile::ParseLine(std::string_view text)
{
    const std::string_view line = TrimWhiteSpace(text);
    if (line.empty() || line.front() == ';') {
        return;
    }
    // The closing bracket is sought from index 2, so "[]" does not pass as a header while "[a]"
    // does. The loops strip repeated brackets, so "[[a]]" also names section a.
    if (line.front() == '[' && line.find(']', 2) != std::string_view::npos) {
        std::size_t begin = 0;
        std::size_t end = line.size();
        while (begin < end && line[begin] == '[') {
            ++begin;
        }
        while (end > begin && line[end - 1] == ']') {
            --end;
        }
        std::string name(line.substr(begin, end - begin));
        Set(name, std::make_unique<CIniSection>(name));
        m_currentSection = std::move(name);
        return;
    }
    // Key lines ahead of the first header have no section to go to and are dropped.
    if (!m_currentSection) {
        return;
    }
    CIniSection *section = Find(*m_currentSection);
    if (section == nullptr) {
        return; // the section was removed since its header was read
    }
    IniLine parsed;
    parsed.Parse(line);
    section->SetLine(parsed);
}

std::string CIniFile::GetText() const
{
    std::string text;
    for (const auto &[name, section] : *this) {
        text += section->GetText();
    }
    return text;
}

bool CIniFile::Write(const std::string &path) const
{
    return WriteFileSafely(path, GetText());
}

/*
 * Splits key=value lines, keeps them by key in a section and gives values back as text or as
 * integers held within the int range. A section's text form is built in memory first and then
 * handed to WriteFileSafely.
 */
#include "templates/IniSection.h"

#include "templates/TextFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

bool IniLine::Parse(std::string_view text)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        key.clear();
        value.clear();
        return false;
    }
    // Later "=" signs stay in the value: "a=b=c" gives key "a" and value "b=c".
    key = std::string(text.substr(0, equals));
    value = std::string(text.substr(equals + 1));
    return true;
}

std::string CIniSection::GetValue(const std::string &key) const
{
    auto it = lines.find(key);
    return it == lines.end() ? std::string() : it->second.value;
}

int CIniSection::GetInteger(const std::string &key) const
{
    auto it = lines.find(key);
    if (it == lines.end()) {
        return 0;
    }
    const char *text = it->second.value.c_str();
    char *end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    if (end == text) {
        return 0;
    }
    // strtol stops at the limits of long, so where long is wider than int these two checks bring
    // the result into range.
    if (number > INT_MAX) {
        return INT_MAX;
    }
    if (number < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(number);
}

const IniLine *CIniSection::GetLine(int number) const
{
    // The key must be the plain decimal text, so 7 finds "7" but not "07".
    auto it = lines.find(std::to_string(number));
    return it == lines.end() ? nullptr : &it->second;
}

void CIniSection::SetLine(const IniLine &line)
{
    lines[line.key] = line;
}

std::string CIniSection::GetText() const
{
    std::string text = "\r\n[" + name + "]\r\n";
    for (const auto &[key, line] : lines) {
        text.append(line.key).append("=").append(line.value).append("\r\n");
    }
    text.append("\r\n\r\n");
    return text;
}

bool CIniSection::Write(const std::string &path, bool append) const
{
    return WriteFileSafely(path, GetText(), append);
}

#pragma once

// Golden text files under tests/data: a test renders what it pins as text and compares it with
// the file. With CALDERA_UPDATE_GOLDEN=1 in the environment the file is written instead (review
// the change with git diff before committing it).

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace golden {

inline std::vector<std::string> SplitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

inline bool UpdateRequested()
{
    const char *update = std::getenv("CALDERA_UPDATE_GOLDEN");
    return update != nullptr && std::string(update) == "1";
}

/// Compares actual with tests/data/<name>. Empty when they match (or the file was rewritten on
/// request); otherwise a report naming the file and showing the first differing lines.
inline std::string Compare(const std::string &name, const std::string &actual)
{
    const std::string path = std::string(CALDERA_SOURCE_DIR) + "/tests/data/" + name;
    if (UpdateRequested()) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << actual;
        return out ? std::string() : "cannot write " + path;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "missing " + path + " (write it with CALDERA_UPDATE_GOLDEN=1)";
    }
    std::ostringstream stored;
    stored << in.rdbuf();
    if (stored.str() == actual) {
        return {};
    }
    const std::vector<std::string> expected = SplitLines(stored.str());
    const std::vector<std::string> got = SplitLines(actual);
    std::size_t first = 0;
    while (first < expected.size() && first < got.size() && expected[first] == got[first]) {
        ++first;
    }
    std::ostringstream report;
    report << path << " differs from line " << first + 1 << " (golden " << expected.size()
           << " lines, now " << got.size() << "):\n";
    constexpr std::size_t kShown = 8;
    for (std::size_t i = first; i < expected.size() && i < first + kShown; ++i) {
        report << "  - " << expected[i] << "\n";
    }
    for (std::size_t i = first; i < got.size() && i < first + kShown; ++i) {
        report << "  + " << got[i] << "\n";
    }
    report << "Rewrite with CALDERA_UPDATE_GOLDEN=1 only when the change is intended.";
    return report.str();
}

} // namespace golden

/*
 * Looks up two-letter category codes in a fixed table and builds menu texts from the result. The
 * comparison is exact, so "pd" finds nothing although "Pd" does.
 */
#include "device/Categories.h"

#include <array>
#include <string_view>
#include <utility>

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kFullNames{{
    {"Ap", "Acoustic Piano"},
    {"Kb", "Keyboard"},
    {"Or", "Organ"},
    {"Gt", "Guitar"},
    {"Ba", "Bass"},
    {"St", "Strings"},
    {"Br", "Brass"},
    {"Rp", "Reed/Pipe"},
    {"Ld", "Synth Lead"},
    {"Pd", "Synth Pad"},
    {"Sc", "Synth Comp"},
    {"Cp", "Chromatic Percussion"},
    {"Dr", "Drums"},
    {"Se", "Sound Effects"},
    {"Me", "Musical Effects"},
    {"Co", "Combination"},
}};

} // namespace

std::string CategoryFullName(const std::string &code)
{
    for (const auto &[shortName, fullName] : kFullNames) {
        if (code == shortName) {
            return std::string(fullName);
        }
    }
    return {};
}

std::string CategoryMenuText(const std::string &code)
{
    const std::string fullName = CategoryFullName(code);
    // An empty full name is the sign for no match, so "--" and unknown codes appear unchanged,
    // without a dash after them.
    return fullName.empty() ? code : code + " \u2014 " + fullName;
}

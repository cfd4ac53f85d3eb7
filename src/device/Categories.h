#pragma once

#include <string>

/// Name of the value list of the voice and performance categories ("--", "Ap", "Kb", ...).
inline constexpr const char *kCategoriesList = "CATEGORIES";

/// The full name of a two-letter category code as the instrument's documentation spells it
/// ("Pd" gives "Synth Pad"); "" for "--" (no category) and for any other text.
std::string CategoryFullName(const std::string &code);

/// What a menu shows for a category: the code, " — " and the full name ("Pd — Synth Pad"); the
/// code alone when it has no full name.
std::string CategoryMenuText(const std::string &code);

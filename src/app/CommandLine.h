#pragma once

#include <optional>
#include <ostream>

/// The editor's own informational switches, answered before any window or display is needed:
/// "--version" prints "caldera VERSION", "--help" (or "-h") the usage. Returns the exit code when
/// one of them was given (the first one counts), nothing when the editor should start.
std::optional<int> AnswerInfoSwitch(int argc, const char *const *argv, std::ostream &out);

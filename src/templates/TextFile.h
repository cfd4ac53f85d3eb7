#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The text without leading and trailing blanks, tabs, carriage returns and line feeds.
std::string_view TrimWhiteSpace(std::string_view text);

/// The whole content of a file, byte for byte, or nothing when it cannot be opened or read (an
/// empty path and a folder cannot be read).
std::optional<std::string> ReadFileBytes(const std::string &path);

/// Writes bytes to a file without ever leaving it damaged: the bytes (after the old content when
/// append is set and the file exists) go to a new temporary file in the same folder, which then
/// replaces the file by a rename. Returns false, with the old file untouched, when any step fails.
bool WriteFileSafely(const std::string &path, std::string_view bytes, bool append = false);

/// The text with every line feed that does not already follow a carriage return preceded by one,
/// so files written on any system read the same everywhere ("a\nb\r\n" gives "a\r\nb\r\n").
std::string WithCrLf(std::string_view text);

#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Reads a whole file for a command; on failure writes "cannot read PATH: why" for command to
/// stderr and returns false.
bool CliReadFile(const std::string &command, const std::string &path,
                 std::vector<std::uint8_t> &bytes);

/// Reads a whole text file, or standard input for "-"; on failure reports like CliReadFile.
bool CliReadText(const std::string &command, const std::string &path, std::string &text);

/// Writes bytes to path without destroying an existing file on failure; on failure writes
/// "cannot write PATH: why" for command to stderr and returns false.
bool CliWriteFile(const std::string &command, const std::string &path,
                  const std::vector<std::uint8_t> &bytes);

/// True when path can be written as CliWriteFile would: an existing file or pipe that may be
/// written, or a new file in a folder that may be written. Otherwise why in error.
bool CliCanWrite(const std::string &path, std::string &error);

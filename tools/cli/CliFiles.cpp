/*
 * Puts the byte-level file helpers behind plain true-or-false calls and reports a failure under
 * the name of the command that asked. Text reading goes through the byte reader unless the path is
 * "-". The write check prints nothing itself: it hands the reason back in error, so its caller
 * chooses the wording.
 */
#include "CliFiles.h"

#include "CliCommand.h"
#include "midi/CBuffer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <unistd.h>

bool CliReadFile(const std::string &command, const std::string &path,
                 std::vector<std::uint8_t> &bytes)
{
    std::string error;
    if (!ReadFileBytes(path, bytes, 0, 0, &error)) {
        CliError(command, "cannot read " + path + ": " + error);
        return false;
    }
    return true;
}

bool CliReadText(const std::string &command, const std::string &path, std::string &text)
{
    if (path == "-") {
        // The iterators take raw characters, so blanks and line breaks stay in the text; empty
        // input gives an empty text and success.
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (std::cin.bad()) {
            CliError(command, "cannot read standard input");
            return false;
        }
        return true;
    }
    std::vector<std::uint8_t> bytes;
    if (!CliReadFile(command, path, bytes)) {
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

bool CliWriteFile(const std::string &command, const std::string &path,
                  const std::vector<std::uint8_t> &bytes)
{
    std::string error;
    if (!WriteFileReplacing(path, bytes, &error)) {
        CliError(command, "cannot write " + path + ": " + error);
        return false;
    }
    return true;
}

bool CliCanWrite(const std::string &path, std::string &error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Links are followed, as the write follows them.
    fs::path target = fs::weakly_canonical(fs::path(path), ec);
    // A path that cannot be resolved is used as given, and the tests below decide.
    if (ec) {
        target = fs::path(path);
    }
    // For a missing file exists() is false on this status, and the folder test decides.
    const fs::file_status status = fs::status(target, ec);
    if (fs::is_directory(status)) {
        error = "is a folder, not a file";
        return false;
    }
    // For a pipe or a device this is the only permission test.
    if (fs::exists(status) && ::access(target.c_str(), W_OK) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // A regular file is replaced through a temporary file beside it, so its folder counts too.
    if (!fs::exists(status) || fs::is_regular_file(status)) {
        // A bare name such as "a.syx" has no parent path; its folder is the current one.
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        // Creating an entry needs both write and search permission on the folder.
        if (::access(folder.c_str(), W_OK | X_OK) != 0) {
            error = std::strerror(errno);
            return false;
        }
    }
    return true;
}

#include "CliFiles.h"

#include "CliCommand.h"
#include "midi/CBuffer.h"

#include <iostream>
#include <iterator>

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

/*
 * Reads whole files, writes them by way of a temporary file, and trims or converts white space in
 * texts. WriteFileSafely gathers the full new content first, using ReadFileBytes for the old part
 * when appending, then writes it to a file from CreateTemporaryBeside and renames that over the
 * target. The target is not touched before the rename.
 */
#include "templates/TextFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// Opens a new file beside path that did not exist before ("x" mode never reuses a file).
std::FILE *CreateTemporaryBeside(const std::string &path, std::string &tempPath)
{
    // The shared atomic counter gives each attempt a new number, on whatever thread it runs, and
    // the clock stamp makes a clash with files left by other runs unlikely.
    static std::atomic<unsigned> counter{0};
    const auto stamp = static_cast<unsigned long long>(
        std::filesystem::file_time_type::clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempPath = path + ".tmp" + std::to_string(stamp % 1000000007ULL) + "-" +
                   std::to_string(counter.fetch_add(1));
        errno = 0;
        if (std::FILE *file = std::fopen(tempPath.c_str(), "wbx")) {
            return file;
        }
        if (errno != EEXIST) {
            return nullptr; // missing folder, no permission, ...: another name will not help
        }
    }
    return nullptr;
}

} // namespace

std::string_view TrimWhiteSpace(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsWhiteSpace(text[begin])) {
        ++begin;
    }
    // Stopping at begin matters for a text of white space alone, which gives an empty view.
    while (end > begin && IsWhiteSpace(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::optional<std::string> ReadFileBytes(const std::string &path)
{
    if (path.empty()) {
        return std::nullopt;
    }
    std::error_code error;
    // POSIX systems can open a folder for reading, so a successful open would not rule one out.
    if (std::filesystem::is_directory(path, error)) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        return std::nullopt;
    }
    return bytes;
}

bool WriteFileSafely(const std::string &path, std::string_view bytes, bool append)
{
    if (path.empty()) {
        return false;
    }
    std::string content;
    std::error_code error;
    if (append && std::filesystem::exists(path, error)) {
        auto old = ReadFileBytes(path);
        if (!old) {
            return false; // appending must not lose what the file holds
        }
        content = std::move(*old);
    }
    content.append(bytes);

    std::string tempPath;
    std::FILE *file = CreateTemporaryBeside(path, tempPath);
    if (file == nullptr) {
        return false;
    }
    // The three calls run in turn even if an earlier one fails, so the file is closed before it is
    // removed. Buffered bytes may fail to reach the file only at the flush or the close. Empty
    // content passes, since 0 bytes written equals its size.
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !flushed || !closed) {
        std::filesystem::remove(tempPath, error);
        return false;
    }
    // A rename cannot cross file systems, which is why the temporary file lies beside the target.
    std::filesystem::rename(tempPath, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(tempPath, ignored);
        return false;
    }
    return true;
}

std::string WithCrLf(std::string_view text)
{
    std::string out;
    // The extra sixteenth is room for added carriage returns; a text that needs more makes the
    // string grow.
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            out += '\r';
        }
        out += text[i];
    }
    return out;
}

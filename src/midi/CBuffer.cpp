#include "midi/CBuffer.h"

#include "midi/HexText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

BufferErrorHandler &ErrorHandler()
{
    static BufferErrorHandler handler;
    return handler;
}

std::string ErrnoText()
{
    return std::strerror(errno);
}

} // namespace

bool ReadFileBytes(const std::string &path, std::vector<std::uint8_t> &out, std::int64_t offset,
                   std::int64_t length, std::string *error)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        if (error != nullptr) {
            *error = "is a folder, not a file";
        }
        return false;
    }
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        if (error != nullptr) {
            *error = ErrnoText();
        }
        return false;
    }
    out.clear();
    bool ok = true;
    if (offset < 0) {
        offset = 0;
    }
    struct stat status
    {};
    if (::fstat(::fileno(file), &status) == 0 && !S_ISREG(status.st_mode)) {
        // A pipe or a terminal cannot seek: read it to its end, then take the part asked for.
        std::vector<std::uint8_t> all;
        std::uint8_t chunk[65536];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            all.insert(all.end(), chunk, chunk + got);
        }
        ok = std::ferror(file) == 0;
        if (ok && offset < static_cast<std::int64_t>(all.size())) {
            const auto available = static_cast<std::int64_t>(all.size()) - offset;
            const std::int64_t count = length > 0 && length < available ? length : available;
            out.assign(all.begin() + offset, all.begin() + offset + count);
        }
        if (!ok && error != nullptr) {
            *error = "read failed";
        }
        std::fclose(file);
        return ok;
    }
    if (std::fseek(file, 0, SEEK_END) != 0) {
        ok = false;
    }
    const long fileSize = ok ? std::ftell(file) : -1;
    if (fileSize < 0) {
        ok = false;
    }
    if (ok) {
        if (length <= 0) {
            length = fileSize - offset;
        }
        if (offset < fileSize && length > 0) {
            const std::int64_t available = fileSize - offset;
            const std::int64_t count = length < available ? length : available;
            out.resize(static_cast<std::size_t>(count));
            if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 ||
                std::fread(out.data(), 1, out.size(), file) != out.size()) {
                ok = false;
                out.clear();
            }
        }
    }
    if (!ok && error != nullptr) {
        *error = "read failed";
    }
    std::fclose(file);
    return ok;
}

namespace {

/// Writes all of bytes to an open descriptor, going on after short writes and interruptions.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

/// The file a path names after following its symbolic links, also a link whose target does not
/// exist yet; the path itself when it is no link. A loop of links gives an error.
bool ResolveLinks(const std::filesystem::path &path, std::filesystem::path &target,
                  std::string *error)
{
    namespace fs = std::filesystem;
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec))) {
            return true;
        }
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) {
            break;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    if (error != nullptr) {
        *error = "too many levels of symbolic links";
    }
    return false;
}

bool Fail(std::string *error, std::string text)
{
    if (error != nullptr) {
        *error = std::move(text);
    }
    return false;
}

} // namespace

bool WriteFileReplacing(const std::string &path, std::span<const std::uint8_t> bytes,
                        std::string *error)
{
    namespace fs = std::filesystem;
    // A symbolic link stays a link: the file it points to gets the bytes.
    fs::path target;
    if (!ResolveLinks(fs::path(path), target, error)) {
        return false;
    }
    struct stat existing
    {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        return Fail(error, "is a folder, not a file");
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        // A pipe, a terminal or a device (/dev/stdout) cannot be replaced, only written to.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            return Fail(error, ErrnoText());
        }
        bool ok = WriteAll(fd, bytes);
        std::string why = ok ? "" : ErrnoText();
        if (::close(fd) != 0 && ok) {
            ok = false;
            why = ErrnoText();
        }
        return ok || Fail(error, why);
    }
    // The temporary file lives beside the target so the final rename stays on one file system.
    std::random_device random;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".tmp%06u", static_cast<unsigned>(random() % 1000000));
    const fs::path temporary = target.parent_path() / (target.filename().string() + suffix);
    // A new file gets the usual mode (0666 less the umask); a replaced one keeps its own.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return Fail(error, ErrnoText());
    }
    bool ok = true;
    std::string why;
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0) {
        ok = false;
        why = ErrnoText();
    }
    if (ok && !WriteAll(fd, bytes)) {
        ok = false;
        why = ErrnoText();
    }
    // On disk before the rename, so a crash leaves the old file or the new one, never an empty one.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = ErrnoText();
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = ErrnoText();
    }
    std::error_code ec;
    if (ok) {
        fs::rename(temporary, target, ec);
        if (ec) {
            ok = false;
            why = ec.message();
        }
    }
    if (!ok) {
        fs::remove(temporary, ec);
    }
    return ok || Fail(error, why);
}

void CBuffer::SetData(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty()) {
        return;
    }
    m_data.assign(bytes.begin(), bytes.end());
    OnBytesChanged();
}

void CBuffer::SetData(const std::uint8_t *bytes, int count)
{
    if (bytes == nullptr || count <= 0) {
        return;
    }
    SetData(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(count)));
}

bool CBuffer::LoadFromFile(const std::string &path, std::int64_t offset, std::int64_t length)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes, offset, length) || bytes.empty()) {
        return false;
    }
    SetData(bytes);
    return true;
}

bool CBuffer::SaveToFile(const std::string &path) const
{
    if (WriteFileReplacing(path, m_data)) {
        return true;
    }
    if (ErrorHandler()) {
        ErrorHandler()(kSaveErrorText);
    }
    return false;
}

void CBuffer::SetHexText(std::string_view text)
{
    SetData(ParseHexText(text));
}

std::string CBuffer::GetHexText() const
{
    return HexText(m_data);
}

std::uint8_t CBuffer::GetByte(int index) const
{
    if (index < 0 || index >= Size()) {
        return 0xFF;
    }
    return m_data[static_cast<std::size_t>(index)];
}

void CBuffer::SetByte(int index, std::uint8_t value)
{
    if (index >= 0 && index < Size()) {
        m_data[static_cast<std::size_t>(index)] = value;
    }
}

void CBuffer::SetErrorHandler(BufferErrorHandler handler)
{
    ErrorHandler() = std::move(handler);
}

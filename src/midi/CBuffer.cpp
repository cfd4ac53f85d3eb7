#include "midi/CBuffer.h"

#include "midi/HexText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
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

bool WriteFileReplacing(const std::string &path, std::span<const std::uint8_t> bytes,
                        std::string *error)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        if (error != nullptr) {
            *error = "is a folder, not a file";
        }
        return false;
    }
    // The temporary file lives beside the target so the final rename stays on one file system.
    std::random_device random;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".tmp%06u", static_cast<unsigned>(random() % 1000000));
    const fs::path temporary = target.parent_path() / (target.filename().string() + suffix);
    std::FILE *file = std::fopen(temporary.string().c_str(), "wb");
    if (file == nullptr) {
        if (error != nullptr) {
            *error = ErrnoText();
        }
        return false;
    }
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (!ok && error != nullptr) {
        *error = ErrnoText();
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        if (error != nullptr) {
            *error = ErrnoText();
        }
    }
    if (ok) {
        fs::rename(temporary, target, ec);
        if (ec) {
            ok = false;
            if (error != nullptr) {
                *error = ec.message();
            }
        }
    }
    if (!ok) {
        fs::remove(temporary, ec);
    }
    return ok;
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

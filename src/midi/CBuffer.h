#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class MidiBufferVector;

/// Receives the text of a failed file operation ("Error Saving File"); the UI shows it in a
/// message box. Called on the thread that attempted the operation.
using BufferErrorHandler = std::function<void(const std::string &message)>;

/// Writes bytes to path without ever destroying the old file: the bytes go to a temporary file in
/// the same folder, flushed to disk and then renamed over path. A symbolic link is followed and
/// its target written (the link stays); a replaced file keeps its mode; a path that is no regular
/// file (a pipe, /dev/stdout) is written directly. On failure the temporary file is removed, path
/// is untouched, false is returned and error (when given) says why.
bool WriteFileReplacing(const std::string &path, std::span<const std::uint8_t> bytes,
                        std::string *error = nullptr);

/// Reads length bytes from offset of a binary file (length 0: up to the end of the file). False
/// when the file cannot be opened or read; error (when given) then says why.
bool ReadFileBytes(const std::string &path, std::vector<std::uint8_t> &out, std::int64_t offset = 0,
                   std::int64_t length = 0, std::string *error = nullptr);

/// A plain owned byte array with a hex text form and file input and output. Derived classes learn
/// of replaced contents through OnBytesChanged.
class CBuffer
{
  public:
    CBuffer() = default;
    virtual ~CBuffer() = default;
    CBuffer(const CBuffer &) = default;
    CBuffer &operator=(const CBuffer &) = default;
    CBuffer(CBuffer &&) noexcept = default;
    CBuffer &operator=(CBuffer &&) noexcept = default;

    /// Replaces the contents by a copy of bytes, then calls OnBytesChanged. No bytes: nothing
    /// changes.
    void SetData(std::span<const std::uint8_t> bytes);
    void SetData(const std::uint8_t *bytes, int count);

    /// Loads length bytes from offset of the file (length 0: to the end of the file) with SetData.
    /// A file that cannot be opened leaves the buffer unchanged and reports nothing; returns
    /// whether bytes were loaded.
    bool LoadFromFile(const std::string &path, std::int64_t offset = 0, std::int64_t length = 0);

    /// Writes all bytes to path through a temporary file, so a failed write keeps the old file. On
    /// failure the error handler receives "Error Saving File" and the result is false.
    bool SaveToFile(const std::string &path) const;

    /// Reads hex text (blanks, tabs and line breaks separate, at most 65535 bytes). When at least
    /// one byte was read the contents become exactly those bytes and OnBytesChanged is called;
    /// text without any token leaves the buffer unchanged.
    void SetHexText(std::string_view text);
    /// "F0 43 10": two upper-case digits per byte, single blanks, no trailing blank.
    std::string GetHexText() const;

    /// The byte at index, or 0xFF when index is negative or not below Size().
    std::uint8_t GetByte(int index) const;
    /// Overwrites one byte in place when index is inside the buffer; does not call OnBytesChanged.
    void SetByte(int index, std::uint8_t value);

    int Size() const { return static_cast<int>(m_data.size()); }
    bool Empty() const { return m_data.empty(); }
    const std::vector<std::uint8_t> &Bytes() const { return m_data; }
    std::span<const std::uint8_t> View() const { return m_data; }

    /// Installs the receiver of file errors for every buffer (the UI's message box). Set once by
    /// the UI thread; an empty handler drops the messages.
    static void SetErrorHandler(BufferErrorHandler handler);

    static constexpr const char *kSaveErrorText = "Error Saving File";

  protected:
    /// Called after the whole contents were replaced by SetData or SetHexText.
    virtual void OnBytesChanged() {}

  private:
    friend class MidiBufferVector; // Concatenate replaces the bytes without OnBytesChanged

    std::vector<std::uint8_t> m_data;
};

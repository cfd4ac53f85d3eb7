#pragma once

#include "base/Containers.h"
#include "midi/CMidiBuffer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CBuffer;
class IMidiBufferFactory;

/// An owning list of messages: cut out of a byte stream, joined back into one, and filled with the
/// received messages whose addresses are in the capture address list. Clearing deletes the
/// messages but keeps the capture address list.
class MidiBufferVector : public Vector<std::unique_ptr<CMidiBuffer>>
{
  public:
    MidiBufferVector() = default;
    MidiBufferVector(const MidiBufferVector &) = delete;
    MidiBufferVector &operator=(const MidiBufferVector &) = delete;
    MidiBufferVector(MidiBufferVector &&) noexcept = default;
    MidiBufferVector &operator=(MidiBufferVector &&) noexcept = default;

    /// Deletes every message; the capture address list is kept.
    void Clear() { RemoveAll(); }

    /// Sum of the sizes of all messages.
    int TotalSize() const;

    /// The target's bytes become all messages in list order, joined. The target's OnBytesChanged
    /// is not called, so a message buffer target keeps its old header fields.
    void Concatenate(CBuffer &target) const;

    /// Clears the list, then cuts source into messages at every F7: each piece from just after
    /// the previous F7 up to and including this one becomes a buffer made by the device. Parameter
    /// changes and bulk blocks are kept; other pieces only with keepAll. Bytes after the last F7
    /// are dropped.
    void Split(const CBuffer &source, const IMidiBufferFactory &device, bool keepAll = false);

    /// Reads hex text (65535 bytes at most) and splits it, keeping only decoded messages.
    void FromHexText(std::string_view text, const IMidiBufferFactory &device);

    /// Loads the file from offset and splits it. An unreadable file gives an empty list and false.
    bool FromFile(const std::string &path, const IMidiBufferFactory &device,
                  std::int64_t offset = 0, bool keepAll = false);

    /// Keeps buffer (taking ownership) when its address is in the capture address list and
    /// returns true; otherwise returns false and leaves buffer untouched.
    bool Capture(std::unique_ptr<CMidiBuffer> &buffer);

    /// The block addresses to capture; empty captures nothing.
    Vector<std::uint32_t> &CaptureAddresses() { return m_captureAddresses; }
    const Vector<std::uint32_t> &CaptureAddresses() const { return m_captureAddresses; }

  private:
    Vector<std::uint32_t> m_captureAddresses;
};

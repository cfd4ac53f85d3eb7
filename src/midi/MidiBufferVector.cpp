/*
 * Turns a byte stream into an owned list of message buffers and back again. Hex text and file
 * contents both go through a temporary CBuffer into Split, which finds the cuts and has the
 * device's factory make each buffer, so decoding stays with the device. Capture is the other way
 * in and takes over one received message at a time.
 */
#include "midi/MidiBufferVector.h"

#include "midi/CBuffer.h"
#include "midi/IMidiBufferFactory.h"

#include <algorithm>

int MidiBufferVector::TotalSize() const
{
    int total = 0;
    for (const auto &buffer : *this) {
        total += buffer->Size();
    }
    return total;
}

void MidiBufferVector::Concatenate(CBuffer &target) const
{
    // Joining into a local vector first keeps the loop valid even when target is itself one of the
    // listed buffers.
    std::vector<std::uint8_t> joined;
    joined.reserve(static_cast<std::size_t>(TotalSize()));
    for (const auto &buffer : *this) {
        joined.insert(joined.end(), buffer->Bytes().begin(), buffer->Bytes().end());
    }
    target.m_data = std::move(joined);
}

void MidiBufferVector::Split(const CBuffer &source, const IMidiBufferFactory &device, bool keepAll)
{
    // The source must not be a buffer this list owns, since clearing would destroy its bytes
    // before they are read.
    Clear();
    const std::span<const std::uint8_t> bytes = source.View();
    std::size_t start = 0;
    // For F0 43 F7 F0 F7 the cut at i = 2 takes 3 bytes from 0, start becomes 3, and the cut at i
    // = 4 takes 2 bytes from there.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != 0xF7) {
            continue;
        }
        std::unique_ptr<CMidiBuffer> message = device.CreateBuffer();
        if (message) {
            message->SetData(bytes.subspan(start, i + 1 - start));
            if (keepAll || message->Kind() != MidiBufferKind::Other) {
                Add(std::move(message));
            }
        }
        start = i + 1;
    }
}

void MidiBufferVector::FromHexText(std::string_view text, const IMidiBufferFactory &device)
{
    CBuffer buffer;
    buffer.SetHexText(text);
    Split(buffer, device, false);
}

bool MidiBufferVector::FromFile(const std::string &path, const IMidiBufferFactory &device,
                                std::int64_t offset, bool keepAll)
{
    CBuffer buffer;
    std::vector<std::uint8_t> bytes;
    const bool read = ReadFileBytes(path, bytes, offset, 0);
    buffer.SetData(bytes);
    // Runs after a failed read too, because Split is what clears the previous messages.
    Split(buffer, device, keepAll);
    return read;
}

bool MidiBufferVector::Capture(std::unique_ptr<CMidiBuffer> &buffer)
{
    // The sign is tested before the cast: -1 would otherwise turn into 4294967295 and be looked up
    // as an address.
    if (!buffer || buffer->Address() < 0) {
        return false;
    }
    const auto address = static_cast<std::uint32_t>(buffer->Address());
    const auto &list = m_captureAddresses.Items();
    if (std::find(list.begin(), list.end(), address) == list.end()) {
        return false;
    }
    Add(std::move(buffer));
    return true;
}

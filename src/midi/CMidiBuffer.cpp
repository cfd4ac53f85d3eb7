/*
 * Holds the header facts that a derived class's decoder stores through SetHeader, and cuts the
 * data bytes out of the buffer with them.
 */
#include "midi/CMidiBuffer.h"

std::span<const std::uint8_t> CMidiBuffer::Data() const
{
    // Start 6 and length 4 need a Size of at least 10.
    if (m_dataStart < 0 || m_dataLength <= 0 || m_dataStart + m_dataLength > Size()) {
        return {};
    }
    return View().subspan(static_cast<std::size_t>(m_dataStart),
                          static_cast<std::size_t>(m_dataLength));
}

void CMidiBuffer::ResetHeader()
{
    SetHeader(MidiBufferKind::Other, -1, -1, 0, -1);
}

void CMidiBuffer::SetHeader(MidiBufferKind kind, int address, int dataStart, int dataLength,
                            int checksumStart)
{
    m_kind = kind;
    m_address = address;
    m_dataStart = dataStart;
    m_dataLength = dataLength;
    m_checksumStart = checksumStart;
}

#pragma once

#include "midi/CBuffer.h"

#include <cstdint>
#include <span>

/// What a decoded message is.
enum class MidiBufferKind
{
    Other = 0,           ///< not decoded (too short, another command or device number)
    ParameterChange = 1, ///< one parameter's data bytes at an address
    BulkBlock = 2,       ///< a block of data bytes with a byte count and a checksum
};

/// Where a parameter lives inside a bulk block: the block's address and the parameter's offset in
/// the block's data bytes.
struct BlockPosition
{
    int blockAddress = -1;
    int offset = 0;
};

/// One System Exclusive message (F0 ... F7) that knows what its header says: kind, address, where
/// its data bytes are and where its checksum starts. The device's concrete buffer class decodes the
/// header whenever the bytes are replaced; created only by the device (IMidiBufferFactory).
class CMidiBuffer : public CBuffer
{
  public:
    CMidiBuffer() = default;

    MidiBufferKind Kind() const { return m_kind; }
    /// The 24-bit parameter or block address from the header, -1 for none.
    int Address() const { return m_address; }
    /// Index of the first data byte, -1 when the message has none.
    int DataStart() const { return m_dataStart; }
    /// Number of data bytes.
    int DataLength() const { return m_dataLength; }
    /// Index of the first byte covered by the checksum, -1 when the message has no checksum.
    int ChecksumStart() const { return m_checksumStart; }
    /// The data bytes (empty when there are none). Always inside the buffer.
    std::span<const std::uint8_t> Data() const;

    /// Rewrites the address in the header and repairs the checksum.
    virtual void Relocate(int address) = 0;
    /// Reads the header and sets kind, address, data start and length and checksum start.
    virtual void Decode() = 0;
    /// Splits a parameter address into the address of the bulk block that holds it and the
    /// parameter's offset in that block's data.
    virtual BlockPosition SplitAddress(int address) const = 0;

  protected:
    /// Forgets the decoded header: kind Other, no address, no data, no checksum.
    void ResetHeader();
    void SetHeader(MidiBufferKind kind, int address, int dataStart, int dataLength,
                   int checksumStart);

  private:
    MidiBufferKind m_kind = MidiBufferKind::Other;
    int m_address = -1;
    int m_dataStart = -1;
    int m_dataLength = 0;
    int m_checksumStart = -1;
};

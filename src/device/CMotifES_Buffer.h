#pragma once

#include "midi/CMidiBuffer.h"
#include "midi/IMidiBufferFactory.h"

#include <cstdint>
#include <memory>
#include <span>

// Parameter change: F0 43 1n 7F 00 ah am al data… F7          n = device number
//                   0  1  2  3  4  5  6  7  8…      L-1
// Bulk block:       F0 43 0n 7F 00 bh bl ah am al data… cs F7  bh bl = data byte count
//                   0  1  2  3  4  5  6  7  8  9  10…   L-2 L-1

/// One Motif ES System Exclusive message as it travels on the wire, F0 … F7.
/// Decodes its header whenever its bytes change; owns its bytes.
class CMotifES_Buffer final : public CMidiBuffer
{
  public:
    static constexpr std::uint8_t kManufacturerId = 0x43;
    static constexpr std::uint8_t kModelIdHigh = 0x7F; // model bytes 7F 00 at indexes 3 and 4
    static constexpr std::uint8_t kModelIdLow = 0x00;
    static constexpr int kCommandIndex = 2;
    static constexpr std::uint8_t kParameterChangeCommand = 0x10; // device number 0
    static constexpr std::uint8_t kBulkBlockCommand = 0x00;       // device number 0
    static constexpr int kParameterAddressIndex = 5;
    static constexpr int kParameterDataIndex = 8;
    static constexpr int kParameterFrameBytes = 9; // header of 8 bytes plus F7
    static constexpr int kBulkByteCountIndex = 5;
    static constexpr int kBulkAddressIndex = 7;
    static constexpr int kBulkDataIndex = 10;
    static constexpr int kBulkFrameBytes = 12;   // header of 10 bytes plus checksum and F7
    static constexpr int kBulkChecksumStart = 5; // the checksum covers the byte count too

    CMotifES_Buffer() = default;
    /// A buffer holding a copy of bytes, decoded at once.
    explicit CMotifES_Buffer(std::span<const std::uint8_t> bytes);

    /// Rewrites the block address (bytes 7..9) and repairs the checksum.
    /// Only bulk blocks carry an address that can move; other kinds are left alone.
    void Relocate(int address) override;

    /// True for a Motif ES message: F0 43, a command byte, the model bytes 7F 00, ..., F7, and
    /// nothing but data bytes (below 80) between F0 and F7. A status byte inside means the message
    /// was broken on its way (and would break the stream when sent on), so it is no message of
    /// the instrument.
    bool IsFramed() const;

    /// Kind, address, data and checksum start from the header. Only framed messages (IsFramed)
    /// of device number 0 are decoded; anything else stays kind Other. The byte count and
    /// checksum are not checked. Never reads outside the bytes.
    void Decode() override;

    /// The block that holds a parameter address: voice element blocks that do not start at a
    /// multiple of 0x100 have their own rows, every other address belongs to the block with its
    /// low byte cleared.
    BlockPosition SplitAddress(int address) const override;

  protected:
    void OnBytesChanged() override { Decode(); }
};

/// Makes CMotifES_Buffer messages; what cuts Motif ES byte streams into messages.
class CMotifESBufferFactory final : public IMidiBufferFactory
{
  public:
    std::unique_ptr<CMidiBuffer> CreateBuffer() const override;
};

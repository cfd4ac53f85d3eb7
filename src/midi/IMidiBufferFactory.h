#pragma once

#include <memory>

class CMidiBuffer;

/// Makes the device's concrete message buffer (the class that knows how to decode its messages).
/// Implemented by the devices; used wherever a byte stream is cut into messages.
class IMidiBufferFactory
{
  public:
    virtual ~IMidiBufferFactory() = default;
    /// A new, empty buffer; it decodes itself as soon as bytes are set.
    virtual std::unique_ptr<CMidiBuffer> CreateBuffer() const = 0;
};

#pragma once

#include <cstdint>
#include <span>

/// The far end of a pair of in-process ports: a C++ object that plays the instrument (or any
/// other device) for the program.
class IVirtualEndpoint
{
  public:
    virtual ~IVirtualEndpoint() = default;
    /// One whole message the program sent to the pair's output port. Called on the sending thread
    /// (normally the send queue's worker); may answer at once with CInProcessMidiService::Emit.
    virtual void OnMessageFromProgram(std::span<const std::uint8_t> message) = 0;
};

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

/// Direction of a MIDI port as the program sees it: In = the program receives, Out = it sends.
enum class MidiDirection
{
    In = 0,
    Out = 1,
};

/// Result of one call into a MIDI service: an empty error text means success; otherwise the text is
/// the service's own description of the failure, shown to the user as it stands.
struct MidiResult
{
    std::string errorText;

    bool Ok() const { return errorText.empty(); }
    static MidiResult Success() { return {}; }
    /// A failure; an empty text is replaced by a generic one so a failure never reads as success.
    static MidiResult Failure(std::string text)
    {
        return {text.empty() ? std::string("Unknown MIDI error") : std::move(text)};
    }
};

/// Called by a service with one whole received message: a short message (1 to 3 bytes) or a
/// complete System Exclusive message, however long. Runs on the service's own thread; the bytes are
/// valid only during the call.
using MidiInputCallback = std::function<void(std::span<const std::uint8_t> message)>;

/// An open input port. Destroying it closes the port; once the destructor has returned the
/// callback is never called again.
class IMidiInConnection
{
  public:
    virtual ~IMidiInConnection() = default;
    /// Starts delivering received messages to the callback given when the port was opened.
    /// Nothing is delivered before.
    virtual MidiResult Start() = 0;
};

/// An open output port. Destroying it closes the port. Sends may come from any one thread at a
/// time (the owner serializes them).
class IMidiOutConnection
{
  public:
    virtual ~IMidiOutConnection() = default;
    /// Sends a short message (status and up to two data bytes) exactly as given.
    virtual MidiResult SendShort(std::span<const std::uint8_t> message) = 0;
    /// Sends one whole System Exclusive message; returns when the service has finished with the
    /// bytes (the caller may reuse them at once).
    virtual MidiResult SendLong(std::span<const std::uint8_t> message) = 0;
};

/// The operating system's MIDI service as the ports use it. Ports are chosen by name; names are
/// unique within one direction of one service and stay the same between runs.
class IMidiService
{
  public:
    virtual ~IMidiService() = default;

    /// Names of the installed ports of one direction, in the service's order.
    virtual std::vector<std::string> GetPortNames(MidiDirection direction) = 0;

    /// Opens the input port of that name. On success the connection is not null and result is Ok;
    /// on failure the connection is null and result holds the service's error text.
    virtual std::unique_ptr<IMidiInConnection>
    OpenIn(const std::string &name, MidiInputCallback callback, MidiResult &result) = 0;

    /// Opens the output port of that name; same result rules as OpenIn.
    virtual std::unique_ptr<IMidiOutConnection> OpenOut(const std::string &name,
                                                        MidiResult &result) = 0;
};

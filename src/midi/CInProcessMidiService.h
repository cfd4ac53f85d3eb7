#pragma once

#include "midi/IMidiService.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

class IVirtualEndpoint;

/// A MIDI service inside the process: pairs of ports of the same name, one input and one output,
/// whose far end is a C++ object (IVirtualEndpoint), or, without one, a plain loopback from the
/// output to the input of the pair. Used by the tests and to offer the virtual instrument in the
/// port lists. Messages of any length travel whole. Thread-safe.
class CInProcessMidiService final : public IMidiService
{
  public:
    CInProcessMidiService() = default;
    ~CInProcessMidiService() override;
    CInProcessMidiService(const CInProcessMidiService &) = delete;
    CInProcessMidiService &operator=(const CInProcessMidiService &) = delete;

    /// Adds an input and an output port named name. What the program sends to the output goes to
    /// endpoint, or back to the pair's input when endpoint is null. The endpoint is not owned and
    /// must outlive the service. False when a pair of that name exists.
    bool AddPortPair(const std::string &name, IVirtualEndpoint *endpoint);

    /// Delivers one message to the pair's input port as if the far end sent it; the port's
    /// callback runs on the calling thread. False when that input is not open and started.
    bool Emit(const std::string &name, std::span<const std::uint8_t> message);

    /// Makes opening the named port of one direction fail with the given text ("" = succeed).
    void SetOpenError(MidiDirection direction, const std::string &name, std::string errorText);
    /// Makes every send to the named output fail with the given text ("" = succeed).
    void SetSendError(const std::string &name, std::string errorText);
    /// Takes the named pair out of the port lists (present false), as when its far end ends or is
    /// unplugged, or puts it back. While it is away it cannot be opened, and what is sent to it
    /// is lost without an error; connections opened before it went away stay cut off after it is
    /// back, until they are opened again (as JACK drops the connections of a port that goes).
    void SetPresent(const std::string &name, bool present);

    std::vector<std::string> GetPortNames(MidiDirection direction) override;
    std::unique_ptr<IMidiInConnection> OpenIn(const std::string &name, MidiInputCallback callback,
                                              MidiResult &result) override;
    std::unique_ptr<IMidiOutConnection> OpenOut(const std::string &name,
                                                MidiResult &result) override;

  private:
    class CInConnection;
    class COutConnection;

    struct Pair
    {
        IVirtualEndpoint *endpoint = nullptr; // not owned
        std::string openInError;
        std::string openOutError;
        std::string sendError;
        CInConnection *input = nullptr; // the open input, not owned
        bool present = true;
        int generation = 0; // counts the returns after an absence
    };

    /// The pair of that name when it is present and was not away since generation; null
    /// otherwise. Called with m_mutex held.
    Pair *ReachablePair(const std::string &name, int generation);

    void Unregister(CInConnection *connection);
    MidiResult SendFromProgram(const std::string &name, int generation,
                               std::span<const std::uint8_t> message);

    std::mutex m_mutex;                   // guards m_names and m_pairs
    std::recursive_mutex m_deliveryMutex; // held while an input callback runs
    std::vector<std::string> m_names;     // in the order the pairs were added
    std::map<std::string, Pair> m_pairs;
};

/*
 * Carries MIDI messages between ports of one process by direct calls, with no queue or thread of
 * its own. A send goes through COutConnection to SendFromProgram, which hands it to the pair's
 * endpoint or, without one, to Emit; Emit passes it to the open CInConnection, whose callback runs
 * on the calling thread. m_mutex guards the pairs and is released before a callback or endpoint
 * runs, while m_deliveryMutex is held during callbacks. Connections keep a reference to the
 * service, so it must outlive them.
 */
#include "midi/CInProcessMidiService.h"

#include "midi/IVirtualEndpoint.h"

#include <algorithm>

class CInProcessMidiService::CInConnection final : public IMidiInConnection
{
  public:
    CInConnection(CInProcessMidiService &service, MidiInputCallback callback, int generation)
        : m_service(service), m_callback(std::move(callback)), m_generation(generation)
    {}
    int Generation() const { return m_generation; }
    // Runs before the members are destroyed, so the callback still exists while Unregister waits
    // for a delivery on another thread.
    ~CInConnection() override { m_service.Unregister(this); }

    MidiResult Start() override
    {
        // m_started is read in Deliver under the same mutex, so starting cannot race with a
        // delivery on another thread.
        std::lock_guard lock(m_service.m_deliveryMutex);
        m_started = true;
        return MidiResult::Success();
    }

    // Called with the delivery mutex held.
    bool Deliver(std::span<const std::uint8_t> message)
    {
        // Messages that arrive before Start are dropped, not kept for later.
        if (!m_started) {
            return false;
        }
        m_callback(message);
        return true;
    }

  private:
    CInProcessMidiService &m_service; // not owned
    MidiInputCallback m_callback;
    int m_generation = 0;
    bool m_started = false;
};

class CInProcessMidiService::COutConnection final : public IMidiOutConnection
{
  public:
    COutConnection(CInProcessMidiService &service, std::string name, int generation)
        : m_service(service), m_name(std::move(name)), m_generation(generation)
    {}

    MidiResult SendShort(std::span<const std::uint8_t> message) override
    {
        return m_service.SendFromProgram(m_name, m_generation, message);
    }
    // Takes the same path as SendShort, since messages of any length travel whole here.
    MidiResult SendLong(std::span<const std::uint8_t> message) override
    {
        return m_service.SendFromProgram(m_name, m_generation, message);
    }

  private:
    CInProcessMidiService &m_service; // not owned
    std::string m_name;
    int m_generation = 0;
};

CInProcessMidiService::~CInProcessMidiService() = default;

bool CInProcessMidiService::AddPortPair(const std::string &name, IVirtualEndpoint *endpoint)
{
    std::lock_guard lock(m_mutex);
    if (m_pairs.count(name) != 0) {
        return false;
    }
    // operator[] creates the pair with its defaults: present, generation 0, no errors and no open
    // input.
    m_pairs[name].endpoint = endpoint;
    m_names.push_back(name);
    return true;
}

void CInProcessMidiService::SetOpenError(MidiDirection direction, const std::string &name,
                                         std::string errorText)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_pairs.find(name);
    if (it != m_pairs.end()) {
        (direction == MidiDirection::In ? it->second.openInError : it->second.openOutError) =
            std::move(errorText);
    }
}

void CInProcessMidiService::SetSendError(const std::string &name, std::string errorText)
{
    // The text is looked up at each send, so it also affects connections that are already open,
    // unlike the open errors, which matter only in OpenIn and OpenOut.
    std::lock_guard lock(m_mutex);
    const auto it = m_pairs.find(name);
    if (it != m_pairs.end()) {
        it->second.sendError = std::move(errorText);
    }
}

void CInProcessMidiService::SetPresent(const std::string &name, bool present)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_pairs.find(name);
    // Setting the same state again must change nothing: counting a repeated "present" as a return
    // would cut off live connections.
    if (it == m_pairs.end() || it->second.present == present) {
        return;
    }
    it->second.present = present;
    if (present) {
        // A connection opened at generation 0 is unreachable while the pair is away, and stays so
        // afterwards because the pair is then at 1. One opened after the return carries 1 and
        // works.
        ++it->second.generation;
    }
}

CInProcessMidiService::Pair *CInProcessMidiService::ReachablePair(const std::string &name,
                                                                  int generation)
{
    const auto it = m_pairs.find(name);
    if (it == m_pairs.end() || !it->second.present || it->second.generation != generation) {
        return nullptr;
    }
    return &it->second;
}

std::vector<std::string> CInProcessMidiService::GetPortNames(MidiDirection)
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    // Walks m_names because the map would give the names sorted, not in the order they were added.
    // The direction does not matter, as each pair has both ports.
    for (const std::string &name : m_names) {
        if (m_pairs.at(name).present) {
            names.push_back(name);
        }
    }
    return names;
}

std::unique_ptr<IMidiInConnection> CInProcessMidiService::OpenIn(const std::string &name,
                                                                 MidiInputCallback callback,
                                                                 MidiResult &result)
{
    // Both mutexes are needed: Emit reads the input pointer under them. scoped_lock acquires the
    // two without risk of deadlock against Emit, which takes them one after the other.
    std::scoped_lock lock(m_deliveryMutex, m_mutex);
    const auto it = m_pairs.find(name);
    if (it == m_pairs.end() || !it->second.present) {
        result = MidiResult::Failure("No MIDI input port named \"" + name + "\"");
        return nullptr;
    }
    if (!it->second.openInError.empty()) {
        result = MidiResult::Failure(it->second.openInError);
        return nullptr;
    }
    // One input connection per pair. A connection cut off by an absence still occupies the port
    // until it is destroyed, so it has to be closed before opening again.
    if (it->second.input != nullptr) {
        result = MidiResult::Failure("The MIDI input port \"" + name + "\" is already in use");
        return nullptr;
    }
    auto connection =
        std::make_unique<CInConnection>(*this, std::move(callback), it->second.generation);
    it->second.input = connection.get();
    result = MidiResult::Success();
    return connection;
}

std::unique_ptr<IMidiOutConnection> CInProcessMidiService::OpenOut(const std::string &name,
                                                                   MidiResult &result)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_pairs.find(name);
    if (it == m_pairs.end() || !it->second.present) {
        result = MidiResult::Failure("No MIDI output port named \"" + name + "\"");
        return nullptr;
    }
    if (!it->second.openOutError.empty()) {
        result = MidiResult::Failure(it->second.openOutError);
        return nullptr;
    }
    // Unlike inputs, outputs are not registered in the pair, so several can be open on one port at
    // once.
    result = MidiResult::Success();
    return std::make_unique<COutConnection>(*this, name, it->second.generation);
}

void CInProcessMidiService::Unregister(CInConnection *connection)
{
    // Waits for a callback in progress on another thread, so none runs after the close.
    std::scoped_lock lock(m_deliveryMutex, m_mutex);
    for (auto &[name, pair] : m_pairs) {
        if (pair.input == connection) {
            pair.input = nullptr;
        }
    }
}

bool CInProcessMidiService::Emit(const std::string &name, std::span<const std::uint8_t> message)
{
    // Held until the callback returns, so another thread cannot finish destroying the input
    // between the lookup and Deliver. The mutex is recursive because a callback may send to a
    // loopback port and enter Emit again on the same thread.
    std::lock_guard delivery(m_deliveryMutex);
    CInConnection *input = nullptr;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_pairs.find(name);
        if (it == m_pairs.end()) {
            return false;
        }
        input = it->second.input;
        if (input == nullptr || ReachablePair(name, input->Generation()) == nullptr) {
            return false;
        }
    }
    return input->Deliver(message);
}

MidiResult CInProcessMidiService::SendFromProgram(const std::string &name, int generation,
                                                  std::span<const std::uint8_t> message)
{
    IVirtualEndpoint *endpoint = nullptr;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_pairs.find(name);
        if (it == m_pairs.end()) {
            return MidiResult::Failure("The MIDI output port \"" + name + "\" is gone");
        }
        // Checked before reachability, so a set error is reported even while the pair is away.
        if (!it->second.sendError.empty()) {
            return MidiResult::Failure(it->second.sendError);
        }
        if (ReachablePair(name, generation) == nullptr) {
            return MidiResult::Success(); // the far end is gone or was replaced: nobody hears it
        }
        endpoint = it->second.endpoint;
    }
    // m_mutex is no longer held here: it is not recursive, and an endpoint that answers through
    // Emit would otherwise deadlock.
    if (endpoint != nullptr) {
        endpoint->OnMessageFromProgram(message);
    } else {
        // The result is ignored on purpose of the loopback: a send succeeds even when no started
        // input is there to receive it.
        Emit(name, message);
    }
    return MidiResult::Success();
}

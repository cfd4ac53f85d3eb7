/*
 * Reaches MIDI ports through RtMidi on two backends, ALSA and JACK, behind one list of names whose
 * prefix tells the backend. Listing uses long-lived probe objects; opening makes a fresh RtMidi
 * object, finds the name again in that object's own list and hands the object to a connection.
 * Errors arrive by callback in a record that is cleared before the calls to be checked and read
 * after them. A JACK output sends through a bounded worker, so a hanging send costs the caller one
 * time-out, and later sends on that connection fail at once.
 */
#include "platform/CRtMidiService.h"

#include "platform/CBoundedWorker.h"

#include <RtMidi.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <regex>

namespace {

using Backend = CRtMidiService::Backend;

RtMidi::Api ApiOf(Backend backend)
{
    return backend == Backend::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

const char *PrefixOf(Backend backend)
{
    return backend == Backend::Alsa ? "ALSA: " : "JACK: ";
}

/// Collects what RtMidi reports through its error callback. With a callback set RtMidi reports
/// instead of throwing, so each call is checked afterwards.
struct RtErrors
{
    // JACK sends run on the worker thread, so a report can come from another thread than the one
    // that reads the record.
    std::mutex mutex;
    std::string error;   // first error of the current call
    std::string warning; // last warning of the current call

    static void Callback(RtMidiError::Type type, const std::string &text, void *user)
    {
        auto *self = static_cast<RtErrors *>(user);
        std::lock_guard lock(self->mutex);
        // Warnings are kept apart because they must not turn a call into a failure: Result() looks
        // at error alone.
        if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) {
            self->warning = text;
        } else if (self->error.empty()) {
            // Later errors of the same call are dropped.
            self->error = text;
        }
    }
    void Reset()
    {
        std::lock_guard lock(mutex);
        error.clear();
        warning.clear();
    }
    MidiResult Result()
    {
        std::lock_guard lock(mutex);
        return error.empty() ? MidiResult::Success() : MidiResult::Failure(error);
    }
    std::string Warning()
    {
        std::lock_guard lock(mutex);
        return warning;
    }
};

/// ALSA names end in the client and port numbers ("USB Midi:USB Midi MIDI 1 20:0"), which change
/// when devices come and go; the stable name leaves them out.
std::string StableName(Backend backend, const std::string &rtName)
{
    if (backend == Backend::Alsa) {
        // The pattern is anchored at the end, so only the last number pair goes: "USB Midi:USB
        // Midi MIDI 1 20:0" becomes "USB Midi:USB Midi MIDI 1".
        static const std::regex numbers(R"( \d+:\d+$)");
        return std::regex_replace(rtName, numbers, "");
    }
    return rtName;
}

/// The program's names of all ports one RtMidi object sees, by RtMidi's index.
std::vector<std::string> NamesOf(RtMidi &midi, Backend backend)
{
    std::vector<std::string> names;
    const unsigned count = midi.getPortCount();
    std::map<std::string, int> seen;
    for (unsigned i = 0; i < count; ++i) {
        std::string name = PrefixOf(backend) + StableName(backend, midi.getPortName(i));
        // Without the numbers, two equal devices share a name. The first stays "ALSA: X" and the
        // second becomes "ALSA: X #2", counted in RtMidi's port order.
        const int n = ++seen[name];
        if (n > 1) {
            name += " #" + std::to_string(n);
        }
        // Each port adds exactly one name, so a position in this list is also the RtMidi port
        // number; OpenNamed relies on that.
        names.push_back(std::move(name));
    }
    return names;
}

// An RtMidi object with its error record. The record lives on the heap because RtMidi keeps its
// address as the callback's user pointer, and that address must survive moves of this struct. A
// null midi means there is no usable object.
template <class T> struct RtObject
{
    // The error record is declared first so it outlives the RtMidi object, which may report
    // while it closes.
    std::unique_ptr<RtErrors> errors = std::make_unique<RtErrors>();
    std::unique_ptr<T> midi;
};

/// Creates an RtMidi object of one backend; its constructor throws when the backend cannot be
/// used at all (no ALSA sequencer).
template <class T>
RtObject<T> Create(Backend backend, const std::string &clientName, MidiResult &result)
{
    RtObject<T> object;
    try {
        object.midi = std::make_unique<T>(ApiOf(backend), clientName);
        // Set only after construction, so a constructor failure still arrives as an exception and
        // is caught below.
        object.midi->setErrorCallback(&RtErrors::Callback, object.errors.get());
        result = MidiResult::Success();
    } catch (const RtMidiError &e) {
        result = MidiResult::Failure(e.getMessage());
        object.midi.reset();
    }
    return object;
}

// An open input port that delivers messages to the callback once Start has been called. RtMidi is
// given the address of this object, so it must not move while the port is open; it is created on
// the heap and handed out by pointer.
class CRtInConnection final : public IMidiInConnection
{
  public:
    CRtInConnection(RtObject<RtMidiIn> object, MidiInputCallback callback)
        : m_object(std::move(object)), m_callback(std::move(callback))
    {}
    // Deleting RtMidiIn closes the port and waits for its input thread, so no callback follows;
    // it goes first, while the callback it may still be running is alive.
    ~CRtInConnection() override { m_object.midi.reset(); }

    MidiResult Start() override
    {
        m_object.errors->Reset();
        try {
            m_object.midi->setCallback(&CRtInConnection::OnMessage, this);
        } catch (const RtMidiError &e) {
            return MidiResult::Failure(e.getMessage());
        }
        return m_object.errors->Result();
    }

  private:
    // Runs on RtMidi's input thread. The span points into RtMidi's own buffer and is valid only
    // during the call, so the callback must copy what it wants to keep.
    static void OnMessage(double, std::vector<unsigned char> *message, void *user)
    {
        if (message == nullptr || message->empty()) {
            return;
        }
        try {
            static_cast<CRtInConnection *>(user)->m_callback(
                std::span<const std::uint8_t>(message->data(), message->size()));
        } catch (...) {
            // Nothing may leave RtMidi's input thread.
        }
    }

    RtObject<RtMidiIn> m_object;
    MidiInputCallback m_callback;
};

// An open output port. ALSA sends run directly on the caller's thread; JACK sends go through a
// worker with a time limit. Once a send has timed out, the connection stays unusable and has to be
// opened again.
class CRtOutConnection final : public IMidiOutConnection
{
  public:
    CRtOutConnection(RtObject<RtMidiOut> object, Backend backend,
                     std::chrono::milliseconds jackTimeout)
        : m_object(std::move(object)), m_backend(backend), m_jackTimeout(jackTimeout)
    {
        if (m_backend == Backend::Jack) {
            m_worker = std::make_unique<CBoundedWorker>();
        }
    }
    // When not stuck, the last job has finished, because Run waited for it; the RtMidi object can
    // then be destroyed in the normal way.
    ~CRtOutConnection() override
    {
        if (m_stuck) {
            // The stuck send still uses the RtMidi object and its error record: leave both.
            (void)m_object.midi.release();
            (void)m_object.errors.release();
        }
    }

    // Short and long messages take the same path, so the JACK size limit holds for both.
    MidiResult SendShort(std::span<const std::uint8_t> message) override { return Send(message); }
    MidiResult SendLong(std::span<const std::uint8_t> message) override { return Send(message); }

  private:
    MidiResult Send(std::span<const std::uint8_t> message)
    {
        // Checked first, because the worker would refuse the job anyway and the unfinished send
        // may still be writing to the error record.
        if (m_stuck) {
            return MidiResult::Failure(StuckText());
        }
        // Refused before RtMidi is touched, so the connection stays usable. A message of exactly
        // kJackMaxMessage bytes still passes, and ALSA has no limit here.
        if (m_backend == Backend::Jack && message.size() > CRtMidiService::kJackMaxMessage) {
            return MidiResult::Failure("The message of " + std::to_string(message.size()) +
                                       " bytes is longer than JACK can send in one piece (" +
                                       std::to_string(CRtMidiService::kJackMaxMessage) +
                                       " bytes).");
        }
        // No earlier send is running at this point, so the record will hold only what this send
        // reports.
        m_object.errors->Reset();
        if (m_worker == nullptr) {
            try {
                m_object.midi->sendMessage(message.data(), message.size());
            } catch (const RtMidiError &e) {
                return MidiResult::Failure(e.getMessage());
            }
            return m_object.errors->Result();
        }
        // The job owns a copy of the bytes: after a time-out it may run on after this returns.
        RtMidiOut *out = m_object.midi.get();
        // The raw pointer stays valid even after a time-out, because the destructor then releases
        // the RtMidi object instead of deleting it.
        auto job = [out, bytes = std::vector<unsigned char>(message.begin(), message.end())] {
            out->sendMessage(bytes.data(), bytes.size());
        };
        if (!m_worker->Run(std::move(job), m_jackTimeout)) {
            // Besides blocking later sends, this flag tells the destructor to leave the RtMidi
            // object alone.
            m_stuck = true;
            return MidiResult::Failure(StuckText());
        }
        // Run returned true, so the job is over and its reports are complete.
        return m_object.errors->Result();
    }

    std::string StuckText() const
    {
        return "JACK did not take the MIDI data within " + std::to_string(m_jackTimeout.count()) +
               " ms. Is the JACK server still running?";
    }

    RtObject<RtMidiOut> m_object;
    Backend m_backend;
    std::chrono::milliseconds m_jackTimeout;
    std::unique_ptr<CBoundedWorker> m_worker; // JACK only
    bool m_stuck = false;
};

// The pair of RtMidi objects that serves only to list the ports of one backend. They are kept
// between listings, so that listing again opens no new clients.
struct Probe
{
    RtObject<RtMidiIn> in;
    RtObject<RtMidiOut> out;
    std::string problem; // set when the backend could not be created
    bool created = false;
};

} // namespace

// The service's state. The mutex guards the probes, the problems and the time-out; clientName is
// set once in the service's constructor and afterwards read without the lock.
struct CRtMidiService::Impl
{
    std::string clientName;
    std::mutex mutex;
    // Indexed by the numeric value of Backend, so its two values must be 0 and 1.
    Probe probes[2]; // by Backend
    std::vector<std::string> problems;
    // Copied into each output connection when it opens.
    std::chrono::milliseconds jackTimeout{3000};

    // Returns the backend's probe, making it on first use. The caller must hold the mutex, as
    // GetPortNames does.
    Probe &ProbeOf(Backend backend)
    {
        Probe &probe = probes[static_cast<int>(backend)];
        if (!probe.created) {
            // Set before the attempt, so a backend that failed is not tried again: its stored
            // problem is reported at each later listing.
            probe.created = true;
            MidiResult inResult;
            MidiResult outResult;
            probe.in = Create<RtMidiIn>(backend, clientName + " list", inResult);
            probe.out = Create<RtMidiOut>(backend, clientName + " list", outResult);
            // One failure disables both directions of the backend. If both failed, the text of the
            // input's error is shown.
            if (!inResult.Ok() || !outResult.Ok()) {
                probe.problem =
                    (backend == Backend::Alsa ? "MIDI system (ALSA sequencer) not available: "
                                              : "MIDI system (JACK) not available: ") +
                    (inResult.Ok() ? outResult : inResult).errorText;
                probe.in.midi.reset();
                probe.out.midi.reset();
            }
        }
        return probe;
    }

    // Lists one direction of one backend. problem is overwritten in each case and ends up empty
    // when there is nothing to report; a backend that could not be created gives no names and its
    // stored problem.
    std::vector<std::string> List(MidiDirection direction, Backend backend, std::string &problem)
    {
        Probe &probe = ProbeOf(backend);
        problem = probe.problem;
        // The two pointers have different types, so one is cast to the common base for the
        // conditional to compile.
        RtMidi *midi = direction == MidiDirection::In ? static_cast<RtMidi *>(probe.in.midi.get())
                                                      : probe.out.midi.get();
        if (midi == nullptr) {
            return {};
        }
        RtErrors &errors = direction == MidiDirection::In ? *probe.in.errors : *probe.out.errors;
        errors.Reset();
        auto names = NamesOf(*midi, backend);
        // No names together with a warning counts as JACK being unavailable; no names without a
        // warning simply means there are no ports. This text is not stored in the probe, so it
        // disappears once a later listing succeeds.
        if (backend == Backend::Jack && names.empty() && !errors.Warning().empty()) {
            problem = "MIDI system (JACK) not available: " + errors.Warning();
        }
        return names;
    }
};

CRtMidiService::CRtMidiService(std::string clientName) : m_impl(std::make_unique<Impl>())
{
    m_impl->clientName = std::move(clientName);
}

CRtMidiService::~CRtMidiService() = default;

std::vector<std::string> CRtMidiService::GetPortNames(MidiDirection direction)
{
    std::lock_guard lock(m_impl->mutex);
    std::vector<std::string> names;
    // The problems therefore describe the latest listing only, whichever direction it was for.
    m_impl->problems.clear();
    // ALSA ports come before JACK ports. A backend with a problem does not hide the names of the
    // other.
    for (Backend backend : {Backend::Alsa, Backend::Jack}) {
        std::string problem;
        auto more = m_impl->List(direction, backend, problem);
        names.insert(names.end(), more.begin(), more.end());
        if (!problem.empty()) {
            m_impl->problems.push_back(problem);
        }
    }
    return names;
}

std::vector<std::string> CRtMidiService::GetProblems()
{
    // The list is copied under the lock, as a listing on another thread may be refilling it.
    std::lock_guard lock(m_impl->mutex);
    return m_impl->problems;
}

// Affects outputs opened from now on; open connections keep the time-out they were given.
void CRtMidiService::SetJackSendTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->jackTimeout = timeout;
}

namespace {

/// Which backend a name belongs to, from its prefix.
bool BackendOfName(const std::string &name, Backend &backend)
{
    for (Backend b : {Backend::Alsa, Backend::Jack}) {
        // A search that may start only at position 0 is a test for the prefix. Without a match,
        // backend keeps the caller's value.
        if (name.rfind(PrefixOf(b), 0) == 0) {
            backend = b;
            return true;
        }
    }
    return false;
}

/// Opens the named port on a fresh RtMidi object, found again by name in that object's own list
/// (the order of the ports may have changed since the names were listed).
template <class T>
RtObject<T> OpenNamed(const std::string &name, const std::string &clientName,
                      const std::string &ownPortName, MidiResult &result)
{
    Backend backend = Backend::Alsa;
    if (!BackendOfName(name, backend)) {
        result = MidiResult::Failure("No MIDI port named \"" + name + "\"");
        return {};
    }
    RtObject<T> object = Create<T>(backend, clientName, result);
    if (!result.Ok()) {
        return {};
    }
    // The "#2" suffixes are counted afresh too: when one of two equal devices is gone, only "ALSA:
    // X" is left and opening "ALSA: X #2" fails below.
    const auto names = NamesOf(*object.midi, backend);
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
        result = MidiResult::Failure("The MIDI port \"" + name + "\" is not available any more");
        return {};
    }
    if constexpr (std::is_same_v<T, RtMidiIn>) {
        object.midi->ignoreTypes(false, true, true); // System Exclusive on; clock, sensing off
    }
    // Clears what listing the ports may have reported, so that only the opening decides the
    // result.
    object.errors->Reset();
    try {
        object.midi->openPort(static_cast<unsigned>(it - names.begin()), ownPortName);
    } catch (const RtMidiError &e) {
        result = MidiResult::Failure(e.getMessage());
        return {};
    }
    // With the error callback set, a failed opening is reported here and not thrown. Returning an
    // empty object destroys the local one, which closes whatever was opened.
    result = object.errors->Result();
    if (!result.Ok()) {
        return {};
    }
    return object;
}

// Creates a port of the program's own that other programs can connect to. There is no list to
// search, so the caller names the backend, and portName carries no backend prefix.
template <class T>
RtObject<T> OpenVirtual(Backend backend, const std::string &clientName, const std::string &portName,
                        MidiResult &result)
{
    RtObject<T> object = Create<T>(backend, clientName, result);
    if (!result.Ok()) {
        return {};
    }
    if constexpr (std::is_same_v<T, RtMidiIn>) {
        // The same filter as in OpenNamed, so virtual inputs deliver the same kinds of message as
        // real ones.
        object.midi->ignoreTypes(false, true, true);
    }
    object.errors->Reset();
    try {
        object.midi->openVirtualPort(portName);
    } catch (const RtMidiError &e) {
        result = MidiResult::Failure(e.getMessage());
        return {};
    }
    result = object.errors->Result();
    if (!result.Ok()) {
        return {};
    }
    return object;
}

} // namespace

// Returns null on failure, with the reason in result. On success the port is open, but the
// callback is not hooked up until Start is called on the connection.
std::unique_ptr<IMidiInConnection>
CRtMidiService::OpenIn(const std::string &name, MidiInputCallback callback, MidiResult &result)
{
    auto object = OpenNamed<RtMidiIn>(name, m_impl->clientName + " In", "in", result);
    if (!result.Ok()) {
        return nullptr;
    }
    return std::make_unique<CRtInConnection>(std::move(object), std::move(callback));
}

std::unique_ptr<IMidiOutConnection> CRtMidiService::OpenOut(const std::string &name,
                                                            MidiResult &result)
{
    auto object = OpenNamed<RtMidiOut>(name, m_impl->clientName + " Out", "out", result);
    if (!result.Ok()) {
        return nullptr;
    }
    Backend backend = Backend::Alsa;
    // Cannot fail here, since OpenNamed has already recognised the same prefix; the name alone
    // decides whether the connection gets a worker.
    BackendOfName(name, backend);
    std::chrono::milliseconds timeout;
    {
        // Held only to read the time-out, not while the port opens, so a slow opening does not
        // block listings.
        std::lock_guard lock(m_impl->mutex);
        timeout = m_impl->jackTimeout;
    }
    return std::make_unique<CRtOutConnection>(std::move(object), backend, timeout);
}

std::unique_ptr<IMidiInConnection> CRtMidiService::OpenVirtualIn(Backend backend,
                                                                 const std::string &portName,
                                                                 MidiInputCallback callback,
                                                                 MidiResult &result)
{
    auto object = OpenVirtual<RtMidiIn>(backend, m_impl->clientName + " In", portName, result);
    if (!result.Ok()) {
        return nullptr;
    }
    return std::make_unique<CRtInConnection>(std::move(object), std::move(callback));
}

// As with OpenOut, the time-out is read at this moment and has an effect only when the backend is
// JACK.
std::unique_ptr<IMidiOutConnection>
CRtMidiService::OpenVirtualOut(Backend backend, const std::string &portName, MidiResult &result)
{
    auto object = OpenVirtual<RtMidiOut>(backend, m_impl->clientName + " Out", portName, result);
    if (!result.Ok()) {
        return nullptr;
    }
    std::chrono::milliseconds timeout;
    {
        std::lock_guard lock(m_impl->mutex);
        timeout = m_impl->jackTimeout;
    }
    return std::make_unique<CRtOutConnection>(std::move(object), backend, timeout);
}

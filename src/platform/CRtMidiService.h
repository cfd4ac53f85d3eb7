#pragma once

#include "midi/IMidiService.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

/// The system's MIDI service through RtMidi: the ALSA sequencer where it exists and JACK when a
/// JACK server runs, both in one list. Names carry the backend in front ("ALSA: ", "JACK: ") and
/// leave out the numbers ALSA hands out afresh on every start, so a name stays the same between
/// runs; equal names get " #2", " #3" in list order. A backend that cannot be used is left out of
/// the lists and described by GetProblems. Thread-safe.
class CRtMidiService final : public IMidiService
{
  public:
    enum class Backend
    {
        Alsa = 0,
        Jack = 1,
    };

    /// Longest System Exclusive message RtMidi's JACK output takes; it drops longer ones unseen.
    static constexpr std::size_t kJackMaxMessage = 16379;

    /// clientName is the name under which the program's ports appear to other MIDI programs,
    /// followed by " In" or " Out".
    explicit CRtMidiService(std::string clientName = "Caldera");
    ~CRtMidiService() override;
    CRtMidiService(const CRtMidiService &) = delete;
    CRtMidiService &operator=(const CRtMidiService &) = delete;

    std::vector<std::string> GetPortNames(MidiDirection direction) override;
    std::unique_ptr<IMidiInConnection> OpenIn(const std::string &name, MidiInputCallback callback,
                                              MidiResult &result) override;
    std::unique_ptr<IMidiOutConnection> OpenOut(const std::string &name,
                                                MidiResult &result) override;

    /// Opens a port of this program that other programs connect to. Each direction is a client of
    /// its own (JACK renames a second client of the same name), so on JACK the port is named
    /// "<clientName> In:<portName>" or "<clientName> Out:<portName>". Same result rules as OpenIn.
    std::unique_ptr<IMidiInConnection> OpenVirtualIn(Backend backend, const std::string &portName,
                                                     MidiInputCallback callback,
                                                     MidiResult &result);
    std::unique_ptr<IMidiOutConnection> OpenVirtualOut(Backend backend, const std::string &portName,
                                                       MidiResult &result);

    /// One line per backend that could not be used at the last listing, for example when there is
    /// no ALSA sequencer or no JACK server. Empty when both work.
    std::vector<std::string> GetProblems();

    /// How long one JACK send may take before it fails with "MIDI Out Error" (default 3 s). A JACK
    /// output whose send timed out fails every later send at once.
    void SetJackSendTimeout(std::chrono::milliseconds timeout);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

#pragma once

#ifdef CALDERA_HAVE_PLATFORM

#include "CliCommand.h"
#include "device/CMotifES.h"
#include "device/MemorySettingsStore.h"
#include "midi/IUiDispatcher.h"
#include "platform/MidiServices.h"
#include "templates/MemoryResources.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/// The command's "UI thread": work posted from the MIDI threads waits until the main thread runs
/// it in RunUntil, one task at a time and in order, as the editor's event loop would.
class CPumpedDispatcher final : public IUiDispatcher
{
  public:
    void Post(std::function<void()> task) override;
    /// Runs posted work until done() holds, the time is up or a stop signal came; true when
    /// done() held.
    bool RunUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout);

  private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_tasks;
};

/// Keeps the MIDI libraries' own diagnostics (ALSA and JACK print theirs to the standard error
/// while they probe for a sequencer or a server) off the terminal while it lives, so the command's
/// own one-line error is what the user reads.
class CQuietStderr
{
  public:
    CQuietStderr();
    ~CQuietStderr();
    CQuietStderr(const CQuietStderr &) = delete;
    CQuietStderr &operator=(const CQuietStderr &) = delete;

  private:
    int m_saved;
};

/// The command's Motif ES: also remembers the identity replies it heard, so that an instrument of
/// another model is told apart from one that does not answer.
class CCliMotifES final : public CMotifES
{
  public:
    using CMotifES::CMotifES;
    void OnInputSysex(std::span<const std::uint8_t> message) override;
    /// The last identity reply heard (accepted or not), empty before the first.
    const std::vector<std::uint8_t> &LastIdentityReply() const { return m_identityReply; }

  private:
    std::vector<std::uint8_t> m_identityReply;
};

/// A Motif ES device for one command over every MIDI service of the program (the system's ports
/// and the in-process "Caldera Virtual Motif ES"). Build and use it inside a CQuietStderr.
class CCliInstrument
{
  public:
    CCliInstrument();
    ~CCliInstrument();
    CCliInstrument(const CCliInstrument &) = delete;
    CCliInstrument &operator=(const CCliInstrument &) = delete;

    /// Opens the output port (and, when inPort is not empty, the input port), checking first that
    /// each exists. With an input it also sends the identity request. False with error filled
    /// when a port is missing or cannot be opened.
    bool Open(const std::string &inPort, const std::string &outPort, std::string &error);
    /// Waits for the identity reply: the identity requests go out, then at most timeoutMs pass.
    /// False with "no answer from the instrument on PORT within N ms" in error, or with what
    /// the instrument is when it answered as another model.
    bool Connect(const std::string &inPort, int timeoutMs, std::string &error);
    /// Asks the instrument for its mode (0A 00 01); when it answers with another mode than
    /// Performance, the text that says so and what to do, otherwise "".
    std::string ModeProblem(const std::string &inPort, int timeoutMs);
    /// Lets everything queued go out; false when that takes longer than timeout.
    bool Drain(std::chrono::milliseconds timeout);
    /// The first MIDI error the ports reported, "" for none.
    std::string FirstError();

    CMotifES &Device() { return *m_device; }
    CPumpedDispatcher &Dispatcher() { return m_dispatcher; }

  private:
    CliPortsOpen m_portsOpen; // first: a stop signal waits for everything below to close
    std::mutex m_errorsMutex;
    std::vector<std::string> m_errors;
    std::unique_ptr<CMidiServices> m_services;
    CPumpedDispatcher m_dispatcher;
    CMemorySettingsStore m_settings;
    CMemoryResources m_resources;
    std::unique_ptr<CCliMotifES> m_device;
};

/// "no answer from the instrument on PORT within N ms".
std::string NoAnswerText(const std::string &port, int timeoutMs);

#endif

#pragma once

#ifdef CALDERA_HAVE_PLATFORM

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
    /// Runs posted work until done() holds or the time is up; true when done() held.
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
    /// False with "no answer from the instrument on PORT within N ms" in error.
    bool Connect(const std::string &inPort, int timeoutMs, std::string &error);
    /// Lets everything queued go out; false when that takes longer than timeout.
    bool Drain(std::chrono::milliseconds timeout);
    /// The first MIDI error the ports reported, "" for none.
    std::string FirstError();

    CMotifES &Device() { return *m_device; }
    CPumpedDispatcher &Dispatcher() { return m_dispatcher; }

  private:
    std::mutex m_errorsMutex;
    std::vector<std::string> m_errors;
    std::unique_ptr<CMidiServices> m_services;
    CPumpedDispatcher m_dispatcher;
    CMemorySettingsStore m_settings;
    CMemoryResources m_resources;
    std::unique_ptr<CMotifES> m_device;
};

/// "no answer from the instrument on PORT within N ms".
std::string NoAnswerText(const std::string &port, int timeoutMs);

#endif

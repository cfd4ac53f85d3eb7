/*
 * Drives a MIDI device from a command that has no event loop. Work posted by other threads is
 * queued, and the main thread runs it only while it waits in RunUntil. Connecting, asking for the
 * mode and draining all follow one pattern: something is sent, then RunUntil pumps until a
 * condition holds or time runs out. Connect and ModeProblem wait for answers, so they need an Open
 * with an input port first.
 */
#include "CliMidi.h"

#ifdef CALDERA_HAVE_PLATFORM

#include "midi/HexText.h"
#include "midi/MidiBufferVector.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

void CPumpedDispatcher::Post(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    // Notifying after the lock is released lets the woken thread take the mutex at once.
    m_posted.notify_one();
}

// The condition is tested before the clock, so one that already holds gives true even with a
// timeout of 0. It is called without m_mutex held, on the calling thread. The deadline is looked
// at only between tasks, so a long task can run past it.
bool CPumpedDispatcher::RunUntil(const std::function<bool()> &done,
                                 std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done()) {
            return true;
        }
        if (CliStopSignal() != 0 || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Some conditions (the send queue running dry) post nothing, so look again now and then.
        const auto wake =
            std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            // Nothing was posted within 5 ms or before the deadline: go round and test the
            // condition, the stop signal and the clock again.
            if (!m_posted.wait_until(lock, wake, [this] { return !m_tasks.empty(); })) {
                continue;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // The mutex is free here, so a task may post further tasks without a deadlock.
        task();
    }
}

// Works on the file descriptor, not on a C or C++ stream, so output of libraries is silenced
// whichever way they write it. When the copy or /dev/null cannot be had, the standard error stays
// as it is.
CQuietStderr::CQuietStderr() : m_saved(dup(STDERR_FILENO))
{
    const int null = open("/dev/null", O_WRONLY);
    if (m_saved >= 0 && null >= 0) {
        dup2(null, STDERR_FILENO);
    }
    if (null >= 0) {
        // After dup2 the standard error refers to /dev/null by itself, so this descriptor is no
        // longer needed.
        close(null);
    }
}

CQuietStderr::~CQuietStderr()
{
    if (m_saved >= 0) {
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
}

// Each error box is kept as "caption: text". The lock pairs with the one in FirstError, whichever
// thread the error is reported on.
CCliInstrument::CCliInstrument()
    : m_services(MakeMidiServices("caldera-cli")),
      m_device(std::make_unique<CCliMotifES>(m_services->Service(), m_dispatcher, m_settings,
                                             m_resources, "", [this](const MidiErrorBox &box) {
                                                 std::lock_guard lock(m_errorsMutex);
                                                 m_errors.push_back(box.caption + ": " + box.text);
                                             }))
{
    m_device->SetInterval(CMidiDevice::kDefaultIntervalMs);
}

CCliInstrument::~CCliInstrument()
{
    // The ports close while the device is still whole; the device then goes before the services,
    // dispatcher and settings it was built with.
    m_device->ClosePorts();
    m_device.reset();
}

// A name is first looked up among the current ports, and a negative index means there is none.
// Without an input name only the output port is opened, and the device's own Open is not called.
bool CCliInstrument::Open(const std::string &inPort, const std::string &outPort, std::string &error)
{
    CMidiOutPort &out = m_device->GetMidiOut();
    out.SetName(outPort, m_device->GetOutPortNames());
    if (out.GetDeviceIndex() < 0) {
        error = "no MIDI output port named \"" + outPort + "\" (caldera-cli ports lists them)";
        return false;
    }
    if (inPort.empty()) {
        if (!out.Open()) {
            error = "cannot open the MIDI output port \"" + outPort + "\"";
            return false;
        }
        return true;
    }
    CMidiInPort &in = m_device->GetMidiIn();
    in.SetName(inPort, m_device->GetInPortNames());
    if (in.GetDeviceIndex() < 0) {
        error = "no MIDI input port named \"" + inPort + "\" (caldera-cli ports lists them)";
        return false;
    }
    m_settings.WriteString("", "MidiIn", inPort);
    m_settings.WriteString("", "MidiOut", outPort);
    if (!m_device->Open()) {
        // When the output is open by now, the input is the one that failed.
        error = out.IsOpen() ? "cannot open the MIDI input port \"" + inPort + "\""
                             : "cannot open the MIDI output port \"" + outPort + "\"";
        // The port's own reason comes through the dispatcher.
        m_dispatcher.RunUntil([this] { return !FirstError().empty(); },
                              std::chrono::milliseconds(500));
        if (const std::string reason = FirstError(); !reason.empty()) {
            error += " (" + reason + ")";
        }
        return false;
    }
    m_device->SetInterval(CMidiDevice::kDefaultIntervalMs);
    return true;
}

bool CCliInstrument::Connect(const std::string &inPort, int timeoutMs, std::string &error)
{
    // The identity requests wait a second before they go; the time to answer starts after them.
    const auto leadIn = std::chrono::milliseconds(CMidiDevice::kIdentityLeadInMs +
                                                  CMidiDevice::kIdentityGapMs + 1000);
    // The result is not used: if the queue is still busy after the lead-in, the time to answer
    // starts all the same.
    m_dispatcher.RunUntil([this] { return m_device->GetSendQueue().IsIdle(); }, leadIn);
    const bool connected = m_dispatcher.RunUntil(
        [this] {
            return m_device->GetConnectionState() == static_cast<int>(ConnectionState::Identified);
        },
        std::chrono::milliseconds(timeoutMs));
    if (!connected) {
        // An empty reply means silence; otherwise at most the first 15 bytes of what was heard are
        // shown.
        const std::vector<std::uint8_t> &reply = m_device->LastIdentityReply();
        error = reply.empty()
                    ? NoAnswerText(inPort, timeoutMs)
                    : "the instrument on " + inPort + " is not a Motif ES (it answered " +
                          HexText(std::span(reply).first(std::min<std::size_t>(reply.size(), 15))) +
                          ")";
    }
    return connected;
}

// The device's capture list is emptied and set to the mode address alone before the request goes
// out, so an older message cannot pass for the answer. No answer in time also gives "", so an
// empty result does not prove Performance mode.
std::string CCliInstrument::ModeProblem(const std::string &inPort, int timeoutMs)
{
    static const char *const kModes[] = {"Voice", "Performance", "Pattern", "Song", "Master"};
    MidiBufferVector &capture = m_device->GetCaptureVector();
    capture.Clear();
    capture.CaptureAddresses().RemoveAll();
    capture.CaptureAddresses().Add(static_cast<std::uint32_t>(CMotifES::kModeAddress));
    m_device->SendHex(
        m_device->BuildSysex(CMotifES::kParameterRequestTemplate, {CMotifES::kModeAddress}));
    m_dispatcher.RunUntil([&capture] { return !capture.Empty(); },
                          std::chrono::milliseconds(timeoutMs));
    std::string problem;
    if (!capture.Empty() && capture[0]->DataLength() == 1) {
        const int mode = capture[0]->Data()[0];
        // Mode 1 is Performance. A 3 is reported as "Song mode"; a 7 lies beyond the table and is
        // reported as "mode 7".
        if (mode != 1) {
            const std::string name =
                mode < 5 ? std::string(kModes[mode]) + " mode" : "mode " + std::to_string(mode);
            problem = "the instrument on " + inPort + " is in " + name +
                      "; switch it to Performance mode and try again";
        }
    }
    // Leaves the device's capture list without messages or addresses for the next use.
    capture.Clear();
    capture.CaptureAddresses().RemoveAll();
    return problem;
}

// The reply is stored before the base class handles the message, so it is remembered even if the
// base class does not accept that instrument. The size test has to come before the bytes are
// indexed.
void CCliMotifES::OnInputSysex(std::span<const std::uint8_t> message)
{
    // F0 7E dd 06 02 ...: an identity reply, whoever sent it.
    if (message.size() >= 5 && message[0] == 0xF0 && message[1] == 0x7E && message[3] == 0x06 &&
        message[4] == 0x02) {
        m_identityReply.assign(message.begin(), message.end());
    }
    CMotifES::OnInputSysex(message);
}

bool CCliInstrument::Drain(std::chrono::milliseconds timeout)
{
    return m_dispatcher.RunUntil([this] { return m_device->GetSendQueue().IsIdle(); }, timeout);
}

std::string CCliInstrument::FirstError()
{
    std::lock_guard lock(m_errorsMutex);
    return m_errors.empty() ? std::string() : m_errors.front();
}

std::string NoAnswerText(const std::string &port, int timeoutMs)
{
    return "no answer from the instrument on " + port + " within " + std::to_string(timeoutMs) +
           " ms";
}

#endif

/*
 * Runs the connection to one instrument and passes messages between its MIDI ports and the panels,
 * dump readers and application window. Outgoing bytes pass through SendBytes into the send queue;
 * incoming system exclusive data goes from OnInputSysex through ProcessMessage to Dispatch. Open
 * loads the port settings, opens the ports and asks for the identity, and the connection state
 * follows each stage. With a timer service set, a request starts one answer timer: OnAnswer stops
 * it, while OnTimer probes again and, after repeated silence, reconnects.
 */
#include "device/CMidiDevice.h"

#include "base/MidiWord.h"
#include "device/AppSettings.h"
#include "device/IDumpReceiver.h"
#include "device/IMidiAppWnd.h"
#include "device/IMidiPanel.h"
#include "device/ISettingsStore.h"
#include "device/ParameterAddress.h"
#include "midi/CBuffer.h"
#include "midi/CMidiBuffer.h"
#include "midi/HexText.h"
#include "midi/IUiDispatcher.h"
#include "midi/MidiMessages.h"
#include "templates/IResources.h"

#include <algorithm>
#include <vector>

namespace {

// Takes out at most one entry and does nothing when the item is absent. The object itself is not
// deleted.
template <typename T> void RemoveItem(Vector<T *> &items, T *item)
{
    auto &list = items.Items();
    const auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) {
        list.erase(it);
    }
}

} // namespace

// onError is handed to four ports and so is not moved, while the sleeper has a single taker. The
// constructor body opens nothing; that waits for Open.
CMidiDevice::CMidiDevice(IMidiService &service, IUiDispatcher &dispatcher, ISettingsStore &settings,
                         const IResources &resources, MidiErrorCallback onError,
                         CSendQueue::Sleeper sleeper)
    : m_service(service), m_dispatcher(dispatcher), m_settings(settings), m_resources(resources),
      m_inPortNames(service), m_outPortNames(service), m_midiOut(service, dispatcher, onError),
      m_sendQueue(m_midiOut, dispatcher, std::move(sleeper)),
      m_midiIn(service, dispatcher, onError), m_aux1In(service, dispatcher, onError),
      m_aux2In(service, dispatcher, onError)
{}

CMidiDevice::~CMidiDevice()
{
    // The answer timer is stopped first, so it cannot call back into a device that is being
    // destroyed.
    SetTimerService(nullptr);
    ClosePorts();
}

void CMidiDevice::AddPanel(IMidiPanel *panel)
{
    // A panel that belongs to another device is ignored without a report.
    if (panel != nullptr && panel->GetMidiDevice() == this) {
        m_panels.Add(panel);
    }
}

void CMidiDevice::RemovePanel(IMidiPanel *panel)
{
    RemoveItem(m_panels, panel);
}

void CMidiDevice::AddDumpReader(IDumpReceiver *reader)
{
    if (reader != nullptr && reader->GetMidiDevice() == this) {
        m_dumpReaders.Add(reader);
    }
}

void CMidiDevice::RemoveDumpReader(IDumpReceiver *reader)
{
    RemoveItem(m_dumpReaders, reader);
}

bool CMidiDevice::AddTemplateResource(int resourceId)
{
    return m_templates.AddTemplateResource(m_resources, resourceId);
}

void CMidiDevice::LoadPortSettings()
{
    // Ports named through UseOtherPorts take the place of the stored pair. The controller inputs
    // and the delay come from the settings in either case.
    if (UsesOtherPorts()) {
        m_midiIn.SetName(m_otherIn, m_inPortNames);
        m_midiOut.SetName(m_otherOut, m_outPortNames);
    } else {
        LoadPortSetting(m_midiIn, CAppSettings::kMidiIn, "", m_inPortNames);
        LoadPortSetting(m_midiOut, CAppSettings::kMidiOut, "", m_outPortNames);
    }
    LoadPortSetting(m_aux1In, CAppSettings::kAux1In, CAppSettings::kNoPort, m_inPortNames);
    LoadPortSetting(m_aux2In, CAppSettings::kAux2In, CAppSettings::kNoPort, m_inPortNames);
    // The stored delay passes through CheckedDelayMs before it becomes the pause between the
    // messages of a list.
    m_intervalMs = CAppSettings::CheckedDelayMs(m_settings.GetInt(
        CAppSettings::kAppSection, CAppSettings::kDelay, CAppSettings::kDefaultDelayMs));
}

// True means that the main output and input are open, not that the instrument has answered; the
// answer arrives later through OnInputSysex.
bool CMidiDevice::Open()
{
    LoadPortSettings();
    if (OpenPorts(true)) {
        return true;
    }
    // While watched, a remembered port that is not installed (yet) is looked for again; one that
    // failed to open has shown its error and waits for the user.
    if (m_timers != nullptr && HasRememberedPorts() && !PortsListed()) {
        ReportMissingPorts();
        WatchAnswer();
    }
    return false;
}

// The output comes first, because the identity request sent at the end needs it. If the input then
// fails, the output stays open until ClosePorts. With reportStates false the reopening leaves the
// connection state and its status text alone.
bool CMidiDevice::OpenPorts(bool reportStates)
{
    if (!m_midiOut.Open()) {
        return false;
    }
    if (reportStates) {
        SetConnectionState(static_cast<int>(ConnectionState::OutputOpen));
    }
    if (!m_midiIn.Open(*this)) {
        return false;
    }
    if (reportStates) {
        SetConnectionState(static_cast<int>(ConnectionState::PortsOpen));
    }
    // With the ports open again, a later loss may be reported once more.
    m_portsReported = false;
    if (m_midiIn.Start()) {
        if (reportStates) {
            // Both branches send the same two requests; the difference is the lead-in pause and
            // whether the reply counts as a new connection.
            SendIdentityRequest();
        } else {
            ProbeIdentity();
        }
    }
    // Controller inputs pass their data through to the instrument; a failure here is no failure
    // of the connection.
    if (m_aux1In.Open(*this, &m_sendQueue)) {
        m_aux1In.Start();
    }
    if (m_aux2In.Open(*this, &m_sendQueue)) {
        m_aux2In.Start();
    }
    return true;
}

bool CMidiDevice::HasRememberedPorts() const
{
    // Ports in use through UseOtherPorts count as remembered; stored ones count only when both
    // names are present.
    if (UsesOtherPorts()) {
        return true;
    }
    return !m_settings.GetString(CAppSettings::kAppSection, CAppSettings::kMidiIn, "").empty() &&
           !m_settings.GetString(CAppSettings::kAppSection, CAppSettings::kMidiOut, "").empty();
}

bool CMidiDevice::PortsListed() const
{
    // A negative index stands for a name that was not found among the installed ports.
    return m_midiIn.GetDeviceIndex() >= 0 && m_midiOut.GetDeviceIndex() >= 0;
}

void CMidiDevice::ReportMissingPorts()
{
    // The flag keeps repeated reconnect rounds from writing the same text again. Without a window
    // it stays unset, so the report can still be made once there is one.
    if (m_portsReported || m_appWnd == nullptr || !HasRememberedPorts()) {
        return;
    }
    m_portsReported = true;
    std::vector<std::string> names;
    for (const CMidiPort *port :
         {static_cast<const CMidiPort *>(&m_midiIn), static_cast<const CMidiPort *>(&m_midiOut)}) {
        // Input and output often share a name, which is then listed once: both missing as "Synth"
        // gives: Waiting for MIDI port "Synth". Different names A and B give: Waiting for MIDI
        // ports "A", "B".
        if (port->GetDeviceIndex() < 0 &&
            std::find(names.begin(), names.end(), port->GetName()) == names.end()) {
            names.push_back(port->GetName());
        }
    }
    const std::string ports = names.size() == 1 ? "MIDI port " : "MIDI ports ";
    std::string text = m_connectionState == static_cast<int>(ConnectionState::NotResponding)
                           ? m_deviceName + " not responding; waiting for " + ports
                           : "Waiting for " + ports;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "\"" : ", \"") + names[i] + "\"";
    }
    m_appWnd->SetStatusText(text, 0);
}

void CMidiDevice::Reconnect()
{
    if (!HasRememberedPorts()) {
        return;
    }
    // The lists are refreshed before the settings are loaded, because the names are looked up in
    // them; with old lists a port just plugged in would still be missing.
    RefreshPortNames();
    LoadPortSettings();
    if (!PortsListed()) {
        ReportMissingPorts();
        // The timer leads back here through OnTimer, so the search repeats until the ports are
        // listed.
        WatchAnswer();
        return;
    }
    // Ports that stayed open while their far end went away are cut off for good (JACK drops
    // the connections), so the remembered ports are opened again by name.
    const bool wasOpen = m_connectionState >= static_cast<int>(ConnectionState::PortsOpen);
    ClosePorts();
    // From PortsOpen upwards the ports are reopened silently, and the status keeps its text until
    // an answer changes it. A listed port that fails to open ends in NotConnected, and this path
    // starts no timer.
    if (!OpenPorts(!wasOpen)) {
        SetConnectionState(static_cast<int>(ConnectionState::NotConnected));
    }
}

void CMidiDevice::SetTimerService(ITimerService *timers)
{
    // A running timer is stopped on the service that started it and is not carried over to the new
    // one. Null switches the watching off.
    if (m_timers != nullptr && m_answerTimerRunning) {
        m_timers->StopTimer(*this, kAnswerTimerId);
    }
    m_answerTimerRunning = false;
    m_timers = timers;
}

void CMidiDevice::WatchAnswer()
{
    // One timer covers all outstanding requests: further ones neither start a second timer nor
    // extend the first.
    if (m_timers == nullptr || m_answerTimerRunning) {
        return;
    }
    m_answerTimerRunning = true;
    m_timers->StartTimer(*this, kAnswerTimerId, kAnswerTimeoutMs);
}

void CMidiDevice::OnAnswer()
{
    ++m_answerCount;
    m_silentRounds = 0;
    // A running timer implies that m_timers is set, since SetTimerService clears the flag whenever
    // the service changes.
    if (m_answerTimerRunning) {
        m_timers->StopTimer(*this, kAnswerTimerId);
        m_answerTimerRunning = false;
    }
    // Only a silence is ended here. The first step to Identified needs an identity reply, which
    // OnInputSysex handles.
    if (m_connectionState == static_cast<int>(ConnectionState::NotResponding)) {
        SetConnectionState(static_cast<int>(ConnectionState::Identified));
    }
}

void CMidiDevice::OnTimer(int timerId)
{
    if (timerId != kAnswerTimerId) {
        return;
    }
    // Cleared first, because WatchAnswer starts nothing while the flag is set.
    m_answerTimerRunning = false;
    if (!m_sendQueue.IsIdle()) {
        // The request has not gone out yet; its time starts when the queue is through.
        WatchAnswer();
        return;
    }
    // The first timeout makes this 1 and sends a probe, whose requests start the timer again. The
    // second makes it 2: an identified instrument becomes NotResponding and the ports are
    // reopened. The count stays at 2 or more until an answer resets it, so each further timeout
    // reconnects.
    ++m_silentRounds;
    if (m_silentRounds >= 2 && m_connectionState == static_cast<int>(ConnectionState::Identified)) {
        SetConnectionState(static_cast<int>(ConnectionState::NotResponding));
    }
    // With a port closed a probe could not be sent or answered, so the first timeout already
    // reconnects.
    if (m_silentRounds >= 2 || !m_midiIn.IsOpen() || !m_midiOut.IsOpen()) {
        Reconnect();
    } else {
        ProbeIdentity();
    }
}

void CMidiDevice::ClosePorts()
{
    // What is still queued was meant for the ports being closed.
    m_sendQueue.Clear();
    m_midiIn.Close();
    m_midiOut.Close();
    m_aux1In.Close();
    m_aux2In.Close();
}

bool CMidiDevice::UseOtherPorts(const std::string &in, const std::string &out,
                                const std::string &connectedText)
{
    ClosePorts();
    SetConnectionState(static_cast<int>(ConnectionState::NotConnected));
    // Both names are needed; if either is empty, the device goes back to the remembered ports and
    // the usual connected text.
    const bool other = !in.empty() && !out.empty();
    m_otherIn = other ? in : "";
    m_otherOut = other ? out : "";
    m_otherConnectedText = other ? connectedText : "";
    // The new names may be missing too, and that deserves its own report.
    m_portsReported = false;
    RefreshPortNames();
    return Open();
}

bool CMidiDevice::ApplyMidiSetup()
{
    // The ports chosen in the setup replace any in use instead of the remembered ones.
    m_otherIn.clear();
    m_otherOut.clear();
    m_otherConnectedText.clear();
    ClosePorts();
    // With the ports closed the instrument is not connected; reopening reports 1, 2 and, when it
    // answers, 3 again. Left at 3, a setup whose ports do not open would still show "connected".
    SetConnectionState(static_cast<int>(ConnectionState::NotConnected));
    // The port objects hold the names chosen in the setup. They must be stored before Open, which
    // reads them back from the settings and would otherwise restore the previous choice.
    SavePortSetting(m_midiIn, CAppSettings::kMidiIn);
    SavePortSetting(m_midiOut, CAppSettings::kMidiOut);
    SavePortSetting(m_aux1In, CAppSettings::kAux1In);
    SavePortSetting(m_aux2In, CAppSettings::kAux2In);
    m_settings.WriteInt(CAppSettings::kAppSection, CAppSettings::kDelay, m_intervalMs);
    return Open();
}

void CMidiDevice::RefreshPortNames()
{
    m_inPortNames.Refresh();
    m_outPortNames.Refresh();
}

void CMidiDevice::LoadPortSetting(CMidiPort &port, const std::string &valueName,
                                  const std::string &defaultName, const CMidiPorts &names)
{
    port.SetName(m_settings.GetString(CAppSettings::kAppSection, valueName, defaultName), names);
}

void CMidiDevice::SavePortSetting(const CMidiPort &port, const std::string &valueName)
{
    // A port without a name leaves the stored value as it was.
    if (!port.GetName().empty()) {
        m_settings.WriteString(CAppSettings::kAppSection, valueName, port.GetName());
    }
}

void CMidiDevice::SetConnectionState(int state)
{
    // The state is kept even without a window, since the timer and answer logic depend on it.
    m_connectionState = state;
    if (m_appWnd == nullptr) {
        return;
    }
    switch (static_cast<ConnectionState>(state)) {
    case ConnectionState::NotConnected:
        m_appWnd->SetStatusText("Not connected", 0);
        break;
    case ConnectionState::OutputOpen:
        m_appWnd->SetStatusText("Midi out opened", 0);
        break;
    case ConnectionState::PortsOpen:
        m_appWnd->SetStatusText("Midi ports opened", 0);
        break;
    case ConnectionState::Identified:
        m_appWnd->SetStatusText(
            m_otherConnectedText.empty() ? m_deviceName + " connected" : m_otherConnectedText, 0);
        // Called each time the state is set to Identified, including the return from
        // NotResponding, so callers avoid setting it again for a mere probe answer.
        m_appWnd->OnConnected();
        break;
    case ConnectionState::NotResponding:
        m_appWnd->SetStatusText(m_deviceName + " not responding", 0);
        break;
    default:
        break;
    }
}

void CMidiDevice::SendIdentityRequest()
{
    // With the flag off, the reply counts as a new connection even if the state is already
    // Identified.
    m_probing = false;
    // The pause goes into the same queue, so it delays the requests behind it.
    Wait(kIdentityLeadInMs);
    SendHex(kIdentityRequest0, kIdentityGapMs);
    SendHex(kIdentityRequest1);
}

void CMidiDevice::ProbeIdentity()
{
    // A reply arriving while the instrument is Identified then only proves it is present and does
    // not run OnConnected again.
    m_probing = true;
    SendHex(kIdentityRequest0, kIdentityGapMs);
    SendHex(kIdentityRequest1);
}

bool CMidiDevice::IsRequest(std::span<const std::uint8_t> message) const
{
    // F0 43 2n ... (dump request) and F0 43 3n ... (parameter request) of the maker;
    // F0 7E nn 06 01 F7 (identity request).
    if (message.size() < 5 || message[0] != kSysexStart) {
        return false;
    }
    if (message[1] == m_manufacturerId) {
        // The low half of the byte varies and is masked off: 0x23 gives 0x20, a request, while
        // 0x13 gives 0x10 and starts no answer timer.
        const int command = message[2] & 0xF0;
        return command == 0x20 || command == 0x30;
    }
    return message[1] == 0x7E && message[3] == 0x06 && message[4] == 0x01;
}

SysexDeviceProperties CMidiDevice::GetSysexProperties() const
{
    // Filled in for each message, so a changed device number applies from the next one built.
    SysexDeviceProperties properties;
    properties.manufacturerId = m_manufacturerId;
    properties.modelId = m_modelId;
    properties.deviceNumber = m_deviceNumber;
    return properties;
}

std::string CMidiDevice::BuildSysex(std::string_view templateText, const SysexArgs &args) const
{
    // The leading :: selects the free function; without it the method would call itself.
    return ::BuildSysex(templateText, args, GetSysexProperties());
}

std::vector<std::uint8_t> CMidiDevice::BuildSysexBytes(std::string_view templateText,
                                                       const SysexArgs &args) const
{
    return ::BuildSysexBytes(templateText, args, GetSysexProperties());
}

std::string CMidiDevice::FormatParameterRequest(const ParameterRef &parameter) const
{
    return HexText(BuildParameterRequest(parameter));
}

std::string CMidiDevice::FormatParameterChange(const ParameterRef &parameter, long long value) const
{
    return HexText(BuildParameterChange(parameter, value));
}

void CMidiDevice::NothingQueued(DoneCallback done)
{
    // The callback goes through the dispatcher rather than being called here, while the caller is
    // still inside its send call. It receives false because nothing was queued.
    if (done) {
        m_dispatcher.Post([done = std::move(done)] { done(false); });
    }
}

int CMidiDevice::SendBytes(std::span<const std::uint8_t> bytes, int pauseMs, DoneCallback done)
{
    if (!m_midiOut.IsOpen() || bytes.empty()) {
        NothingQueued(std::move(done));
        return 0;
    }
    // Only the part FirstMessage picks is sent, so the returned length can be smaller than the
    // input.
    const std::span<const std::uint8_t> message = FirstMessage(bytes);
    if (IsRequest(message)) {
        WatchAnswer();
    }
    // The queue gets its own copy, because the caller's bytes may be gone by the time the message
    // is sent.
    m_sendQueue.Send(std::vector<std::uint8_t>(message.begin(), message.end()), pauseMs,
                     std::move(done));
    if (m_sendObserver) {
        // The observer hears of the message when it is queued, not when it has left the port.
        m_sendObserver(message);
    }
    return static_cast<int>(message.size());
}

int CMidiDevice::SendBuffer(const CBuffer &buffer, int pauseMs, DoneCallback done)
{
    return SendBytes(buffer.View(), pauseMs, std::move(done));
}

int CMidiDevice::SendHex(std::string_view text, int pauseMs, DoneCallback done)
{
    // The converted bytes are a temporary that lives until SendBytes returns, which is enough
    // because the message is copied into the queue.
    return SendBytes(SendHexBytes(text), pauseMs, std::move(done));
}

int CMidiDevice::Send(const MidiBufferVector &messages, DoneCallback done)
{
    // Only messages that go out count, and the callback belongs to the last of them.
    std::vector<const CMidiBuffer *> sendable;
    // A closed port leaves the list empty, so it ends like a list with nothing to send.
    if (m_midiOut.IsOpen()) {
        for (const auto &message : messages) {
            if (message != nullptr && !message->Empty()) {
                sendable.push_back(message.get());
            }
        }
    }
    if (sendable.empty()) {
        NothingQueued(std::move(done));
        return 0;
    }
    for (std::size_t i = 0; i < sendable.size(); ++i) {
        const bool last = i + 1 == sendable.size();
        // Of three messages with an empty last one, two are sent and the second carries the
        // callback. The result counts messages, whereas SendBytes counts bytes.
        SendBuffer(*sendable[i], m_intervalMs, last ? std::move(done) : DoneCallback{});
    }
    return static_cast<int>(sendable.size());
}

int CMidiDevice::SendHexList(std::string_view text, DoneCallback done)
{
    MidiBufferVector messages;
    messages.FromHexText(text, *this);
    return Send(messages, std::move(done));
}

int CMidiDevice::SendFile(const std::string &path, DoneCallback done)
{
    MidiBufferVector messages;
    messages.FromFile(path, *this);
    return Send(messages, std::move(done));
}

void CMidiDevice::Wait(int pauseMs, DoneCallback done)
{
    m_sendQueue.Wait(pauseMs, std::move(done));
}

void CMidiDevice::SendParameterRequest(const ParameterRef &parameter)
{
    // A parameter without an address cannot be asked for, so no request goes out and no answer is
    // awaited.
    if (parameter.EffectiveAddress() == kNoAddress) {
        return;
    }
    SendBytes(BuildParameterRequest(parameter), m_intervalMs);
}

void CMidiDevice::SendParameterChange(const ParameterRef &parameter, long long value, bool show)
{
    const std::vector<std::uint8_t> message = BuildParameterChange(parameter, value);
    SendBytes(message);
    if (show && m_appWnd != nullptr) {
        // The message text goes to field 1, so it does not replace the connection status in field
        // 0.
        m_appWnd->SetStatusText(HexText(message), 1);
    }
}

void CMidiDevice::OnPatchSelected(int effectiveAddress)
{
    if (m_appWnd != nullptr) {
        m_appWnd->OnPatchSelected(effectiveAddress);
    }
}

bool CMidiDevice::MaySelectProgram()
{
    // Without a window there is nobody to ask, and the change is allowed.
    return m_appWnd == nullptr || m_appWnd->MayReplacePerformance();
}

void CMidiDevice::SelectProgram(int program, const MidiWord &bank, int zeroBasedChannel)
{
    // These messages go straight to the queue instead of through SendBytes, so the port is checked
    // here and the send observer is not told of them.
    if (!m_midiOut.IsOpen()) {
        return;
    }
    for (auto &message : ProgramChangeMessages(bank.high, bank.low, program, zeroBasedChannel)) {
        m_sendQueue.Send(std::move(message));
    }
}

void CMidiDevice::RequestAllPanels(int requestId)
{
    for (IMidiPanel *panel : m_panels) {
        panel->RequestAll(0, requestId);
    }
}

void CMidiDevice::HotKeyAllPanels(int keyCode)
{
    for (IMidiPanel *panel : m_panels) {
        panel->HotKeyAll(keyCode);
    }
}

void CMidiDevice::OnModified()
{
    // The window hears of the first modification only, until the flag is cleared again.
    if (m_modified) {
        return;
    }
    m_modified = true;
    if (m_appWnd != nullptr) {
        m_appWnd->OnModified();
    }
}

void CMidiDevice::OnParameterSent(int effectiveAddress)
{
    if (m_appWnd != nullptr) {
        m_appWnd->OnParameterSent(effectiveAddress);
    }
}

void CMidiDevice::OnInputShort(const MidiShortEvent &event)
{
    // Notes and controllers reach the panels whatever the receive-dispatch flag says.
    if (event.kind == MidiShortEvent::Kind::NoteOn) {
        for (IMidiPanel *panel : m_panels) {
            panel->LearnNote(event.number, event.value);
        }
        if (m_appWnd != nullptr) {
            m_appWnd->OnNoteOn(event.number, event.value);
        }
        // A note must not reach the controller code below, where its number would be taken for a
        // controller number.
        return;
    }
    // Bank select belongs to a following program change and is kept from the panels and the
    // window, which would take it for a movement of a control.
    if (event.number == kBankSelectMsb || event.number == kBankSelectLsb) {
        return;
    }
    for (IMidiPanel *panel : m_panels) {
        panel->ControlChange(event.number, event.value);
    }
    if (m_appWnd != nullptr) {
        m_appWnd->OnController(event.number, event.value);
    }
}

void CMidiDevice::OnInputSysex(std::span<const std::uint8_t> message)
{
    if (message.empty()) {
        return;
    }
    // F0 7E: universal non-real-time; only an identity reply of this instrument means anything.
    if (message.size() >= 2 && message[0] == kSysexStart && message[1] == 0x7E) {
        // Universal messages end in this branch whatever they hold; one that is not this
        // instrument's identity reply does not count as an answer.
        if (CheckIdentity(message)) {
            // The answer to a probe while connected only shows the instrument is still there;
            // one that ends a silence connects again (OnAnswer).
            const bool probeAnswer =
                m_probing && m_connectionState == static_cast<int>(ConnectionState::Identified);
            // Read before OnAnswer, which turns NotResponding into Identified itself. Without this
            // the state would be set twice and OnConnected would run twice for one reply.
            const bool wasSilent =
                m_connectionState == static_cast<int>(ConnectionState::NotResponding);
            OnAnswer();
            if (!probeAnswer && !wasSilent) {
                SetConnectionState(static_cast<int>(ConnectionState::Identified));
            }
        }
        return;
    }
    // A message of another maker, or one without its end byte, is neither passed on nor taken as a
    // sign of life.
    if (message.size() > 2 && message.front() == kSysexStart && message[1] == m_manufacturerId &&
        message.back() == kSysexEnd) {
        OnAnswer();
        ProcessMessage(message, true);
    }
}

// Also feeds messages built by the program itself to the controls; those callers pass false for
// capture, so they are not collected as data from the instrument.
void CMidiDevice::ProcessMessage(std::span<const std::uint8_t> message, bool capture)
{
    std::unique_ptr<CMidiBuffer> buffer = MakeBuffer(message);
    if (buffer == nullptr || buffer->Kind() == MidiBufferKind::Other) {
        return;
    }
    // The capture vector keeps its own copy: a receiver may clear the vector (a command finishing
    // on the footer of a dump), which must not delete the buffer still being dispatched. The copy
    // is kept before the receivers run, so they find it in the vector.
    if (capture && !m_capture.CaptureAddresses().Empty()) {
        std::unique_ptr<CMidiBuffer> copy = MakeBuffer(buffer->View());
        m_capture.Capture(copy);
    }
    Dispatch(*buffer);
}

void CMidiDevice::Dispatch(const CMidiBuffer &buffer)
{
    // The flag silences the hook and the panels only; dump readers and the window get the message
    // either way. The hook runs first, so a derived device has handled the message before the
    // panels see it.
    if (m_receiveDispatch) {
        OnReceiveHook(buffer);
        for (IMidiPanel *panel : m_panels) {
            panel->ReceiveAll(buffer);
        }
    }
    for (IDumpReceiver *reader : m_dumpReaders) {
        reader->OnMessage(buffer);
    }
    if (m_appWnd != nullptr) {
        m_appWnd->OnReceive(buffer);
    }
}

std::unique_ptr<CMidiBuffer> CMidiDevice::MakeBuffer(std::span<const std::uint8_t> bytes) const
{
    // CreateBuffer may return null, and the null is passed on, so callers have to test the result.
    std::unique_ptr<CMidiBuffer> buffer = CreateBuffer();
    if (buffer != nullptr) {
        buffer->SetData(bytes);
    }
    return buffer;
}

std::string CMidiDevice::GetBankName(int bankKey, bool useMap) const
{
    return m_bankNames.GetBankName(bankKey, useMap);
}

void CMidiDevice::LoadBanks()
{
    ::LoadBanks(m_voiceBanks, m_performanceBanks, m_valueLists, m_bankNames, m_dataFolder);
}

void CMidiDevice::OnReceiveHook(const CMidiBuffer &buffer)
{
    // The base device has nothing to do here; the cast marks the parameter as unused on purpose.
    static_cast<void>(buffer);
}

int CMidiDevice::ResolveAddress(const std::string &text) const
{
    // The base device knows no address texts, so each one gives kNoAddress, the value for which
    // SendParameterRequest sends nothing.
    static_cast<void>(text);
    return kNoAddress;
}

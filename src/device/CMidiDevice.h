#pragma once

#include "base/Containers.h"
#include "device/BankNameMap.h"
#include "device/BankVector.h"
#include "device/IBankNames.h"
#include "device/IPanelDevice.h"
#include "device/IParameterSink.h"
#include "device/ITimerService.h"
#include "device/SysexTemplate.h"
#include "midi/CMidiInPort.h"
#include "midi/CMidiOutPort.h"
#include "midi/CMidiPorts.h"
#include "midi/CSendQueue.h"
#include "midi/IMidiBufferFactory.h"
#include "midi/IMidiInputSink.h"
#include "midi/MidiBufferVector.h"
#include "templates/IniFile.h"
#include "templates/XmlDocument.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class CBuffer;
class CMidiBuffer;
class IDumpReceiver;
class IMidiAppWnd;
class IMidiPanel;
class IMidiService;
class IResources;
class ISettingsStore;
class IUiDispatcher;
class MidiWord;
struct ParameterRef;

/// Connection states of the device.
enum class ConnectionState
{
    NotConnected = 0,  ///< "Not connected"
    OutputOpen = 1,    ///< "Midi out opened"
    PortsOpen = 2,     ///< "Midi ports opened"
    Identified = 3,    ///< "<device name> connected"
    NotResponding = 4, ///< "<device name> not responding": identified once, silent since
};

/// One connected synthesizer, independent of its make: owns the MIDI ports, the one paced send
/// queue, the capture vector, the template document, the value-list store and the bank lists, and
/// hands every received message to the attached panels, dump readers and main window. The
/// concrete device supplies identity detection, message formats, buffer decoding and the memory
/// layout.
///
/// Threads: everything runs on the user-interface thread. Received data reaches the device there
/// (IMidiInputSink, posted by the input ports). Sends never block: they are queued, and the queue's
/// worker sends them in order with the pause that follows each. "Done" callbacks run on the UI
/// thread once the entry has gone out and its pause has passed (sent = false when it failed or
/// was dropped); when nothing could be queued the callback is still posted, with false.
class CMidiDevice : public IMidiInputSink,
                    public IMidiBufferFactory,
                    public IBankNames,
                    public IParameterSink,
                    public IPanelDevice,
                    public ITimerTarget
{
  public:
    using DoneCallback = CSendQueue::DoneCallback;

    /// Default pause after each message of a run, in milliseconds.
    static constexpr int kDefaultIntervalMs = 10;
    /// The identity request: a wait, a request to device number 00, a pause, one to 10.
    static constexpr int kIdentityLeadInMs = 1000;
    static constexpr int kIdentityGapMs = 200;
    static constexpr const char *kIdentityRequest0 = "F0 7E 00 06 01 F7";
    static constexpr const char *kIdentityRequest1 = "F0 7E 10 06 01 F7";
    /// Timer of the answer watch (see SetTimerService).
    static constexpr int kAnswerTimerId = 1;
    /// How long the instrument may leave a request unanswered, once the send queue has sent
    /// everything, before it is asked for its identity; a second such round without any answer
    /// means it is not responding. Also the pace at which a missing instrument is looked for.
    static constexpr int kAnswerTimeoutMs = 2000;

    CMidiDevice(const CMidiDevice &) = delete;
    CMidiDevice &operator=(const CMidiDevice &) = delete;
    /// Closes the ports, then frees the members. Entries still queued are dropped.
    ~CMidiDevice() override;

    // Wiring ---------------------------------------------------------------------------------

    /// The main window, told about received messages and state changes; not owned, may be null.
    void SetAppWnd(IMidiAppWnd *appWnd) { m_appWnd = appWnd; }
    IMidiAppWnd *GetAppWnd() const { return m_appWnd; }
    /// Appends a panel when it is not null and was built for this device; not owned.
    void AddPanel(IMidiPanel *panel) override;
    /// Removes the panel if attached.
    void RemovePanel(IMidiPanel *panel) override;
    /// Appends a running dump reader when it is not null and works for this device; not owned.
    void AddDumpReader(IDumpReceiver *reader);
    /// Removes the reader if attached.
    void RemoveDumpReader(IDumpReceiver *reader);

    /// Merges the "XML" resource resourceId into the template document (one more outer
    /// "section"). False, changing nothing, when there is no such resource.
    bool AddTemplateResource(int resourceId);
    CXmlDocument &GetTemplates() { return m_templates; }
    CIniFile &GetValueLists() { return m_valueLists; }
    const CIniFile &GetValueLists() const { return m_valueLists; }

    // Ports and connection -------------------------------------------------------------------

    /// Reads the port names and the interval from the settings, opens the output (state 1), the
    /// instrument input (state 2), starts it and queues the identity request, then opens and
    /// starts the controller inputs. False when the output or the instrument input fails to open.
    /// Does not close ports first.
    bool Open();
    /// Drops the sends still queued, then closes instrument input, output, controller 1 and
    /// controller 2, in that order.
    void ClosePorts();
    /// Closes the ports (state 0, "Not connected"), stores the port names and the interval, and
    /// opens again.
    bool ApplyMidiSetup();
    /// Reads a port name from the application key of the settings (default when absent) and
    /// gives it to the port with the list of its direction.
    void LoadPortSetting(CMidiPort &port, const std::string &valueName,
                         const std::string &defaultName, const CMidiPorts &names);
    /// Stores the port's name under valueName, only when the name is not empty.
    void SavePortSetting(const CMidiPort &port, const std::string &valueName);
    /// Stores the state; with a main window, shows its status text (part 0), and for state 3
    /// calls OnConnected. Other values are stored without a report.
    void SetConnectionState(int state);
    int GetConnectionState() const { return m_connectionState; }
    /// Queues Wait(1000), the request to device number 00 with a pause of 200, the request to 10.
    void SendIdentityRequest();
    /// The two identity requests without the lead-in: asks a connected instrument whether it is
    /// still there. Its answer, while connected, reports nothing again.
    void ProbeIdentity();

    /// Starts watching the instrument's answers with these timers (not owned, must outlive the
    /// device; null stops watching). While watched: a request that stays unanswered leads to an
    /// identity probe, and a probe that stays unanswered to state 4 (not responding). While the
    /// instrument is missing the device keeps looking for it: it reads the port lists again,
    /// reports remembered ports that are gone once (status part 0, with their names), opens the
    /// remembered ports again by name when they are listed, and probes. The first answer after
    /// that returns to state 3 with OnConnected, which requests the edit buffer again.
    void SetTimerService(ITimerService *timers);
    /// Looks for the instrument now (the receive key while it is not connected or not
    /// responding): reads the port lists, opens the remembered ports when they are missing or
    /// were cut off, and probes. Does nothing without remembered port names.
    void Reconnect();
    /// Both instrument port names are remembered in the settings (or other ports are in use).
    bool HasRememberedPorts() const;
    /// Closes the ports (state 0) and opens the instrument ports named in and out instead of the
    /// remembered ones, without remembering them: the settings keep the user's choice. While
    /// they are in use, looking for the instrument again opens them, and the status shows
    /// connectedText instead of "<model> connected" once they answer. Empty names go back to the
    /// remembered ports and the usual text. Returns what Open returns.
    bool UseOtherPorts(const std::string &in, const std::string &out,
                       const std::string &connectedText);
    bool UsesOtherPorts() const { return !m_otherIn.empty(); }
    /// SysEx answers of the instrument since the device was built (its maker's messages and its
    /// identity replies).
    int GetAnswerCount() const { return m_answerCount; }
    std::string GetDeviceName() const { return m_deviceName; }

    CMidiInPort &GetMidiIn() { return m_midiIn; }
    CMidiOutPort &GetMidiOut() { return m_midiOut; }
    CMidiInPort &GetAux1In() { return m_aux1In; }
    CMidiInPort &GetAux2In() { return m_aux2In; }
    const CMidiInPorts &GetInPortNames() const { return m_inPortNames; }
    const CMidiOutPorts &GetOutPortNames() const { return m_outPortNames; }
    /// Reads the installed port names again, so that ports plugged in since the start are listed
    /// and found by the next Open. Open ports stay as they are.
    void RefreshPortNames();
    /// The send queue, for waiting in tests and tools.
    CSendQueue &GetSendQueue() { return m_sendQueue; }

    /// Pause after each message of a run and after each parameter request, in milliseconds.
    int GetInterval() const { return m_intervalMs; }
    void SetInterval(int intervalMs) { m_intervalMs = intervalMs; }

    // Identity and message building ----------------------------------------------------------

    int GetManufacturerId() const { return m_manufacturerId; }
    const std::string &GetModelId() const { return m_modelId; }
    int GetDeviceNumber() const { return m_deviceNumber; }
    /// What the template language reads from the device.
    SysexDeviceProperties GetSysexProperties() const;
    /// Expands a SysEx template with this device's identity into hex text.
    std::string BuildSysex(std::string_view templateText, const SysexArgs &args) const;
    /// Expands a SysEx template with this device's identity into the message's bytes.
    std::vector<std::uint8_t> BuildSysexBytes(std::string_view templateText,
                                              const SysexArgs &args) const;

    // Sending: every send is queued; nothing here blocks ----------------------------------------

    /// Queues the bytes up to and including the first F7 (all bytes when there is none) followed
    /// by pauseMs. Returns the number of bytes queued; 0, queuing nothing, when the output is not
    /// open or there are no bytes.
    int SendBytes(std::span<const std::uint8_t> bytes, int pauseMs = 0, DoneCallback done = {});
    int SendBuffer(const CBuffer &buffer, int pauseMs = 0, DoneCallback done = {});
    /// Reads hex text (only blanks separate) and queues its bytes as SendBytes.
    int SendHex(std::string_view text, int pauseMs = 0, DoneCallback done = {});
    /// Queues the messages of a list in order, each followed by the interval (the last one too).
    /// done follows the last message. Returns the number of messages queued; an empty list
    /// queues nothing and no pause.
    int Send(const MidiBufferVector &messages, DoneCallback done = {});
    /// Cuts hex text into messages, keeps parameter changes and bulk blocks, and sends them as
    /// Send.
    int SendHexList(std::string_view text, DoneCallback done = {});
    /// Cuts a file into messages, keeps parameter changes and bulk blocks, and sends them as Send.
    /// An unreadable file sends nothing.
    int SendFile(const std::string &path, DoneCallback done = {});
    /// Queues a pause without a message (it delays everything queued after it).
    void Wait(int pauseMs, DoneCallback done = {});
    /// Posts done(false) when a send queued nothing.
    void NothingQueued(DoneCallback done);
    /// Hears every message SendBytes queued, as it is queued (UI thread); empty for none.
    void SetSendObserver(std::function<void(std::span<const std::uint8_t>)> observer)
    {
        m_sendObserver = std::move(observer);
    }

    // Parameters -----------------------------------------------------------------------------

    /// Queues the parameter request followed by the interval, which paces the requests of a
    /// panel. Nothing when the effective address is none.
    void SendParameterRequest(const ParameterRef &parameter) override;
    /// Queues the parameter change; with show and a main window, shows the sent hex text in status
    /// bar part 1.
    void SendParameterChange(const ParameterRef &parameter, long long value, bool show) override;
    /// Bank select (on channel 1) and program change on the 0-based channel.
    void SelectProgram(int program, const MidiWord &bank, int zeroBasedChannel = 0) override;
    /// A patch selector's new patch: passed to the main window.
    void OnPatchSelected(int effectiveAddress) override;
    /// Asks the main window (true without one).
    bool MaySelectProgram() override;
    /// RequestAll(0, requestId) on every attached panel.
    void RequestAllPanels(int requestId) override;
    /// HotKeyAll(keyCode) on every attached panel.
    void HotKeyAllPanels(int keyCode);
    /// The first edit: when the modified flag is clear, sets it and tells the main window once.
    void OnModified() override;
    /// An edit has sent a change of this effective address: passed to the main window.
    void OnParameterSent(int effectiveAddress) override;
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    // Receiving ------------------------------------------------------------------------------

    void OnInputShort(const MidiShortEvent &event) override;
    /// An identity reply (F0 7E ...) accepted by CheckIdentity sets state 3 (unless it answers a
    /// probe while connected) and goes no further;
    /// a whole message of this manufacturer is processed with capturing; anything else is dropped.
    void OnInputSysex(std::span<const std::uint8_t> message) override;
    /// Decodes the bytes; a parameter change or bulk block is captured (with capture and a
    /// capture address list) and dispatched. Also used to feed stored messages in (capture off).
    void ProcessMessage(std::span<const std::uint8_t> message, bool capture);
    /// Offers the buffer to the panels (while the receive-dispatch flag is set), then to the dump
    /// readers, then to the main window, each in the order they were attached.
    void Dispatch(const CMidiBuffer &buffer);
    /// While false, received messages skip the panels (dump readers and window still hear them).
    bool GetReceiveDispatch() const { return m_receiveDispatch; }
    void SetReceiveDispatch(bool dispatch) { m_receiveDispatch = dispatch; }
    /// Keeps the received messages whose addresses are in its capture address list.
    MidiBufferVector &GetCaptureVector() { return m_capture; }

    /// A new buffer of the concrete class holding a copy of bytes, decoded.
    std::unique_ptr<CMidiBuffer> MakeBuffer(std::span<const std::uint8_t> bytes) const;

    // Banks ----------------------------------------------------------------------------------

    /// With useMap, the name the bank lists gave the bank; otherwise the bank number "063/000".
    std::string GetBankName(int bankKey, bool useMap) const override;
    /// Rebuilds the voice and performance bank lists (and the bank-name map) from the value-list
    /// store and the bank-name files of the data folder.
    virtual void LoadBanks();
    BankVector &GetVoiceBanks() override { return m_voiceBanks; }
    BankVector &GetPerformanceBanks() { return m_performanceBanks; }
    BankNameMap &GetBankNameMap() { return m_bankNames; }
    const IBankNames &BankNames() const override { return *this; }
    /// Folder of the device's own files (bank-name and board files); "" for none.
    const std::string &GetDataFolder() const { return m_dataFolder; }
    /// The settings store the device reads its port settings from (also used by its dialogs).
    ISettingsStore &GetSettings() const override { return m_settings; }

    // Supplied by the concrete device --------------------------------------------------------

    /// Asks the instrument for the bulk dump of one memory location. False when nothing was sent.
    virtual bool RequestLocation(int program, const MidiWord &bank) = 0;
    /// Writes the bulk blocks into one memory location; done follows the last entry. False when
    /// nothing was sent (no blocks, or a location outside the memory map).
    virtual bool StoreLocation(int program, const MidiWord &bank, const MidiBufferVector *blocks,
                               DoneCallback done = {}) = 0;
    /// The messages that ask for and change one parameter, as bytes.
    virtual std::vector<std::uint8_t>
    BuildParameterRequest(const ParameterRef &parameter) const = 0;
    virtual std::vector<std::uint8_t> BuildParameterChange(const ParameterRef &parameter,
                                                           long long value) const = 0;
    /// The same messages as hex text (the status bar's and the dump's form).
    std::string FormatParameterRequest(const ParameterRef &parameter) const;
    std::string FormatParameterChange(const ParameterRef &parameter, long long value) const;
    /// True when the bytes are this instrument's identity reply; then also sets the device name
    /// to the detected model.
    virtual bool CheckIdentity(std::span<const std::uint8_t> reply) = 0;
    /// Called first for every message offered to the panels; does nothing here.
    virtual void OnReceiveHook(const CMidiBuffer &buffer);
    /// The address a symbolic address text names, kNoAddress when none (this device has none).
    int ResolveAddress(const std::string &text) const override;

    /// The answer watch's timer ran out.
    void OnTimer(int timerId) override;

  protected:
    /// Something of the instrument arrived: it is there.
    void OnAnswer();
    /// Arms the answer watch when it is not running.
    void WatchAnswer();
    /// True for the requests the instrument answers: dump and parameter requests of its maker and
    /// the identity request.
    bool IsRequest(std::span<const std::uint8_t> message) const;
    /// Reads the port names and the interval from the settings.
    void LoadPortSettings();
    /// Opens the output, the instrument input (sending the identity request, with the lead-in
    /// when reportStates, as a probe otherwise) and the controller inputs; with reportStates the
    /// states 1 and 2 are shown on the way. False when the output or the instrument input fails.
    bool OpenPorts(bool reportStates);
    /// Both instrument ports were found by name in the port lists.
    bool PortsListed() const;
    /// Once per absence, in status part 0: "Waiting for MIDI port "<name>"", after a connection
    /// "<device name> not responding; waiting for MIDI port "<name>"".
    void ReportMissingPorts();

    /// Builds the members with their initial values and reads the port names. All references must
    /// outlive the device; the dispatcher also any task the device posted to it. onError receives
    /// the MIDI error boxes; sleeper replaces the send queue's waits (tests).
    CMidiDevice(IMidiService &service, IUiDispatcher &dispatcher, ISettingsStore &settings,
                const IResources &resources, MidiErrorCallback onError = {},
                CSendQueue::Sleeper sleeper = {});

    IMidiService &m_service;       // not owned
    IUiDispatcher &m_dispatcher;   // not owned
    ISettingsStore &m_settings;    // not owned
    const IResources &m_resources; // not owned

    BankVector m_voiceBanks;
    BankVector m_performanceBanks;
    CXmlDocument m_templates;
    CIniFile m_valueLists;
    IMidiAppWnd *m_appWnd = nullptr; // not owned
    MidiBufferVector m_capture;
    int m_intervalMs = kDefaultIntervalMs;
    Vector<IMidiPanel *> m_panels;         // not owned
    Vector<IDumpReceiver *> m_dumpReaders; // not owned
    int m_connectionState = 0;
    CMidiInPorts m_inPortNames;
    CMidiOutPorts m_outPortNames;
    // Order matters: the queue sends through the output port, and the inputs pass controller data
    // through the queue, so the inputs close first and the port goes last.
    CMidiOutPort m_midiOut;
    CSendQueue m_sendQueue;
    CMidiInPort m_midiIn;
    CMidiInPort m_aux1In;
    CMidiInPort m_aux2In;
    int m_manufacturerId = 0;
    std::string m_deviceName;
    /// The instrument ports in use instead of the remembered ones ("" = the remembered ones) and
    /// the status text they show once identified.
    std::string m_otherIn;
    std::string m_otherOut;
    std::string m_otherConnectedText;
    std::string m_modelId;
    int m_deviceNumber = 0;
    bool m_receiveDispatch = true;
    bool m_modified = false;
    ITimerService *m_timers = nullptr; // not owned
    bool m_answerTimerRunning = false;
    bool m_probing = false; // identity replies answer a probe rather than the Open's request
    int m_silentRounds = 0;
    int m_answerCount = 0;
    bool m_portsReported = false; // missing ports were reported since they were last open
    std::string m_dataFolder;
    BankNameMap m_bankNames;
    std::function<void(std::span<const std::uint8_t>)> m_sendObserver;
};

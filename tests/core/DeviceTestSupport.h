#pragma once

#include "MidiTestSupport.h"
#include "device/CMotifES.h"
#include "device/IDumpReceiver.h"
#include "device/IMidiAppWnd.h"
#include "device/IMidiPanel.h"
#include "device/MemorySettingsStore.h"
#include "device/ParameterAddress.h"
#include "midi/CInProcessMidiService.h"
#include "midi/CMidiBuffer.h"
#include "midi/HexText.h"
#include "templates/MemoryResources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/// What reached the wire, in order: "send <hex>" for every message the far end received and
/// "wait <ms>" for every pause of the send queue. Written by the queue's worker thread.
class CWireLog
{
  public:
    void Add(std::string line)
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

  private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

/// The instrument's side of the port pair: logs every message it receives and answers the
/// requests it has a scripted reply for.
class CScriptedInstrument final : public IVirtualEndpoint
{
  public:
    CScriptedInstrument(CWireLog &log, CInProcessMidiService &service, std::string portName)
        : m_log(log), m_service(service), m_portName(std::move(portName))
    {}
    /// When the program sends request (hex text), the instrument answers with reply.
    void Answer(const std::string &request, const std::string &reply)
    {
        std::lock_guard lock(m_mutex);
        m_replies[request] = reply;
    }
    void OnMessageFromProgram(std::span<const std::uint8_t> message) override
    {
        const std::string hex = HexText(message);
        m_log.Add("send " + hex);
        std::string reply;
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_replies.find(hex);
            if (it == m_replies.end()) {
                return;
            }
            reply = it->second;
        }
        const auto bytes = ParseHexText(reply);
        m_service.Emit(m_portName, bytes);
    }

  private:
    CWireLog &m_log;
    CInProcessMidiService &m_service;
    std::string m_portName;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_replies;
};

/// Records what the receivers were told, in one shared order.
struct CReceiverLog
{
    std::vector<std::string> lines;
    static std::string Describe(const CMidiBuffer &buffer)
    {
        return std::to_string(static_cast<int>(buffer.Kind())) + " " +
               AddressText(buffer.Address());
    }
};

class CFakeMidiPanel final : public IMidiPanel
{
  public:
    CFakeMidiPanel(std::string name, CReceiverLog &log, const CMidiDevice *device)
        : m_name(std::move(name)), m_log(log), m_device(device)
    {}
    const CMidiDevice *GetMidiDevice() const override { return m_device; }
    void ReceiveAll(const CMidiBuffer &buffer) override
    {
        m_log.lines.push_back(m_name + " receive " + CReceiverLog::Describe(buffer));
        lastData.assign(buffer.Data().begin(), buffer.Data().end());
    }
    void LearnNote(int note, int velocity) override
    {
        m_log.lines.push_back(m_name + " note " + std::to_string(note) + " " +
                              std::to_string(velocity));
    }
    void ControlChange(int controller, int value) override
    {
        m_log.lines.push_back(m_name + " cc " + std::to_string(controller) + " " +
                              std::to_string(value));
    }
    void RequestAll(int group, int requestId) override
    {
        m_log.lines.push_back(m_name + " request " + std::to_string(group) + " " +
                              std::to_string(requestId));
    }
    void HotKeyAll(int keyCode) override
    {
        m_log.lines.push_back(m_name + " key " + std::to_string(keyCode));
    }
    Bytes lastData;

  private:
    std::string m_name;
    CReceiverLog &m_log;
    const CMidiDevice *m_device;
};

class CFakeDumpReader final : public IDumpReceiver
{
  public:
    CFakeDumpReader(CReceiverLog &log, const CMidiDevice *device) : m_log(log), m_device(device) {}
    const CMidiDevice *GetMidiDevice() const override { return m_device; }
    void OnMessage(const CMidiBuffer &buffer) override
    {
        m_log.lines.push_back("reader receive " + CReceiverLog::Describe(buffer));
        if (onMessage) {
            onMessage();
        }
    }
    std::function<void()> onMessage;

  private:
    CReceiverLog &m_log;
    const CMidiDevice *m_device;
};

class CFakeAppWnd final : public IMidiAppWnd
{
  public:
    explicit CFakeAppWnd(CReceiverLog &log) : m_log(log) {}
    void OnReceive(const CMidiBuffer &buffer) override
    {
        m_log.lines.push_back("wnd receive " + CReceiverLog::Describe(buffer));
    }
    void OnConnected() override { m_log.lines.push_back("wnd connected"); }
    void OnModified() override { m_log.lines.push_back("wnd modified"); }
    void SetStatusText(const std::string &text, int part) override
    {
        m_log.lines.push_back("wnd status " + std::to_string(part) + " " + text);
    }
    void OnParameterSent(int address) override
    {
        m_log.lines.push_back("wnd sent " + AddressText(address));
    }
    void OnNoteOn(int note, int velocity) override
    {
        m_log.lines.push_back("wnd note " + std::to_string(note) + " " + std::to_string(velocity));
    }
    void OnController(int controller, int value) override
    {
        m_log.lines.push_back("wnd cc " + std::to_string(controller) + " " + std::to_string(value));
    }

  private:
    CReceiverLog &m_log;
};

/// Value lists and the effect-page template the Motif ES loads when it is built.
inline void AddMotifResources(CMemoryResources &resources)
{
    resources.Add("INI", CMotifES::kValueListResource,
                  "[VOICES]\nTotal=2\nSize=2\n0=63,0,PRE1\n1=63,8,USER1\n"
                  "[PERFORMANCES]\nTotal=1\nSize=2\n0=63,64,USER\n"
                  "[MASTERS]\nTotal=1\nSize=2\n0=127,127,MASTER\n"
                  "[CATEGORIES]\nTotal=3\nSize=1\n0=0,--\n1=1,Piano\n2=2,Keyboard\n"
                  "[USER1]\nTotal=128\n0=Ap:Mine\n");
    resources.Add("XML", CMotifES::kEffectPagesResource, "<page name=\"fx\"/>");
}

/// A Motif ES over the in-process service, with the instrument on the port pair "Motif ES",
/// a UI thread the test pumps and a send queue whose waits are logged instead of slept.
class DeviceFixture : public testing::Test
{
  protected:
    static constexpr const char *kPort = "Motif ES";

    DeviceFixture() : instrument(wire, service, kPort)
    {
        service.AddPortPair(kPort, &instrument);
        AddMotifResources(resources);
    }

    /// Builds the device; stores the instrument's port names first unless told otherwise.
    void MakeDevice(bool storePorts = true, const std::string &folder = "")
    {
        if (storePorts) {
            settings.WriteString("", "MidiIn", kPort);
            settings.WriteString("", "MidiOut", kPort);
        }
        device =
            std::make_unique<CMotifES>(service, dispatcher, settings, resources, folder,
                                       errors.Callback(), [this](std::chrono::milliseconds pause) {
                                           wire.Add("wait " + std::to_string(pause.count()));
                                           if (onWait) {
                                               onWait();
                                           }
                                       });
        device->SetAppWnd(&window);
    }

    /// Builds and opens the device, lets the identity requests go out and forgets them.
    void OpenQuietly()
    {
        MakeDevice();
        ASSERT_TRUE(device->Open());
        Pump();
        wire.Clear();
        received.lines.clear();
    }

    /// Plays the UI thread until the queue is idle and no task is pending.
    void Pump()
    {
        for (int round = 0; round < 100; ++round) {
            ASSERT_TRUE(device->GetSendQueue().WaitIdle(std::chrono::seconds(5)));
            if (dispatcher.RunAll() == 0 && device->GetSendQueue().IsIdle()) {
                return;
            }
        }
        FAIL() << "the device never settled";
    }

    /// Feeds a message as the instrument input would deliver it.
    void Receive(const std::string &hex) { device->OnInputSysex(ParseHexText(hex)); }

    /// Runs inside every pause of the send queue, on its worker thread (set before the pause).
    std::function<void()> onWait;
    CWireLog wire;
    CInProcessMidiService service;
    CScriptedInstrument instrument;
    CFakeUiDispatcher dispatcher;
    CMemorySettingsStore settings;
    CMemoryResources resources;
    CErrorBoxes errors;
    CReceiverLog received;
    CFakeAppWnd window{received};
    std::unique_ptr<CMotifES> device;
};

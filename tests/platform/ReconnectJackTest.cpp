// The device over JACK when the instrument's program ends and starts again: the status says the
// instrument is not responding (or its ports are gone) instead of "connected", and the remembered
// ports are opened again by name when they return, without a restart.

#include "TestHelpers.h"
#include "device/CMotifES.h"
#include "device/IMidiAppWnd.h"
#include "device/MemorySettingsStore.h"
#include "midi/HexText.h"
#include "platform/CQtTimerService.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/CRtMidiService.h"
#include "templates/MemoryResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class CConnectionLog final : public IMidiAppWnd
{
  public:
    void OnReceive(const CMidiBuffer &) override {}
    void OnConnected() override { ++connected; }
    void SetStatusText(const std::string &text, int part) override
    {
        if (part == 0) {
            status = text;
        }
    }
    std::string status;
    int connected = 0;
};

/// A Motif ES7 on JACK that answers identity requests only.
class CJackEs7
{
  public:
    explicit CJackEs7(const std::string &clientName) : m_service(clientName) {}

    bool Open(std::string &error)
    {
        MidiResult result;
        m_out = m_service.OpenVirtualOut(CRtMidiService::Backend::Jack, "out", result);
        if (m_out == nullptr) {
            error = result.errorText;
            return false;
        }
        m_in = m_service.OpenVirtualIn(
            CRtMidiService::Backend::Jack, "in",
            [this](std::span<const std::uint8_t> message) {
                // F0 7E dd 06 01 F7: identity request.
                if (message.size() == 6 && message[1] == 0x7E && message[3] == 0x06) {
                    m_out->SendLong(ParseHexText("F0 7E 00 06 02 43 00 41 6A 05 00 00 00 7F F7"));
                }
            },
            result);
        if (m_in == nullptr || !m_in->Start().Ok()) {
            error = result.errorText;
            return false;
        }
        return true;
    }

  private:
    CRtMidiService m_service;
    std::unique_ptr<IMidiOutConnection> m_out;
    std::unique_ptr<IMidiInConnection> m_in; // closed first: its callback uses m_out
};

TEST(ReconnectJack, InstrumentThatEndsIsReportedAndFoundAgainWhenItReturns)
{
    const std::string client = "caldera-back-" + std::to_string(getpid());
    auto instrument = std::make_unique<CJackEs7>(client);
    std::string error;
    if (!instrument->Open(error)) {
        const char *required = std::getenv("REQUIRE_JACK");
        if (required != nullptr && std::string(required) == "1") {
            FAIL() << "REQUIRE_JACK=1 but no JACK server answers: " << error;
        }
        GTEST_SKIP() << "no JACK server runs: " << error;
    }

    CRtMidiService service("caldera-editor-" + std::to_string(getpid()));
    CQtUiDispatcher dispatcher;
    CQtTimerService timers;
    CMemorySettingsStore settings;
    settings.WriteString("", "MidiOut", "JACK: " + client + " In:in");
    settings.WriteString("", "MidiIn", "JACK: " + client + " Out:out");
    CMemoryResources resources;
    std::vector<MidiErrorBox> boxes;
    CConnectionLog window;
    CMotifES device(service, dispatcher, settings, resources, "",
                    [&](const MidiErrorBox &box) { boxes.push_back(box); });
    device.SetAppWnd(&window);
    device.SetTimerService(&timers);

    ASSERT_TRUE(device.Open());
    ASSERT_TRUE(ProcessEventsUntil([&] { return device.GetConnectionState() == 3; }, 15000));
    EXPECT_EQ(window.status, "Motif ES7 connected");

    // The instrument's program ends; the next request stays unanswered.
    instrument.reset();
    device.RequestMode();
    ASSERT_TRUE(ProcessEventsUntil([&] { return device.GetConnectionState() == 4; }, 20000))
        << window.status;
    EXPECT_EQ(window.status, "Motif ES7 not responding; waiting for MIDI ports \"JACK: " + client +
                                 " Out:out\", \"JACK: " + client + " In:in\"");

    // It starts again under the same name: the editor finds it without a restart.
    instrument = std::make_unique<CJackEs7>(client);
    ASSERT_TRUE(instrument->Open(error)) << error;
    ASSERT_TRUE(ProcessEventsUntil([&] { return device.GetConnectionState() == 3; }, 20000))
        << window.status;
    EXPECT_EQ(window.status, "Motif ES7 connected");
    EXPECT_EQ(window.connected, 2);
    EXPECT_TRUE(boxes.empty());
    device.SetTimerService(nullptr);
    device.ClosePorts();
}

} // namespace

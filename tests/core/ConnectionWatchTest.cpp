// The device's answer watch against the virtual instrument: an instrument that falls silent or
// whose ports go away is reported as not responding (never as connected), the remembered ports
// are found again by name when they come back, and the instrument is then connected again and
// asked for its data anew. Timers are fired by hand; nothing here waits for real time.

#include "CaseName.h"
#include "EndToEndSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char *kNotResponding = "wnd status 0 Motif ES7 not responding";
constexpr const char *kConnected = "wnd status 0 Motif ES7 connected";
constexpr const char *kWaiting = "wnd status 0 Waiting for MIDI port \"Caldera Virtual Motif ES\"";
constexpr const char *kGone =
    "wnd status 0 Motif ES7 not responding; waiting for MIDI port \"Caldera Virtual Motif ES\"";

/// How the instrument goes away in the middle of a session.
enum class Loss
{
    Silent,    ///< it stays listed but answers nothing (cable pulled, instrument switched off)
    PortsGone, ///< its ports leave the port lists (the instrument's program ended, USB unplugged)
};

struct LossCase
{
    const char *name;
    Loss loss;
    const char *lossText; ///< the status text while it is away
};

const LossCase kLossCases[] = {
    {"SilentInstrument", Loss::Silent, kNotResponding},
    {"PortsGone", Loss::PortsGone, kGone},
};

class ConnectionWatchTest : public EndToEndFixture
{
  protected:
    void StartWatched()
    {
        Start();
        device->SetTimerService(&timers);
    }

    void TearDown() override
    {
        if (device != nullptr) {
            device->SetTimerService(nullptr);
        }
        EndToEndFixture::TearDown();
    }

    bool WatchRunning() { return timers.Running(*device, CMidiDevice::kAnswerTimerId); }

    /// One round of the watch: its timer runs out, then the UI thread settles.
    void Round()
    {
        ASSERT_TRUE(timers.Fire(*device, CMidiDevice::kAnswerTimerId)) << "the watch is not armed";
        Pump();
    }

    void SetSilent(bool silent)
    {
        sim->Host().Access([silent](CVirtualMotifES &model) {
            SimFaults faults = model.GetOptions().faults;
            faults.silent = silent;
            model.SetFaults(faults);
        });
    }

    void SetAway(Loss loss, bool away)
    {
        if (loss == Loss::Silent) {
            SetSilent(away);
        } else {
            sim->Service().SetPresent(kVirtualMotifESPortName, !away);
        }
    }

    int Count(const std::string &line) const
    {
        return static_cast<int>(std::count(received.lines.begin(), received.lines.end(), line));
    }

    std::string LastStatus() const
    {
        for (auto it = received.lines.rbegin(); it != received.lines.rend(); ++it) {
            if (it->rfind("wnd status 0 ", 0) == 0) {
                return *it;
            }
        }
        return "";
    }

    void RequestPerformance()
    {
        device->SendHex(device->BuildBulkRequest(CMotifES::kPerformanceEditBuffer));
        Pump();
    }

    CHandTimers timers;
};

class ConnectionLossTest : public ConnectionWatchTest, public testing::WithParamInterface<LossCase>
{};

TEST_P(ConnectionLossTest, GoesAwayIsReportedAndComesBackConnected)
{
    StartWatched();
    ASSERT_TRUE(device->Open());
    Pump();
    ASSERT_EQ(device->GetConnectionState(), 3);
    ASSERT_FALSE(WatchRunning()) << "every request was answered";
    ASSERT_EQ(Count("wnd connected"), 1);

    SetAway(GetParam().loss, true);
    RequestPerformance();
    ASSERT_TRUE(WatchRunning()) << "an unanswered request arms the watch";
    Round(); // the request stays unanswered: the instrument is asked for its identity
    EXPECT_EQ(device->GetConnectionState(), 3) << "one unanswered request is no verdict yet";
    Round(); // the probe stays unanswered too
    EXPECT_EQ(device->GetConnectionState(), 4);
    EXPECT_EQ(Count(kNotResponding), 1);
    EXPECT_EQ(LastStatus(), GetParam().lossText);
    Round(); // still away: it keeps looking, without repeating its report
    Round();
    EXPECT_EQ(Count(kNotResponding), 1);
    EXPECT_EQ(Count(GetParam().lossText), 1);
    EXPECT_EQ(Count("wnd connected"), 1);

    SetAway(GetParam().loss, false);
    Round();
    EXPECT_EQ(device->GetConnectionState(), 3);
    EXPECT_EQ(LastStatus(), kConnected);
    EXPECT_EQ(Count("wnd connected"), 2) << "the window is told, so it asks for the data again";
    EXPECT_FALSE(WatchRunning());

    // The reopened ports work: a request is answered and leaves nothing to watch.
    RequestPerformance();
    EXPECT_FALSE(WatchRunning());
    EXPECT_TRUE(errors.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Losses, ConnectionLossTest, testing::ValuesIn(kLossCases), CaseName());

TEST_F(ConnectionWatchTest, EditorStartedBeforeTheInstrumentConnectsWhenItAppears)
{
    StartWatched();
    sim->Service().SetPresent(kVirtualMotifESPortName, false);
    device->RefreshPortNames(); // as the lists read when the editor started
    EXPECT_FALSE(device->Open());
    EXPECT_EQ(LastStatus(), kWaiting);
    EXPECT_TRUE(errors.boxes.empty()) << "a port that is not there yet is no error";
    Round();
    Round();
    EXPECT_EQ(Count(kWaiting), 1);

    sim->Service().SetPresent(kVirtualMotifESPortName, true);
    Round();
    EXPECT_EQ(device->GetConnectionState(), 3);
    EXPECT_EQ(Count("wnd connected"), 1);
}

TEST_F(ConnectionWatchTest, InstrumentThatAnswersItsIdentityStaysConnected)
{
    // In Voice mode the performance request goes unanswered, but the instrument is there.
    SimOptions options;
    options.faults.startInVoiceMode = true;
    Start(options);
    device->SetTimerService(&timers);
    ASSERT_TRUE(device->Open());
    Pump();
    for (int i = 0; i < 3; ++i) {
        RequestPerformance();
        Round();
    }
    EXPECT_EQ(device->GetConnectionState(), 3);
    EXPECT_EQ(Count(kNotResponding), 0);
    EXPECT_FALSE(WatchRunning());
}

TEST_F(ConnectionWatchTest, WithoutRememberedPortsNothingIsLookedFor)
{
    sim = std::make_unique<CVirtualMotifESService>(SimOptions{}, SimDelivery::Synchronous);
    AddMotifResources(resources);
    device = std::make_unique<CMotifES>(sim->Service(), dispatcher, settings, resources, "",
                                        errors.Callback(), [](std::chrono::milliseconds) {});
    device->SetAppWnd(&window);
    device->SetTimerService(&timers);
    EXPECT_FALSE(device->Open());
    device->Reconnect();
    EXPECT_FALSE(timers.AnyRunning());
    EXPECT_EQ(Count(kWaiting), 0);
}

TEST_F(ConnectionWatchTest, PortThatFailsToOpenIsReportedOnceAndNotRetried)
{
    StartWatched();
    sim->Service().SetOpenError(MidiDirection::Out, kVirtualMotifESPortName, "device busy");
    EXPECT_FALSE(device->Open());
    Pump();
    EXPECT_EQ(errors.boxes.size(), 1U);
    EXPECT_FALSE(timers.AnyRunning()) << "an error box every few seconds would lock the user out";
}

} // namespace

/*
 * Checks how the device object connects, receives and sends, with a fake MIDI service, settings
 * store and window around it. Incoming bytes are injected as if from a port, and the panels, dump
 * readers and window write what they hear into one shared log, so the order between receivers can
 * be compared. Outgoing messages and pauses pass through a queue served by a worker, so tests call
 * Pump before they compare the wire log. Connection comes first, then receiving and capture, then
 * sending, pacing and the completion callbacks.
 */
#include "device/CMidiDevice.h"

#include "CaseName.h"
#include "DeviceTestSupport.h"
#include "ScratchFolder.h"
#include "device/ParameterAddress.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// An identity reply. The byte 6A selects the model: the cases further down use 69, 6A and 6B for
// the ES6, ES7 and ES8.
constexpr const char *kEs7Reply = "F0 7E 00 06 02 43 00 41 6A 05 00 00 00 7F F7";
// Bulk block of 30 00 00 with five data bytes; the checksum is not checked on receipt.
constexpr const char *kCommonBlock = "F0 43 00 7F 00 00 05 30 00 00 01 02 03 04 05 00 F7";
// A parameter change for address 31 01 0E with the value 64 hex, which is 100.
constexpr const char *kVolumeChange = "F0 43 10 7F 00 31 01 0E 64 F7";

// ---- Connecting ----------------------------------------------------------------------------

TEST_F(DeviceFixture, OpenReportsEachStateAndQueuesTheIdentityRequest)
{
    // Building the device opens no port and does not yet use the stored delay. The setting written
    // after construction still takes effect, because Open reads it.
    MakeDevice();
    EXPECT_EQ(device->GetInterval(), CMotifES::kInitialIntervalMs);
    settings.WriteInt("", "Delay", 7);

    ASSERT_TRUE(device->Open());
    // The tests here show the states building up: 0 with nothing open, 1 with the output open, 2
    // with input and output open, and 3 once an identity reply was accepted.
    EXPECT_EQ(device->GetConnectionState(), 2);
    EXPECT_EQ(device->GetInterval(), 7);
    EXPECT_EQ(received.lines,
              (Lines{"wnd status 0 Midi out opened", "wnd status 0 Midi ports opened"}));
    Pump();
    // Two identity requests go out, one with 00 and one with 10 in the third byte, each after a
    // pause of its own.
    EXPECT_EQ(wire.Lines(),
              (Lines{"wait 1000", "send F0 7E 00 06 01 F7", "wait 200", "send F0 7E 10 06 01 F7"}));
    EXPECT_TRUE(errors.boxes.empty());
}

TEST_F(DeviceFixture, AnIdentityReplyConnectsWithTheModelName)
{
    // Only the second request is answered, so the connection must not depend on a reply to the
    // first.
    instrument.Answer("F0 7E 10 06 01 F7", kEs7Reply);
    MakeDevice();
    ASSERT_TRUE(device->Open());
    Pump();
    EXPECT_EQ(device->GetConnectionState(), 3);
    EXPECT_EQ(device->GetDeviceName(), "Motif ES7");
    EXPECT_EQ(received.lines,
              (Lines{"wnd status 0 Midi out opened", "wnd status 0 Midi ports opened",
                     "wnd status 0 Motif ES7 connected", "wnd connected"}));
}

TEST_F(DeviceFixture, ALateIdentityReplyStillConnects)
{
    OpenQuietly();
    // No reply came while opening, so the state is 2 until this message arrives from outside the
    // request sequence.
    Receive(kEs7Reply);
    EXPECT_EQ(device->GetConnectionState(), 3);
    Receive(kEs7Reply); // a repeated reply reports again
    EXPECT_EQ(received.lines, (Lines{"wnd status 0 Motif ES7 connected", "wnd connected",
                                     "wnd status 0 Motif ES7 connected", "wnd connected"}));
}

TEST_F(DeviceFixture, OpenWithoutAStoredOutputFailsAndReportsNothing)
{
    // With false the port settings stay as the test left them, here empty.
    MakeDevice(false);
    EXPECT_FALSE(device->Open());
    Pump();
    EXPECT_EQ(device->GetConnectionState(), 0);
    EXPECT_TRUE(received.lines.empty());
    EXPECT_TRUE(wire.Lines().empty());
    EXPECT_TRUE(errors.boxes.empty());
}

TEST_F(DeviceFixture, OpenStopsAtAnInputThatIsNotInstalled)
{
    // The output is opened before the input. It succeeds, the input name matches no port, and the
    // state therefore stays at 1.
    settings.WriteString("", "MidiIn", "Gone");
    settings.WriteString("", "MidiOut", kPort);
    MakeDevice(false);
    EXPECT_FALSE(device->Open());
    Pump();
    EXPECT_EQ(device->GetConnectionState(), 1);
    EXPECT_EQ(received.lines, (Lines{"wnd status 0 Midi out opened"}));
    EXPECT_TRUE(wire.Lines().empty()) << "no identity request without an input";
}

TEST_F(DeviceFixture, OpenShowsTheServiceErrorOfTheOutput)
{
    // The port exists but the service refuses to open it. That brings up an error box, whereas a
    // missing output setting fails without one.
    service.SetOpenError(MidiDirection::Out, kPort, "port busy");
    MakeDevice();
    EXPECT_FALSE(device->Open());
    Pump();
    ASSERT_EQ(errors.boxes.size(), 1u);
    EXPECT_EQ(errors.boxes[0].caption, "MIDI Out Error");
    EXPECT_EQ(errors.boxes[0].text, "port busy");
    EXPECT_EQ(device->GetConnectionState(), 0);
}

TEST_F(DeviceFixture, AControllerInputThatFailsDoesNotFailTheConnection)
{
    // The auxiliary inputs are optional: a stored name that matches no port leaves that input
    // closed while Open still succeeds.
    settings.WriteString("", "Aux1In", "Gone");
    MakeDevice();
    EXPECT_TRUE(device->Open());
    EXPECT_FALSE(device->GetAux1In().IsOpen());
    EXPECT_FALSE(device->GetAux2In().IsOpen());
    EXPECT_EQ(device->GetAux2In().GetName(), "(none)");
}

TEST_F(DeviceFixture, ControllerDataIsPassedThroughInOrderWithTheQueue)
{
    service.AddPortPair("Keys", nullptr);
    settings.WriteString("", "Aux1In", "Keys");
    OpenQuietly();
    ASSERT_TRUE(device->GetAux1In().IsOpen());
    // The low four bits of the status byte hold the channel counted from zero, so 91 is channel 2.
    // The bytes still reach the output although no receiver hears them.
    ASSERT_TRUE(service.Emit("Keys", Bytes{0x91, 0x40, 0x7F})); // channel 2: not dispatched
    ASSERT_TRUE(service.Emit("Keys", Bytes{0xB0, 0x07, 0x64})); // dispatched and passed on
    ASSERT_TRUE(service.Emit(kPort, Bytes{0x90, 0x3C, 0x40}));  // instrument: not echoed
    Pump();
    EXPECT_EQ(wire.Lines(), (Lines{"send 91 40 7F", "send B0 07 64"}));
    // The log prints decimal numbers: 64 hex becomes 100, 3C becomes 60 and 40 becomes 64.
    EXPECT_EQ(received.lines, (Lines{"wnd cc 7 100", "wnd note 60 64"}));
}

TEST_F(DeviceFixture, ApplyMidiSetupStoresThePortsAndTheIntervalAndReopens)
{
    service.AddPortPair("Keys", nullptr);
    OpenQuietly();
    // This changes the port object alone. The settings still lack the name until ApplyMidiSetup
    // stores it and opens the ports from it.
    device->GetAux1In().SetName("Keys", device->GetInPortNames());
    // Zero is a real interval and has to survive the round trip through the settings, not be taken
    // for a missing value.
    device->SetInterval(0);
    ASSERT_TRUE(device->ApplyMidiSetup());
    EXPECT_EQ(settings.GetString("", "Aux1In", ""), "Keys");
    EXPECT_EQ(settings.GetString("", "Aux2In", ""), "(none)");
    EXPECT_EQ(settings.GetString("", "MidiOut", ""), kPort);
    EXPECT_EQ(settings.GetInt("", "Delay", -1), 0);
    EXPECT_EQ(device->GetInterval(), 0);
    EXPECT_TRUE(device->GetAux1In().IsOpen());
    Pump();
    // Reopening runs the identity requests again.
    EXPECT_EQ(wire.Lines(),
              (Lines{"wait 1000", "send F0 7E 00 06 01 F7", "wait 200", "send F0 7E 10 06 01 F7"}));
}

TEST_F(DeviceFixture, EmptySettingsGiveNoPortsAndTheDefaultInterval)
{
    MakeDevice(false);
    device->Open();
    // An index of -1 means that no installed port is chosen.
    EXPECT_EQ(device->GetMidiIn().GetDeviceIndex(), -1);
    EXPECT_EQ(device->GetMidiOut().GetDeviceIndex(), -1);
    EXPECT_EQ(device->GetAux1In().GetName(), "(none)");
    EXPECT_EQ(device->GetAux1In().GetDeviceIndex(), -1);
    // The fallback for a missing delay setting, which applies once Open has run. Before that the
    // device uses its initial interval.
    EXPECT_EQ(device->GetInterval(), 10);
}

TEST_F(DeviceFixture, SavePortSettingKeepsTheStoredNameOfAnUnnamedPort)
{
    settings.WriteString("", "Aux2In", "Old");
    MakeDevice(false);
    device->SavePortSetting(device->GetAux2In(), "Aux2In"); // never named: nothing written
    EXPECT_EQ(settings.GetString("", "Aux2In", ""), "Old");
}

// ---- Receiving -----------------------------------------------------------------------------

struct IdentityCase
{
    const char *name;
    std::string reply;
    bool accepted;
    // The name the device reports afterwards. A refused reply leaves the general name "Motif ES".
    std::string model;
};

class IdentityTest : public DeviceFixture, public testing::WithParamInterface<IdentityCase>
{};

TEST_P(IdentityTest, NamesTheModelOrIsIgnored)
{
    const IdentityCase &c = GetParam();
    OpenQuietly();
    Receive(c.reply);
    EXPECT_EQ(device->GetConnectionState(), c.accepted ? 3 : 2);
    EXPECT_EQ(device->GetDeviceName(), c.model);
    if (!c.accepted) {
        EXPECT_TRUE(received.lines.empty()) << "an F0 7E message goes nowhere else";
    }
}

// The shortest accepted reply has ten bytes and needs no closing F7, since the last byte compared
// is the 05. Nine bytes end just before it and are refused. The other refused rows change the
// manufacturer, the model or the family byte, or are not identity replies at all.
INSTANTIATE_TEST_SUITE_P(
    Replies, IdentityTest,
    testing::Values(
        IdentityCase{"Es6", "F0 7E 00 06 02 43 00 41 69 05 00 00 00 7F F7", true, "Motif ES6"},
        IdentityCase{"Es7", kEs7Reply, true, "Motif ES7"},
        IdentityCase{"Es8", "F0 7E 00 06 02 43 00 41 6B 05 00 00 00 7F F7", true, "Motif ES8"},
        IdentityCase{"Es7ShortestReply", "F0 7E 00 06 02 43 00 41 6A 05", true, "Motif ES7"},
        IdentityCase{"OtherFamilyByte", "F0 7E 00 06 02 43 00 41 6A 04 00 00 00 7F F7", false,
                     "Motif ES"},
        IdentityCase{"NineBytes", "F0 7E 00 06 02 43 00 41 6A", false, "Motif ES"},
        IdentityCase{"OtherManufacturer", "F0 7E 00 06 02 41 00 41 6A 05 00 00 00 7F F7", false,
                     "Motif ES"},
        IdentityCase{"OtherModel", "F0 7E 00 06 02 43 00 41 6C 05 00 00 00 7F F7", false,
                     "Motif ES"},
        // Universal non-real-time but not an identity reply: neither processed nor dispatched.
        IdentityCase{"IdentityRequestEcho", "F0 7E 00 06 01 F7", false, "Motif ES"},
        IdentityCase{"LooksLikeAParameterChange", "F0 7E 10 7F 00 30 00 00 01 F7", false,
                     "Motif ES"}),
    CaseName());

// Receivers that name the device they belong to; built after the device.
class ReceiverFixture : public DeviceFixture
{
  protected:
    // The device has to exist first, because each receiver is given a pointer to it and the device
    // attaches only receivers that name it. The order of the Add calls is the order the tests
    // expect in the log.
    void SetUp() override
    {
        OpenQuietly();
        panel1 = std::make_unique<CFakeMidiPanel>("panel1", received, device.get());
        panel2 = std::make_unique<CFakeMidiPanel>("panel2", received, device.get());
        reader = std::make_unique<CFakeDumpReader>(received, device.get());
        device->AddPanel(panel1.get());
        device->AddPanel(panel2.get());
        device->AddDumpReader(reader.get());
    }

    std::unique_ptr<CFakeMidiPanel> panel1;
    std::unique_ptr<CFakeMidiPanel> panel2;
    std::unique_ptr<CFakeDumpReader> reader;
};

TEST_F(ReceiverFixture, ABulkBlockReachesPanelsThenReadersThenTheWindow)
{
    // In the log the number after "receive" tells the kinds apart, 2 for a bulk block and 1 for a
    // parameter change, and the address follows in hex.
    Receive(kCommonBlock);
    EXPECT_EQ(received.lines, (Lines{"panel1 receive 2 300000", "panel2 receive 2 300000",
                                     "reader receive 2 300000", "wnd receive 2 300000"}));
    // Receivers get the bare data, without count, address, checksum and end byte.
    EXPECT_EQ(panel1->lastData, (Bytes{1, 2, 3, 4, 5}));
}

TEST_F(ReceiverFixture, WithoutReceiveDispatchOnlyReadersAndTheWindowHear)
{
    // The flag silences only the panels. Dump readers and the window go on receiving.
    device->SetReceiveDispatch(false);
    Receive(kVolumeChange);
    EXPECT_EQ(received.lines, (Lines{"reader receive 1 31010E", "wnd receive 1 31010E"}));
}

struct IgnoredCase
{
    const char *name;
    std::string hex;
};

class IgnoredMessageTest : public ReceiverFixture, public testing::WithParamInterface<IgnoredCase>
{};

TEST_P(IgnoredMessageTest, ReachesNoReceiver)
{
    Receive(GetParam().hex);
    EXPECT_TRUE(received.lines.empty());
}

// Most rows spoil a well-formed message in one place. In 11 the low digit is the device number, 1
// instead of 0, and 30 marks a request, where 10 would be a parameter change.
INSTANTIATE_TEST_SUITE_P(
    Messages, IgnoredMessageTest,
    testing::Values(IgnoredCase{"OtherManufacturerBulkBlock",
                                "F0 41 00 7F 00 00 05 30 00 00 01 02 03 04 05 00 F7"},
                    IgnoredCase{"DeviceNumberOne", "F0 43 11 7F 00 31 01 0E 64 F7"},
                    IgnoredCase{"ParameterRequest", "F0 43 30 7F 00 31 01 0E F7"},
                    IgnoredCase{"NoEndByte", "F0 43 10 7F 00 31 01 0E 64"},
                    IgnoredCase{"TwoBytes", "F0 43"}, IgnoredCase{"Empty", ""}),
    CaseName());

TEST_F(ReceiverFixture, CapturedMessagesAreDispatchedAndKept)
{
    // Capture works by address. Only 30 00 00 is listed, so the bulk block is kept and the volume
    // change at 31 01 0E is not.
    device->GetCaptureVector().CaptureAddresses().Add(0x300000);
    Receive(kCommonBlock);
    Receive(kVolumeChange);
    ASSERT_EQ(device->GetCaptureVector().Size(), 1u);
    EXPECT_EQ(device->GetCaptureVector()[0]->GetHexText(), kCommonBlock);
    // Two messages times four receivers: two panels, one reader and the window.
    EXPECT_EQ(received.lines.size(), 8u) << "both messages reach every receiver";

    // Stored messages fed in again are dispatched but never captured.
    received.lines.clear();
    // The second argument turns capture off. Replaying stored messages with it on would add them
    // to the vector again.
    device->ProcessMessage(ParseHexText(kCommonBlock), false);
    EXPECT_EQ(device->GetCaptureVector().Size(), 1u);
    EXPECT_EQ(received.lines.size(), 4u);
}

TEST_F(ReceiverFixture, AReceiverMayClearTheCaptureVectorWhileAMessageIsDispatched)
{
    device->GetCaptureVector().CaptureAddresses().Add(0x300000);
    // The message is stored before the receivers run, and this one destroys the stored copy in the
    // middle of the dispatch. The window comes after the reader and must still get the message, so
    // dispatch may not rely on the vector's copy.
    reader->onMessage = [this] {
        EXPECT_EQ(device->GetCaptureVector().Size(), 1u) << "kept before the receivers run";
        device->GetCaptureVector().Clear();
    };
    Receive(kCommonBlock);
    EXPECT_EQ(received.lines.back(), "wnd receive 2 300000");
    EXPECT_TRUE(device->GetCaptureVector().Empty());
}

TEST_F(ReceiverFixture, NotesAndControllersReachPanelsThenTheWindowWhateverTheFlag)
{
    // Notes and controllers ignore this flag, unlike system exclusive messages. The dump reader
    // does not appear in the log because it is not told about them.
    device->SetReceiveDispatch(false);
    device->OnInputShort({MidiShortEvent::Kind::NoteOn, 60, 100});
    device->OnInputShort({MidiShortEvent::Kind::ControlChange, 7, 64});
    EXPECT_EQ(received.lines, (Lines{"panel1 note 60 100", "panel2 note 60 100", "wnd note 60 100",
                                     "panel1 cc 7 64", "panel2 cc 7 64", "wnd cc 7 64"}));
}

TEST_F(ReceiverFixture, PanelOperationsReachEveryPanelInOrder)
{
    device->RequestAllPanels(5);
    device->HotKeyAllPanels(119);
    EXPECT_EQ(received.lines, (Lines{"panel1 request 0 5", "panel2 request 0 5", "panel1 key 119",
                                     "panel2 key 119"}));
}

TEST_F(ReceiverFixture, OnlyOwnReceiversAttachAndRemovedOnesHearNothing)
{
    // A receiver whose device pointer is null does not belong to this device, so adding it has no
    // effect, and neither does adding a null pointer. With panel1 and the reader removed, only
    // panel2 and the window are left.
    CFakeMidiPanel stranger("stranger", received, nullptr);
    CFakeDumpReader strangeReader(received, nullptr);
    device->AddPanel(&stranger);
    device->AddPanel(nullptr);
    device->AddDumpReader(&strangeReader);
    device->RemovePanel(panel1.get());
    device->RemoveDumpReader(reader.get());
    device->HotKeyAllPanels(1);
    Receive(kVolumeChange);
    EXPECT_EQ(received.lines,
              (Lines{"panel2 key 1", "panel2 receive 1 31010E", "wnd receive 1 31010E"}));
}

TEST_F(DeviceFixture, TheFirstEditTellsTheWindowOnce)
{
    MakeDevice();
    device->OnModified();
    // The device is already marked as modified, so the window is not told again.
    device->OnModified();
    EXPECT_TRUE(device->IsModified());
    EXPECT_EQ(received.lines, (Lines{"wnd modified"}));
}

TEST_F(DeviceFixture, AddTemplateResourceWrapsEachMergeInAFurtherSection)
{
    resources.Add("XML", 181, "<x/>");
    MakeDevice();
    ASSERT_TRUE(device->AddTemplateResource(181));
    // Each merge puts the old text, a line break and the new text inside a new section. The first
    // merge started from empty text, hence the line break directly after the inner opening tag,
    // and the second wraps that result together with the added element.
    EXPECT_EQ(device->GetTemplates().GetSourceText(),
              "<section><section>\r\n<page name=\"fx\"/></section>\r\n<x/></section>");
    // No resource has this number, so there is nothing to merge.
    EXPECT_FALSE(device->AddTemplateResource(999));
}

// ---- Sending -------------------------------------------------------------------------------

ParameterRef Parameter(const std::string &address, int size = 1, bool nibble = false,
                       bool signedValue = false)
{
    // Builds a parameter from its address in hex digits. The defaults describe one plain unsigned
    // byte.
    ParameterRef parameter;
    parameter.SetAddressText(address);
    parameter.size = size;
    parameter.nibble = nibble;
    parameter.signedValue = signedValue;
    return parameter;
}

TEST_F(DeviceFixture, AParameterRequestIsFollowedByTheInterval)
{
    OpenQuietly();
    device->SetInterval(10);
    device->SendParameterRequest(Parameter("31010E"));
    // This text gives no usable address, so the call queues neither a message nor a pause.
    device->SendParameterRequest(Parameter("-1"));
    device->SendParameterRequest(Parameter("300052"));
    Pump();
    EXPECT_EQ(wire.Lines(), (Lines{"send F0 43 30 7F 00 31 01 0E F7", "wait 10",
                                   "send F0 43 30 7F 00 30 00 52 F7", "wait 10"}));
}

struct ChangeCase
{
    const char *name;
    ParameterRef parameter;
    long long value;
    std::string sent;
};

class ParameterChangeTest : public DeviceFixture, public testing::WithParamInterface<ChangeCase>
{};

TEST_P(ParameterChangeTest, SendsTheEncodedValueAndShowsIt)
{
    const ChangeCase &c = GetParam();
    OpenQuietly();
    // The last argument decides whether the sent bytes also appear in the window's status line.
    // The wire gets the same message both times, but the log holds one line.
    device->SendParameterChange(c.parameter, c.value, true);
    device->SendParameterChange(c.parameter, c.value, false);
    Pump();
    EXPECT_EQ(wire.Lines(), (Lines{"send " + c.sent, "send " + c.sent}));
    EXPECT_EQ(received.lines, (Lines{"wnd status 1 " + c.sent}));
}

// Values are split into seven-bit bytes: 300 is 2 * 128 + 44, so 02 2C. As nibbles, AB becomes 0A
// 0B. A signed one-byte value is shifted by half the range of 128, so -1 becomes 63, or 3F.
INSTANTIATE_TEST_SUITE_P(Values, ParameterChangeTest,
                         testing::Values(ChangeCase{"OneByte", Parameter("31010E"), 100,
                                                    "F0 43 10 7F 00 31 01 0E 64 F7"},
                                         ChangeCase{"TwoBytes", Parameter("300000", 2), 300,
                                                    "F0 43 10 7F 00 30 00 00 02 2C F7"},
                                         ChangeCase{"Nibbles", Parameter("300010", 2, true), 0xAB,
                                                    "F0 43 10 7F 00 30 00 10 0A 0B F7"},
                                         ChangeCase{"SignedOffsetByHalfTheRange",
                                                    Parameter("300020", 1, false, true), -1,
                                                    "F0 43 10 7F 00 30 00 20 3F F7"}),
                         CaseName());

TEST_F(DeviceFixture, SendHexSendsOnlyTheFirstMessageAndBytesWithoutEndWhole)
{
    OpenQuietly();
    // The result is the number of bytes queued. The first message ends at its F7 after ten bytes
    // and the second is dropped. Bytes without an F7 are sent as they are.
    EXPECT_EQ(device->SendHex("F0 43 10 7F 00 0A 00 01 01 F7 F0 43 10 7F 00 0A 00 01 00 F7"), 10);
    EXPECT_EQ(device->SendBytes(Bytes{0xF0, 0x43, 0x10}), 3);
    Pump();
    EXPECT_EQ(wire.Lines(), (Lines{"send F0 43 10 7F 00 0A 00 01 01 F7", "send F0 43 10"}));
}

TEST_F(DeviceFixture, NothingIsQueuedOnAClosedOutputAndTheCallerIsTold)
{
    MakeDevice();
    std::vector<bool> results;
    // The device was never opened. Each call returns 0 and still runs its callback with false, so
    // a caller waiting for completion is not left hanging.
    EXPECT_EQ(device->SendHex("F0 43 10 7F 00 0A 00 01 01 F7", 0,
                              [&](bool sent) { results.push_back(sent); }),
              0);
    EXPECT_EQ(device->SendHexList(kVolumeChange, [&](bool sent) { results.push_back(sent); }), 0);
    Pump();
    EXPECT_TRUE(wire.Lines().empty());
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
}

TEST_F(DeviceFixture, ARunIsPacedAfterEveryMessageAndReportsOnceAtTheEnd)
{
    OpenQuietly();
    device->SetInterval(10);
    std::vector<std::string> events;
    // Junk before the first message and after the last one is dropped, like an undecoded piece.
    const int count =
        device->SendHexList(std::string("01 F7 ") + kVolumeChange + " " + kCommonBlock + " F0 43",
                            [&](bool sent) { events.push_back(sent ? "done" : "failed"); });
    EXPECT_EQ(count, 2);
    Pump();
    // The pause also follows the last message, which keeps the next send at a distance. The
    // callback runs once for the whole run, not once per message.
    EXPECT_EQ(wire.Lines(), (Lines{std::string("send ") + kVolumeChange, "wait 10",
                                   std::string("send ") + kCommonBlock, "wait 10"}));
    EXPECT_EQ(events, (Lines{"done"}));
}

TEST_F(DeviceFixture, AnEmptyRunSendsNothingAndDoesNotWait)
{
    OpenQuietly();
    // No message is left after decoding, so not even a pause is queued.
    EXPECT_EQ(device->SendHexList("F0 43 30 7F 00 31 01 0E F7"), 0); // a request is not kept
    MidiBufferVector none;
    EXPECT_EQ(device->Send(none), 0);
    Pump();
    EXPECT_TRUE(wire.Lines().empty());
}

TEST_F(DeviceFixture, SendFileSendsTheKeptMessagesOfAFile)
{
    ScratchFolder folder("caldera-device-");
    const std::string path = folder.PathOf("perf.syx");
    {
        CBuffer file;
        // The identity request in the middle is not kept when the file is decoded, so two of its
        // three messages are sent.
        file.SetHexText(std::string(kVolumeChange) + " F0 7E 00 06 01 F7 " + kCommonBlock);
        ASSERT_TRUE(file.SaveToFile(path));
    }
    OpenQuietly();
    device->SetInterval(3);
    EXPECT_EQ(device->SendFile(path), 2);
    // A file that cannot be loaded counts as an empty run.
    EXPECT_EQ(device->SendFile(folder.PathOf("missing.syx")), 0);
    Pump();
    EXPECT_EQ(wire.Lines(), (Lines{std::string("send ") + kVolumeChange, "wait 3",
                                   std::string("send ") + kCommonBlock, "wait 3"}));
}

TEST_F(DeviceFixture, ClosingThePortsDropsWhatIsStillQueued)
{
    OpenQuietly();
    std::promise<void> entered;
    std::promise<void> release;
    // The hook is stored as a copyable function, and a plain future can only be moved, so the
    // lambda holds a shared one.
    std::shared_future<void> released = release.get_future().share();
    // Holds the worker inside the next pause, so what follows is still queued.
    onWait = [&entered, released] {
        // A promise can be set only once, so this hook works for a single pause. The test queues
        // exactly one.
        entered.set_value();
        released.wait();
    };
    std::vector<bool> results;
    device->Wait(1);
    // Without this the worker might not have reached the pause yet, and the close could then drop
    // the pause itself.
    entered.get_future().wait();
    device->SendHex(kVolumeChange, 0, [&](bool sent) { results.push_back(sent); });
    // Closing while the worker is held means the volume change cannot have been sent. Its callback
    // reports false, and only the pause already begun shows up on the wire.
    device->ClosePorts();
    release.set_value();
    Pump();
    EXPECT_EQ(results, (std::vector<bool>{false}));
    EXPECT_EQ(wire.Lines(), (Lines{"wait 1"}));
    EXPECT_FALSE(device->GetMidiOut().IsOpen());
}

} // namespace

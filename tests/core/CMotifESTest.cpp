/*
 * Checks what is particular to this instrument model on top of the general device: its memory map,
 * the sequence that stores a sound, the layout of bulk blocks, program and mode selection, and the
 * data loaded at construction. Most tests call one device method, pump the queue and compare the
 * exact bytes and pauses on the fake wire. Program and bank are first turned into a memory
 * location, and requests and stores build their addresses from it, so a combination outside the
 * map must send nothing.
 */
#include "device/CMotifES.h"

#include "CaseName.h"
#include "DeviceTestSupport.h"
#include "ScratchFolder.h"
#include "device/Bank.h"
#include "device/SysexTemplate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// ---- Memory map ----------------------------------------------------------------------------

struct LocationCase
{
    const char *name;
    int program;
    MidiWord bank;
    // The expected location, or -1 when program and bank have no place in the memory map.
    int location;
};

class MemoryLocationTest : public DeviceFixture, public testing::WithParamInterface<LocationCase>
{};

TEST_P(MemoryLocationTest, FindsTheLocationAndRequestsIt)
{
    const LocationCase &c = GetParam();
    OpenQuietly();
    EXPECT_EQ(device->FindMemoryLocation(c.program, c.bank), c.location);
    EXPECT_EQ(device->RequestLocation(c.program, c.bank), c.location >= 0);
    Pump();
    if (c.location < 0) {
        EXPECT_TRUE(wire.Lines().empty());
    } else {
        // The request address is 0E0000 plus the location. For program 5 of the first user bank
        // that is 0E0000 + 0805 = 0E0805.
        EXPECT_EQ(wire.Lines(),
                  (Lines{"send " + BuildSysex("N 2n M %B3", {0x0E0000 + c.location})}));
    }
}

// The high byte of a location selects the bank and the low byte is the program. In these rows bank
// 63 uses its second number as the high byte, so 63/40 with program 3 gives 2803. General MIDI
// sits at 06 instead, and 63/6 is not in the map. Programs run from 0 to 127.
INSTANTIATE_TEST_SUITE_P(
    Banks, MemoryLocationTest,
    testing::Values(LocationCase{"User1Program5", 5, MidiWord(63, 8), 0x0805},
                    LocationCase{"Pre1First", 0, MidiWord(63, 0), 0x0000},
                    LocationCase{"Pre6Last", 127, MidiWord(63, 5), 0x057F},
                    LocationCase{"GeneralMidi", 1, MidiWord(0, 0), 0x0601},
                    LocationCase{"Bank63_10", 0, MidiWord(63, 10), 0x0A00},
                    LocationCase{"Plg3User", 2, MidiWord(63, 26), 0x1A02},
                    LocationCase{"UserDrums", 3, MidiWord(63, 40), 0x2803},
                    LocationCase{"UserPerformance", 3, MidiWord(63, 64), 0x4003},
                    LocationCase{"Bank63_65", 0, MidiWord(63, 65), 0x4100},
                    LocationCase{"Masters", 4, MidiWord(127, 127), 0x7004},
                    LocationCase{"ProgramTooHigh", 128, MidiWord(63, 8), -1},
                    LocationCase{"NegativeProgram", -1, MidiWord(63, 8), -1},
                    LocationCase{"BankNotInTheMap", 0, MidiWord(63, 6), -1},
                    LocationCase{"InvalidBank", 0, MidiWord(-1, -1), -1},
                    LocationCase{"BankByteAbove127", 0, MidiWord(63, 128), -1}),
    CaseName());

TEST_F(DeviceFixture, RequestOfUser1Program5HasTheExactBytes)
{
    OpenQuietly();
    device->RequestLocation(5, MidiWord(63, 8));
    // This call only builds the text and sends nothing, so the wire shows the location request
    // alone.
    EXPECT_EQ(device->BuildBulkRequest(CMotifES::kPerformanceEditBuffer),
              "F0 43 20 7F 00 0E 4F 00 F7");
    Pump();
    // The bytes are written out in full, which checks the request independently of the template
    // used for the expected text above.
    EXPECT_EQ(wire.Lines(), (Lines{"send F0 43 20 7F 00 0E 08 05 F7"}));
}

// ---- Store sequence ------------------------------------------------------------------------

class StoreFixture : public DeviceFixture
{
  protected:
    void SetUp() override
    {
        OpenQuietly();
        // A nonzero interval makes the pauses visible on the wire, so the tests can tell one at
        // the end from one after each block.
        device->SetInterval(10);
        blocks.FromHexText(std::string(kBlockA) + " " + kBlockB, *device);
        // Guards the fixture: if a block were not decoded, the store tests would compare against
        // the wrong sequence.
        ASSERT_EQ(blocks.Size(), 2u);
    }

    // The checksum brings the sum of count, address and data to a multiple of 128. Here 02 + 30 +
    // 01 + 02 is 35 hex, and 80 - 35 gives 4B.
    static constexpr const char *kBlockA = "F0 43 00 7F 00 00 02 30 00 00 01 02 4B F7";
    static constexpr const char *kBlockB = "F0 43 00 7F 00 00 01 31 02 00 05 47 F7";
    MidiBufferVector blocks;
};

TEST_F(StoreFixture, StoringToUserPerformance3SendsHeaderBlocksFooterThenOneInterval)
{
    std::vector<bool> done;
    EXPECT_TRUE(device->StoreLocation(3, MidiWord(63, 64), &blocks,
                                      [&](bool sent) { done.push_back(sent); }));
    Pump();
    // Header and footer are empty bulk blocks at 0E and 0F followed by the location 4003. The
    // stored blocks go between them unchanged, and the interval comes once after the footer, not
    // between the parts.
    EXPECT_EQ(wire.Lines(), (Lines{"send F0 43 00 7F 00 00 00 0E 40 03 2F F7",
                                   std::string("send ") + kBlockA, std::string("send ") + kBlockB,
                                   "send F0 43 00 7F 00 00 00 0F 40 03 2E F7", "wait 10"}));
    EXPECT_EQ(done, (std::vector<bool>{true}));
}

struct StoreRefusedCase
{
    const char *name;
    int program;
    MidiWord bank;
    // False passes an empty vector, which is refused like a null pointer.
    bool withBlocks;
};

class StoreRefusedTest : public StoreFixture, public testing::WithParamInterface<StoreRefusedCase>
{};

TEST_P(StoreRefusedTest, SendsNothingAndSaysSo)
{
    const StoreRefusedCase &c = GetParam();
    MidiBufferVector none;
    std::vector<bool> done;
    EXPECT_FALSE(device->StoreLocation(c.program, c.bank, c.withBlocks ? &blocks : &none,
                                       [&](bool sent) { done.push_back(sent); }));
    // No callback is passed here, so the single false in the list belongs to the first call.
    EXPECT_FALSE(device->StoreLocation(c.program, c.bank, nullptr));
    Pump();
    EXPECT_TRUE(wire.Lines().empty());
    EXPECT_EQ(done, (std::vector<bool>{false}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreRefusedTest,
    testing::Values(StoreRefusedCase{"NoBlocks", 3, MidiWord(63, 64), false},
                    StoreRefusedCase{"BankOutsideTheMap", 3, MidiWord(63, 7), true},
                    StoreRefusedCase{"ProgramOutsideTheBank", 200, MidiWord(63, 64), true}),
    CaseName());

// ---- Bulk blocks, selections and mode ------------------------------------------------------

TEST_F(DeviceFixture, BulkBlocksCarryCountAddressDataAndChecksum)
{
    MakeDevice();
    EXPECT_EQ(device->BuildBulkBlock(0x300000, "01 02"),
              "F0 43 00 7F 00 00 02 30 00 00 01 02 4B F7");
    // A block without data is valid and has a count of zero. Its checksum covers the address
    // alone: 0E + 4F is 5D, and 80 - 5D gives 23.
    EXPECT_EQ(device->BuildBulkBlock(0x0E4F00, ""), "F0 43 00 7F 00 00 00 0E 4F 00 23 F7");
}

TEST_F(DeviceFixture, SendBulkBlockWithoutAnAddressSendsNothing)
{
    OpenQuietly();
    // Without an address the method returns false and queues nothing, so the wire holds only the
    // second block and its pause of 5 ms.
    EXPECT_FALSE(device->SendBulkBlock(kNoAddress, "01"));
    EXPECT_TRUE(device->SendBulkBlock(0x0F4F00, "", 5));
    Pump();
    EXPECT_EQ(wire.Lines(), (Lines{"send F0 43 00 7F 00 00 00 0F 4F 00 22 F7", "wait 5"}));
}

TEST_F(DeviceFixture, ABulkBlockLongerThan256BytesGoesOutWhole)
{
    OpenQuietly();
    std::string data;
    // 300 data bytes are more than a 256-byte buffer could hold, so a cut or split message would
    // show up here.
    for (int i = 0; i < 300; ++i) {
        data += "05 ";
    }
    ASSERT_TRUE(device->SendBulkBlock(0x310000, data));
    Pump();
    const std::string expected = device->BuildBulkBlock(0x310000, data);
    ASSERT_EQ(wire.Lines().size(), 1u);
    EXPECT_EQ(wire.Lines()[0], "send " + expected);
    // The twelve extra bytes are five of header, two of count, three of address, the checksum and
    // F7. Every byte takes two digits and a space, except the last, which has no space: 312 * 3 -
    // 1 = 935.
    EXPECT_EQ(expected.size(), (300u + 12u) * 3 - 1) << "count, address, data, checksum, F7";
}

struct SelectCase
{
    const char *name;
    int program;
    MidiWord bank;
    Lines wire;
};

class SelectProgramTest : public DeviceFixture, public testing::WithParamInterface<SelectCase>
{};

TEST_P(SelectProgramTest, SendsTheSelection)
{
    const SelectCase &c = GetParam();
    OpenQuietly();
    device->SelectProgram(c.program, c.bank, 0);
    Pump();
    EXPECT_EQ(wire.Lines(), c.wire);
}

// A normal selection is bank select in two parts, controllers 0 and 32 (20 hex), then the program
// change. Each half is left out when its value is invalid: program 128 does not fit into seven
// bits, and a bank of -1/-1 has no bytes to send.
INSTANTIATE_TEST_SUITE_P(
    Banks, SelectProgramTest,
    testing::Values(
        // A Master is chosen by a parameter change, then the instrument is given 300 ms.
        SelectCase{
            "Masters", 4, MidiWord(127, 127), {"send F0 43 10 7F 00 0A 00 00 04 F7", "wait 300"}},
        SelectCase{"UserPerformance",
                   5,
                   MidiWord(63, 64),
                   {"send B0 00 3F", "send B0 20 40", "send C0 05"}},
        SelectCase{"ProgramOutOfRangeSendsOnlyTheBank",
                   128,
                   MidiWord(63, 64),
                   {"send B0 00 3F", "send B0 20 40"}},
        SelectCase{"InvalidBankOnlyProgramChange", 5, MidiWord(-1, -1), {"send C0 05"}}),
    CaseName());

TEST_F(DeviceFixture, SetModeIsFollowedBy250Milliseconds)
{
    OpenQuietly();
    std::vector<bool> done;
    device->SetMode(1, [&](bool sent) { done.push_back(sent); });
    device->SetMode(0);
    Pump();
    // Each mode change queues its own pause, so the second change cannot follow the first too
    // closely. The callback was given only to the first call and runs once.
    EXPECT_EQ(wire.Lines(), (Lines{"send F0 43 10 7F 00 0A 00 01 01 F7", "wait 250",
                                   "send F0 43 10 7F 00 0A 00 01 00 F7", "wait 250"}));
    EXPECT_EQ(done, (std::vector<bool>{true}));
}

// ---- Construction and lists ----------------------------------------------------------------

TEST_F(DeviceFixture, ConstructionLoadsListsAndCreatesTheDeviceFolder)
{
    ScratchFolder base("caldera-motif-");
    // The folder lies three levels below the scratch folder and the test creates none of them, so
    // the device has to make the whole chain.
    const std::string folder =
        (std::filesystem::path(base.Path()) / "Orbweave" / "CMidiDevice" / "Motif ES").string();
    MakeDevice(true, folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(device->GetDataFolder(), folder);
    EXPECT_EQ(device->GetModelName(), "Motif ES");
    EXPECT_EQ(device->GetManufacturerId(), 0x43);
    EXPECT_EQ(device->GetModelId(), "7F 00");
    // The interval before Open, which has not yet read the stored delay.
    EXPECT_EQ(device->GetInterval(), 2);
    EXPECT_EQ(device->GetVoiceBanks().Size(), 2u);
    EXPECT_EQ(device->GetPerformanceBanks().Size(), 1u);
    EXPECT_EQ(device->GetMasterBanks().Size(), 1u);
    ASSERT_EQ(device->GetCategories().Size(), 3u);
    EXPECT_EQ(device->GetCategories()[1].label, "Piano");
    EXPECT_EQ(device->GetVoiceBanks().GetAt(1).GetName(0), "Ap:Mine");
    EXPECT_NE(device->GetTemplates().Find("page", "name", "fx"), nullptr);

    // A second device finds the folder already there.
    device.reset();
    // Building a device must also work when its folder exists, as on each later start of the
    // program.
    MakeDevice(true, folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

struct BankNameCase
{
    const char *name;
    // Both bank numbers in one value, the first in the high byte: 3F08 stands for 63/8.
    int bankKey;
    // Whether the name may come from the memory map.
    bool useMap;
    std::string text;
};

class MotifBankNameTest : public DeviceFixture, public testing::WithParamInterface<BankNameCase>
{};

TEST_P(MotifBankNameTest, NamesTheBank)
{
    const BankNameCase &c = GetParam();
    MakeDevice();
    EXPECT_EQ(device->GetBankName(c.bankKey, c.useMap), c.text);
}

// Without the map a bank is named by its two numbers with three digits each, and an unknown bank
// falls back to that even with the map. The Masters bank is the exception: without the map its
// name is empty.
INSTANTIATE_TEST_SUITE_P(
    Keys, MotifBankNameTest,
    testing::Values(BankNameCase{"MastersWithoutMapHaveNoName", 0x7F7F, false, ""},
                    BankNameCase{"MastersFromTheMap", 0x7F7F, true, "MASTER"},
                    BankNameCase{"UserFromTheMap", 0x3F08, true, "USER1"},
                    BankNameCase{"UserWithoutMap", 0x3F08, false, "063/008"},
                    BankNameCase{"UnknownBankFallsBackToItsNumber", 0x3F07, true, "063/007"}),
    CaseName());

TEST_F(DeviceFixture, ADecodedBulkBlockReachesTheWindowWithItsData)
{
    OpenQuietly();
    CFakeMidiPanel panel("panel", received, device.get());
    device->AddPanel(&panel);
    Receive("F0 43 00 7F 00 00 05 30 00 00 11 12 13 14 15 00 F7");
    Receive("F0 43 11 7F 00 30 00 00 01 F7"); // device number 1: not decoded, dropped
    // The panel is local to this test while the device belongs to the fixture and outlives it, so
    // it has to be detached before it goes out of scope.
    device->RemovePanel(&panel);
    EXPECT_EQ(received.lines, (Lines{"panel receive 2 300000", "wnd receive 2 300000"}));
    EXPECT_EQ(panel.lastData, (Bytes{0x11, 0x12, 0x13, 0x14, 0x15}));
}

} // namespace

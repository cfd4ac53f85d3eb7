// The virtual instrument's memories kept in a file between runs: a store written to flash is in
// the file at once, a new run starts from it, and a file that does not load is never replaced.

#include "EndToEndSupport.h"
#include "ScratchFolder.h"
#include "sim/CVirtualMotifES.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kUser6 = 0x4005; // USER performance 6
constexpr std::uint32_t kPart1 = 0x310000;
constexpr const char *kWriteToFlash = "F0 43 00 7F 00 00 00 11 00 00 6F F7";

class VirtualInstrumentStateTest : public EndToEndFixture
{
  protected:
    std::vector<std::uint8_t> Stored(CVirtualMotifESService &service)
    {
        std::optional<SimBytes> data;
        service.Host().Access(
            [&](CVirtualMotifES &model) { data = model.ReadBlock(kUser6, kPart1); });
        return data ? std::vector<std::uint8_t>(data->begin(), data->end())
                    : std::vector<std::uint8_t>{};
    }

    /// Changes user performance 6 in the model as a store would.
    std::vector<std::uint8_t> StoreSomething(CVirtualMotifESService &service)
    {
        std::vector<std::uint8_t> part = Stored(service);
        for (std::uint8_t &byte : part) {
            byte = static_cast<std::uint8_t>((byte + 7) & 0x7F);
        }
        service.Host().Access(
            [&](CVirtualMotifES &model) { EXPECT_TRUE(model.WriteBlock(kUser6, kPart1, part)); });
        return part;
    }

    ScratchFolder folder{"caldera-sim-state-"};
};

TEST_F(VirtualInstrumentStateTest, AWriteToFlashIsInTheFileAndTheNextRunStartsFromIt)
{
    Connect();
    const std::string path = folder.PathOf("Virtual Motif ES.syx");
    ASSERT_TRUE(sim->KeepStateIn(path)); // no file yet: a first run
    const std::vector<std::uint8_t> stored = StoreSomething(*sim);

    ASSERT_GT(device->SendHex(kWriteToFlash), 0);
    Pump();
    CVirtualMotifESService nextRun;
    ASSERT_TRUE(nextRun.KeepStateIn(path));
    EXPECT_EQ(Stored(nextRun), stored);
}

TEST_F(VirtualInstrumentStateTest, TheStateIsWrittenWhenTheServiceGoes)
{
    const std::string path = folder.PathOf("state.syx");
    std::vector<std::uint8_t> stored;
    {
        CVirtualMotifESService run;
        ASSERT_TRUE(run.KeepStateIn(path));
        stored = StoreSomething(run);
    }
    CVirtualMotifESService nextRun;
    ASSERT_TRUE(nextRun.KeepStateIn(path));
    EXPECT_EQ(Stored(nextRun), stored);
}

TEST_F(VirtualInstrumentStateTest, AFileThatDoesNotLoadIsLeftAlone)
{
    const std::string path = folder.PathOf("state.syx");
    const std::string damaged = "F0 43 not a state";
    ScratchFolder::Write(path, damaged);
    std::vector<std::uint8_t> initial;
    {
        CVirtualMotifESService run;
        initial = Stored(run);
        EXPECT_FALSE(run.KeepStateIn(path));
        EXPECT_EQ(Stored(run), initial);
        StoreSomething(run);
    }
    EXPECT_EQ(ScratchFolder::Read(path), damaged);
}

} // namespace

/*
 * Drives a MotifDumpReader through whole readings without an instrument, a window or a clock. The
 * fakes for the device and the progress window write the reader's calls into one shared CallLog,
 * so a test checks their order across both, while timers elapse when a test fires them. A test
 * fills a bank list, calls Start, feeds request answers as raw bulk blocks and takes the expected
 * calls from the log step by step. It then runs out the closing pauses and looks at the bank names
 * and the files in a scratch folder. Calls left in the log when a test ends make it fail.
 */
#include "CaseName.h"
#include "ScratchFolder.h"
#include "device/BankNameMap.h"
#include "device/BankVector.h"
#include "device/CMotifES_Buffer.h"
#include "device/IDumpReaderHost.h"
#include "device/IMotifDumpInfo.h"
#include "device/IProgressWindow.h"
#include "device/MotifDumpReader.h"
#include "midi/HexText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Log = std::vector<std::string>;

// A bank key holds two bytes: 0x3F08 is 63 and 8, the pair the tests also write as Bank(63, 8).
// The key in hex names the bank's file as well, here 3F08.ini.
constexpr int kUser1 = 0x3F08;
constexpr int kUser2 = 0x3F09;
constexpr int kPre1 = 0x3F00;
constexpr int kUserPerformances = 0x3F40;
// A block address goes out as three bytes, high first, so this one appears as 40 70 00 in the hex
// rows below.
constexpr int kUserVoiceNameBlock = 0x407000;

/// Every call the reader makes on the device and the progress window, in order. A test takes
/// what it expects; whatever is left at the end was a surprise.
struct CallLog
{
    void Add(std::string call) { calls.push_back(std::move(call)); }
    // Hands over the calls so far and leaves the log empty, so the next check sees just what came
    // after this one. The swap guarantees the emptiness, which a moved-from vector would not
    // promise.
    Log Take()
    {
        Log taken;
        taken.swap(calls);
        return taken;
    }
    Log calls;
};

// Writes an address the way the log shows it: 0x0E0801 becomes "0E 08 01".
std::string Hex3(int address)
{
    char text[16];
    // Shifts bind tighter than the mask, so each argument is one byte of the address: for 0x0E0801
    // these are 0E, 08 and 01.
    std::snprintf(text, sizeof text, "%02X %02X %02X", address >> 16 & 0xFF, address >> 8 & 0xFF,
                  address & 0xFF);
    return text;
}

/// The device side: the memory map and categories of the instrument, and a log of requests and
/// notifications.
class FakeDevice final : public IDumpReaderHost, public IMotifDumpInfo
{
  public:
    FakeDevice(CallLog &log, std::string dataFolder)
        : m_log(log), m_dataFolder(std::move(dataFolder))
    {
        // The position in this list is the category number: 0 is "--", 10 is "Pd" and 16, the
        // last, is "Co". The name cases with 17 and 20 depend on the list ending there.
        for (const char *label : {"--", "Ap", "Kb", "Or", "Gt", "Ba", "St", "Br", "Rp", "Ld", "Pd",
                                  "Sc", "Cp", "Dr", "Se", "Me", "Co"}) {
            m_categories.Add(MidiValue(-1, -1, label));
        }
        // These names become the section headings of the bank files, such as [USER1] in 3F08.ini.
        m_bankNames.Set(kPre1, "PRE1");
        m_bankNames.Set(kUser1, "USER1");
        m_bankNames.Set(kUser2, "USER2");
        m_bankNames.Set(0x3F28, "DR:USER");
        m_bankNames.Set(0x3F18, "PLG1");
        m_bankNames.Set(0x3F1A, "PLG3");
        m_bankNames.Set(kUserPerformances, "USER");
        m_bankNames.Set(kMastersBankKey, "MASTER");
    }

    // Logs the request instead of sending it; the test plays the answer itself. The location is
    // combined with 0x0E0000, the address at which the answering dump's header arrives: program 1
    // of USER1 is location 0x0801 and is logged as "request 0E 08 01".
    bool RequestLocation(int program, const MidiWord &bank) override
    {
        const int location = FindMemoryLocation(program, bank);
        m_log.Add(location < 0 ? "request nothing" : "request " + Hex3(0x0E0000 | location));
        return location >= 0;
    }
    // The reader registers itself while it is constructed and leaves again in its destructor. The
    // list holds plain pointers and owns nothing.
    void AddDumpReader(DumpReader *reader) override
    {
        m_log.Add("add reader");
        readers.push_back(reader);
    }
    void RemoveDumpReader(DumpReader *reader) override
    {
        m_log.Add("remove reader");
        std::erase(readers, reader);
    }
    void SetReceiveDispatch(bool on) override
    {
        m_log.Add(on ? "dispatch on" : "dispatch off");
        receiveDispatch = on;
    }
    void LoadBanks() override { m_log.Add("load banks"); }
    const std::string &GetDataFolder() const override { return m_dataFolder; }
    const IBankNames &GetBankNames() const override { return m_bankNames; }
    void OnDumpFinished() override { m_log.Add("finished"); }

    // Adds the program to the base of its bank: program 40 of USER1 gives 0x0800 + 40 = 0x0828. An
    // invalid bank, a bank without a base or a program outside 0 to 127 gives -1, which
    // RequestLocation reports as false.
    int FindMemoryLocation(int program, const MidiWord &bank) const override
    {
        static const std::map<int, int> kBases = {
            {kPre1, 0x0000},  {kUser1, 0x0800}, {kUser2, 0x0900}, {0x3F18, 0x1800},
            {0x3F1A, 0x1A00}, {0x3F28, 0x2800}, {0x3F40, 0x4000}, {kMastersBankKey, 0x7000},
        };
        // The iterator may be the end here; it is dereferenced only after the check below has
        // ruled that out.
        const auto base = kBases.find(bank.GetBankKey());
        if (!bank.IsValid() || program < 0 || program > 127 || base == kBases.end()) {
            return -1;
        }
        return base->second + program;
    }
    const MidiValueVector &GetCategories() const override { return m_categories; }

    std::vector<DumpReader *> readers;
    bool receiveDispatch = true;

  private:
    CallLog &m_log;
    std::string m_dataFolder;
    BankNameMap m_bankNames;
    MidiValueVector m_categories;
};

/// Window timers fired by hand. Firing a timer that is not running fails the test.
class FakeTimers final : public ITimerService
{
  public:
    // Starting a timer that already runs replaces its delay. A single target is remembered, which
    // is enough as long as one reader uses these timers.
    void StartTimer(ITimerTarget &target, int timerId, int delayMs) override
    {
        m_target = &target;
        m_running[timerId] = delayMs;
    }
    // Stopping a timer that is not running is allowed, even before any timer was started, when
    // there is no target to compare yet.
    void StopTimer(ITimerTarget &target, int timerId) override
    {
        EXPECT_TRUE(m_target == nullptr || m_target == &target) << "another target's timer";
        m_running.erase(timerId);
    }

    bool Running(int timerId) const { return m_running.count(timerId) != 0; }
    // Gives -1 for a timer that is not running, so comparing with the expected delay also proves
    // that it runs.
    int DelayMs(int timerId) const
    {
        const auto it = m_running.find(timerId);
        return it == m_running.end() ? -1 : it->second;
    }
    bool AnyRunning() const { return !m_running.empty(); }

    /// Runs out the timer, which must be running with delayMs.
    void Fire(int timerId, int delayMs)
    {
        ASSERT_EQ(DelayMs(timerId), delayMs) << "timer " << timerId;
        // The timer must be gone before the target is called, because the handler may start the
        // same id again. The pause timer does so at the end of a reading: erasing afterwards would
        // remove the new 500 ms pause.
        m_running.erase(timerId);
        m_target->OnTimer(timerId);
    }

  private:
    ITimerTarget *m_target = nullptr; // not owned
    std::map<int, int> m_running;     // timer id -> delay in ms
};

// Stands in for the window and keeps its state in public members, so a test can read the range and
// position, close the window by clearing visible, or press cancel through cancelTarget.
class FakeProgress final : public IProgressWindow
{
  public:
    explicit FakeProgress(CallLog &log) : m_log(log) {}

    void SetRange(int steps) override
    {
        m_log.Add("range " + std::to_string(steps));
        range = steps;
        position = 0;
    }
    // Steps are counted but not logged; tests look at position, and the expected logs stay free of
    // them.
    void Step() override { ++position; }
    void Show(const std::string &title, const std::string &text, ICancel &cancel) override
    {
        m_log.Add("show " + title + ": " + text);
        visible = true;
        cancelTarget = &cancel;
    }
    void SetText(const std::string &text) override { m_log.Add("text " + text); }
    void EnableCancel(bool enable) override { m_log.Add(enable ? "cancel on" : "cancel off"); }
    bool IsVisible() const override { return visible; }
    void Hide() override
    {
        m_log.Add("hide");
        visible = false;
    }

    int range = 0;
    int position = 0;
    bool visible = false;
    ICancel *cancelTarget = nullptr; // not owned

  private:
    CallLog &m_log;
};

/// F0 43 00 7F 00 bh bl ah am al data… cs F7 with the byte count and checksum filled in.
Bytes BulkBlock(int address, const Bytes &data)
{
    // The count is sent as two 7-bit halves: 16 data bytes give 00 10, and 200 would give 01 48.
    const int count = static_cast<int>(data.size());
    Bytes bytes;
    // Ten bytes before the data, then the checksum and F7, make the 12 extra bytes.
    bytes.reserve(data.size() + 12);
    for (const int byte : {0xF0, 0x43, 0x00, 0x7F, 0x00, count >> 7 & 0x7F, count & 0x7F,
                           address >> 16 & 0x7F, address >> 8 & 0x7F, address & 0x7F}) {
        bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    for (const std::uint8_t byte : data) {
        bytes.push_back(byte);
    }
    int sum = 0;
    // The sum starts at index 5, past F0 43 00 7F 00, and so covers the count, the address and the
    // data.
    for (std::size_t i = 5; i < bytes.size(); ++i) {
        sum += bytes[i];
    }
    // Brings the sum up to a multiple of 128. For the footer 00 00 0F 08 00 the sum is 23, so the
    // checksum is 105, or 69 hex. The outer remainder turns 128 into 0 when the sum is already a
    // multiple, keeping the byte within 7 bits.
    bytes.push_back(static_cast<std::uint8_t>((128 - sum % 128) % 128));
    bytes.push_back(0xF7);
    return bytes;
}

/// The data of a name block: ten name characters, two further bytes, the category, three more.
Bytes NameData(const std::string &name, int category)
{
    Bytes data(name.begin(), name.end());
    // Pads a short name with spaces and cuts a long one, which keeps the category at index 12 of
    // the data.
    data.resize(10, ' ');
    data.insert(data.end(), {0x00, 0x00, static_cast<std::uint8_t>(category), 0x01, 0x02, 0x03});
    return data;
}

// Builds the exact text of a bank file, with CRLF line ends, a blank line before the section and
// two after the last entry. Comparing whole files with it also catches a change in the order of
// the entries.
std::string BankFileText(const std::string &section, const std::vector<std::string> &lines)
{
    std::string text = "\r\n[" + section + "]\r\n";
    for (const std::string &line : lines) {
        text += line + "\r\n";
    }
    return text + "\r\n\r\n";
}

class DumpReaderTest : public testing::Test
{
  protected:
    DumpReaderTest()
    {
        // One fake plays both device roles, hence m_device twice. Constructing the reader must
        // register it and do nothing else.
        m_reader = std::make_unique<MotifDumpReader>(m_device, m_device, m_timers, m_progress);
        EXPECT_EQ(m_log.Take(), Log{"add reader"});
        EXPECT_EQ(m_device.readers, std::vector<DumpReader *>{m_reader.get()});
    }

    // Runs before the fixture's members are destroyed, so the "remove reader" of a reader that is
    // still alive comes too late to be counted here.
    void TearDown() override { EXPECT_EQ(m_log.calls, Log{}) << "calls the test did not expect"; }

    // The bank belongs to m_banks; the reference lets a test look at the names after the reading.
    BankInfo &AddBank(int bankKey, int programCount)
    {
        return m_banks.Add(std::make_unique<BankInfo>(bankKey, programCount));
    }

    // Hands the message straight to the reader, whatever the state of receiveDispatch, so the
    // reader itself has to ignore what arrives when it is idle.
    void Feed(const Bytes &bytes) { m_reader->OnMessage(CMotifES_Buffer(bytes)); }
    void FeedHex(const std::string &hex) { Feed(ParseHexText(hex)); }

    /// The instrument's answer to the request of memory location: header, the name block (when
    /// nameBlock is not -1), a parameter block, footer.
    void AnswerDump(int location, int nameBlock, const std::string &name, int category)
    {
        Feed(BulkBlock(0x0E0000 | location, {}));
        if (nameBlock >= 0) {
            Feed(BulkBlock(nameBlock, NameData(name, category)));
        }
        // Dumps carry more than a name. This block of 20 bytes at another address must leave no
        // trace in the log or in the names.
        Feed(BulkBlock(0x310000, Bytes(20, 0x40)));
        Feed(BulkBlock(0x0F0000 | location, {}));
    }

    /// Checks the calls of a reading that has begun and waits for the request of location.
    void ExpectStarted(int items, int firstLocation)
    {
        // The panels are switched off before the first request goes out. A restart is checked with
        // the same list, so it must show the window and switch dispatch off again without
        // switching it on in between.
        EXPECT_EQ(m_log.Take(), (Log{"range " + std::to_string(items), "show Receiving: Reading...",
                                     "dispatch off", "request " + Hex3(0x0E0000 | firstLocation)}));
        EXPECT_TRUE(m_reader->IsRunning());
        EXPECT_FALSE(m_device.receiveDispatch);
        EXPECT_EQ(m_timers.DelayMs(DumpReader::kReadTimerId), 2200);
        EXPECT_EQ(m_progress.cancelTarget, m_reader.get());
    }

    /// Runs the pauses at the end of a reading: the final message for showMs (0: none), the
    /// hidden window for 500 ms; then the panels listen again and the window hears of the end.
    void ExpectEnd(int showMs)
    {
        EXPECT_FALSE(m_reader->IsRunning());
        EXPECT_FALSE(m_reader->CurrentPatch().IsValid());
        EXPECT_FALSE(m_timers.Running(DumpReader::kReadTimerId));
        // With a final message the pause timer runs twice: first for showMs with the window still
        // visible, then for 500 ms with it hidden. With showMs 0 the window was already hidden
        // when the reading ended, and only the second pause remains.
        if (showMs > 0) {
            EXPECT_TRUE(m_progress.visible);
            m_timers.Fire(DumpReader::kPauseTimerId, showMs);
            EXPECT_EQ(m_log.Take(), Log{"hide"});
        }
        EXPECT_EQ(m_log.Take(), Log{}) << "the panels must not listen before the pause";
        m_timers.Fire(DumpReader::kPauseTimerId, 500);
        EXPECT_EQ(m_log.Take(), (Log{"dispatch on", "load banks", "finished"}));
        EXPECT_TRUE(m_device.receiveDispatch);
        EXPECT_FALSE(m_timers.AnyRunning());
    }

    // The order of these members matters. The log comes first because the device and the window
    // hold references to it, and the reader comes last so that it is destroyed first, while the
    // device it leaves and the timers still exist.
    CallLog m_log;
    ScratchFolder m_folder{"caldera-dumpreader-"};
    FakeDevice m_device{m_log, m_folder.Path()};
    FakeTimers m_timers;
    FakeProgress m_progress{m_log};
    BankVector m_banks;
    std::unique_ptr<MotifDumpReader> m_reader;
};

TEST_F(DumpReaderTest, ReadsABankInOrderStoresTheNamesAndWritesTheBankFile)
{
    BankInfo &user1 = AddBank(kUser1, 3);
    m_reader->Start(&m_banks);
    ExpectStarted(3, 0x0800);
    EXPECT_EQ(m_progress.range, 3);

    // The header stops the read timer. Just the wait for the start of a dump is timed, not the
    // dump itself.
    Feed(BulkBlock(0x0E0800, {}));
    EXPECT_FALSE(m_timers.Running(DumpReader::kReadTimerId)) << "a dump has started";
    Feed(BulkBlock(kUserVoiceNameBlock, NameData("Warm Pad", 10)));
    EXPECT_EQ(m_log.Take(), Log{"text 001 (A01) = Pd:Warm Pad  "});
    // The footer of location 08 00 exactly as the instrument sends it.
    FeedHex("F0 43 00 7F 00 00 00 0F 08 00 69 F7");
    // The footer, not the name block, completes an item: it steps the progress bar, raises the
    // count and sends the next request, for which the read timer starts anew.
    EXPECT_EQ(m_log.Take(), Log{"request 0E 08 01"});
    EXPECT_EQ(m_timers.DelayMs(DumpReader::kReadTimerId), 2200);
    EXPECT_EQ(m_progress.position, 1);
    EXPECT_EQ(m_reader->Count(), 1);

    AnswerDump(0x0801, kUserVoiceNameBlock, "Full Grand", 1);
    EXPECT_EQ(m_log.Take(), (Log{"text 002 (A02) = Ap:Full Grand", "request 0E 08 02"}));
    EXPECT_FALSE(std::filesystem::exists(m_folder.PathOf("3F08.ini"))) << "bank not complete";

    AnswerDump(0x0802, kUserVoiceNameBlock, "Organ", 3);
    EXPECT_EQ(m_log.Take(), (Log{"text 003 (A03) = Or:Organ     ", "text Saving to file...",
                                 "text Done!", "cancel off"}));
    EXPECT_EQ(m_progress.position, 3);
    ExpectEnd(500);

    EXPECT_EQ(user1.GetName(0), "Pd:Warm Pad  ");
    EXPECT_EQ(user1.GetName(2), "Or:Organ     ");
    // The whole file is compared, so the trailing spaces that pad names to ten characters must
    // survive the save.
    EXPECT_EQ(ScratchFolder::Read(m_folder.PathOf("3F08.ini")),
              BankFileText("USER1", {"0=Pd:Warm Pad  ", "1=Ap:Full Grand", "2=Or:Organ     ",
                                     "Hex=0", "Size=2", "Total=3"}));
}

TEST_F(DumpReaderTest, WalksEveryProgramOfEveryBankAndSavesEachBankWhenComplete)
{
    BankInfo &user1 = AddBank(kUser1, 128);
    BankInfo &user2 = AddBank(kUser2, 2);
    m_reader->Start(&m_banks);
    ExpectStarted(130, 0x0800);

    for (int program = 0; program < 128; ++program) {
        const std::string name = "Voice " + std::to_string(program);
        AnswerDump(0x0800 + program, kUserVoiceNameBlock, name, 2);
        const Log calls = m_log.Take();
        // Guards the call of back() below, which needs a log that is not empty.
        ASSERT_GE(calls.size(), 2U) << program;
        EXPECT_EQ(calls.back(), program < 127 ? "request " + Hex3(0x0E0801 + program)
                                              : std::string("request 0E 09 00"));
        // Two calls are the name text and the next request. Program 127 adds "Saving to file..."
        // between them, so a full bank is not saved part way through.
        EXPECT_EQ(calls.size(), program < 127 ? 2U : 3U) << "saved once, after the last program";
    }
    const std::string file = ScratchFolder::Read(m_folder.PathOf("3F08.ini"));
    // The entries are ordered as text, not as numbers: 1, 10, 100, 101 and so on, with 99 as the
    // last program. rfind with position 0 can match at the start alone, which makes this a prefix
    // check.
    EXPECT_EQ(file.rfind("\r\n[USER1]\r\n0=Kb:Voice 0   \r\n1=Kb:Voice 1   \r\n10=Kb:Voice 10  "
                         "\r\n100=Kb:Voice 100 \r\n101=",
                         0),
              0U)
        << file.substr(0, 120);
    EXPECT_TRUE(file.ends_with("\r\n98=Kb:Voice 98  \r\n99=Kb:Voice 99  \r\nHex=0\r\nSize=2\r\n"
                               "Total=128\r\n\r\n\r\n"));
    EXPECT_EQ(user1.GetName(127), "Kb:Voice 127 ");

    // The second bank starts over at program 0, both in the location, 09 00, and in the displayed
    // number, 001 (A01).
    AnswerDump(0x0900, kUserVoiceNameBlock, "A", 0);
    AnswerDump(0x0901, kUserVoiceNameBlock, "B", 0);
    EXPECT_EQ(m_log.Take(), (Log{"text 001 (A01) = --:A         ", "request 0E 09 01",
                                 "text 002 (A02) = --:B         ", "text Saving to file...",
                                 "text Done!", "cancel off"}));
    ExpectEnd(500);
    EXPECT_EQ(user2.GetName(1), "--:B         ");
    EXPECT_TRUE(std::filesystem::exists(m_folder.PathOf("3F09.ini")));
}

struct NameCase
{
    // Lets a failing case print its name; without it the test library would have no readable form
    // for the struct.
    friend void PrintTo(const NameCase &row, std::ostream *out) { *out << row.name; }

    std::string name;
    int bankKey;
    int location;        // memory location of program 0
    int nameBlock;       // where the instrument puts the name
    Bytes nameData;      // data of the name block
    std::string stored;  // the name text the bank keeps
    std::string section; // the bank file's section
};

// Must stay above kNameCases, which copies it: objects in one source file are initialised from top
// to bottom.
const Bytes kWarmPad = NameData("Warm Pad", 10);

// A stored name is the category label, a colon and ten characters. A category without a label,
// because its number is past the list or its byte is missing, leaves the label empty but keeps the
// colon, as in ":Warm Pad  ". Master names have neither label nor colon.
const NameCase kNameCases[] = {
    {"User1Voice", kUser1, 0x0800, 0x407000, kWarmPad, "Pd:Warm Pad  ", "USER1"},
    {"User2Voice", kUser2, 0x0900, 0x407000, NameData("Strings", 6), "St:Strings   ", "USER2"},
    {"UserDrum", 0x3F28, 0x2800, 0x467000, NameData("Kit", 13), "Dr:Kit       ", "DR:USER"},
    {"Plg1Voice", 0x3F18, 0x1800, 0x4C7000, NameData("Board", 16), "Co:Board     ", "PLG1"},
    {"Plg3Voice", 0x3F1A, 0x1A00, 0x4C7000, NameData("Board", 0), "--:Board     ", "PLG3"},
    {"UserPerformance", kUserPerformances, 0x4000, 0x300000, kWarmPad, "Pd:Warm Pad  ", "USER"},
    // Masters carry no category: the byte is not read.
    {"MasterHasNoCategory", kMastersBankKey, 0x7000, 0x330000, kWarmPad, "Warm Pad  ", "MASTER"},
    {"CategoryJustPastTheList", kUser1, 0x0800, 0x407000, NameData("Warm Pad", 17), ":Warm Pad  ",
     "USER1"},
    {"CategoryNotListed", kUser1, 0x0800, 0x407000, NameData("Warm Pad", 20), ":Warm Pad  ",
     "USER1"},
    {"CategoryByteMissing", kUser1, 0x0800, 0x407000,
     Bytes{'W', 'a', 'r', 'm', ' ', 'P', 'a', 'd', ' ', ' ', 0, 0}, ":Warm Pad  ", "USER1"},
    // Name bytes the block does not hold read as 0xFF.
    {"OneDataByte", kUser1, 0x0800, 0x407000, Bytes{'W'}, ":W\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
     "USER1"},
    {"MasterOneDataByte", kMastersBankKey, 0x7000, 0x330000, Bytes{'M'},
     "M\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "MASTER"},
};

class DumpReaderNameTest : public DumpReaderTest, public testing::WithParamInterface<NameCase>
{};

TEST_P(DumpReaderNameTest, TakesTheNameFromTheBanksNameBlock)
{
    const NameCase &row = GetParam();
    BankInfo &bank = AddBank(row.bankKey, 1);
    m_reader->Start(&m_banks);
    ExpectStarted(1, row.location);

    Feed(BulkBlock(0x0E0000 | row.location, {}));
    Feed(BulkBlock(row.nameBlock, row.nameData));
    // No parameter block is sent here: header, name block and footer are enough to complete an
    // item.
    Feed(BulkBlock(0x0F0000 | row.location, {}));
    EXPECT_EQ(m_log.Take(), (Log{"text 001 (A01) = " + row.stored, "text Saving to file...",
                                 "text Done!", "cancel off"}));
    ExpectEnd(500);
    EXPECT_EQ(bank.GetName(0), row.stored);
    char fileName[16];
    // Four hex digits with leading zeros, so kUser1 gives "3F08.ini".
    std::snprintf(fileName, sizeof fileName, "%04X.ini", row.bankKey);
    EXPECT_EQ(ScratchFolder::Read(m_folder.PathOf(fileName)),
              BankFileText(row.section, {"0=" + row.stored, "Hex=0", "Size=2", "Total=1"}));
}

INSTANTIATE_TEST_SUITE_P(Banks, DumpReaderNameTest, testing::ValuesIn(kNameCases), CaseName());

TEST_F(DumpReaderTest, ABankWithoutNameBlockIsWalkedButNothingIsStored)
{
    BankInfo &pre1 = AddBank(kPre1, 2);
    m_reader->Start(&m_banks);
    ExpectStarted(2, 0x0000);

    // A preset voice's dump holds a common block at the user voices' name address; it is no name.
    AnswerDump(0x0000, kUserVoiceNameBlock, "Full Grand", 1);
    EXPECT_EQ(m_log.Take(), Log{"request 0E 00 01"});
    AnswerDump(0x0001, kUserVoiceNameBlock, "Bright", 1);
    EXPECT_EQ(m_log.Take(), (Log{"text Done!", "cancel off"}));
    ExpectEnd(500);
    EXPECT_EQ(pre1.GetName(0), "---");
    // With no name stored there is nothing to save: neither the "Saving to file..." text nor a
    // file may appear.
    EXPECT_EQ(m_folder.Entries(), 0U);
}

enum class Outcome
{
    Ignored,      // the reader still waits for the footer of program 0
    NameStored,   // the name of program 0 is the row's text
    ReceiveError, // the reading ends with "Receive error"
};

struct BlockCase
{
    friend void PrintTo(const BlockCase &row, std::ostream *out) { *out << row.name; }

    std::string name;
    std::string hex;
    Outcome outcome;
    std::string stored;
};

// The hex is written out because BulkBlock could not produce these rows. In both byte count rows
// the count is wrong (16383 and 0 for 13 data bytes) and the checksum 00 does not match the sum
// either, yet the name is stored: it is taken from the bytes that are there. A name block without
// any data ends the whole reading.
const BlockCase kBlockCases[] = {
    {"TooShortToDecode", "F0 43 00 7F 00 00 F7", Outcome::Ignored, ""},
    {"TwoBytes", "F0 F7", Outcome::Ignored, ""},
    {"NameBlockOfAnotherDevice",
     "F0 43 01 7F 00 00 10 40 70 00 41 42 43 44 45 46 47 48 49 4A 00 00 0A 00 00 00 00 F7",
     Outcome::Ignored, ""},
    {"FooterOfAnotherDevice", "F0 43 01 7F 00 00 00 0F 08 00 69 F7", Outcome::Ignored, ""},
    {"FooterOfAnotherLocation", "F0 43 00 7F 00 00 00 0F 08 05 64 F7", Outcome::Ignored, ""},
    {"FooterOfTheEditBuffer", "F0 43 00 7F 00 00 00 0F 4F 00 22 F7", Outcome::Ignored, ""},
    {"ParameterChange", "F0 43 10 7F 00 0A 00 01 01 F7", Outcome::Ignored, ""},
    {"NameBlockWithoutData", "F0 43 00 7F 00 00 00 40 70 00 50 F7", Outcome::ReceiveError, ""},
    {"ByteCountTooLarge",
     "F0 43 00 7F 00 7F 7F 40 70 00 41 42 43 44 45 46 47 48 49 4A 00 00 0A 00 F7",
     Outcome::NameStored, "Pd:ABCDEFGHIJ"},
    {"ByteCountZero", "F0 43 00 7F 00 00 00 40 70 00 41 42 43 44 45 46 47 48 49 4A 00 00 0A 00 F7",
     Outcome::NameStored, "Pd:ABCDEFGHIJ"},
    // Without its F7 the piece is no Motif ES message at all.
    {"NameBlockCutShort", "F0 43 00 7F 00 00 10 40 70 00 41 42 00", Outcome::Ignored, ""},
};

class DumpReaderBlockTest : public DumpReaderTest, public testing::WithParamInterface<BlockCase>
{};

TEST_P(DumpReaderBlockTest, SurvivesMalformedBlocks)
{
    const BlockCase &row = GetParam();
    BankInfo &user1 = AddBank(kUser1, 2);
    m_reader->Start(&m_banks);
    ExpectStarted(2, 0x0800);
    Feed(BulkBlock(0x0E0800, {}));

    FeedHex(row.hex);
    switch (row.outcome) {
    case Outcome::Ignored:
        EXPECT_EQ(m_log.Take(), Log{});
        // The current item is unchanged, program 0 of bank 63, 8, so the row's message was not
        // mistaken for its footer.
        EXPECT_EQ(m_reader->CurrentPatch(), Patch(0, Bank(63, 8)));
        EXPECT_EQ(user1.GetName(0), "---");
        break;
    case Outcome::NameStored:
        EXPECT_EQ(m_log.Take(), Log{"text 001 (A01) = " + row.stored});
        EXPECT_EQ(user1.GetName(0), row.stored);
        break;
    case Outcome::ReceiveError:
        EXPECT_EQ(m_log.Take(), (Log{"text Receive error", "cancel off"}));
        // The error message stays for 1000 ms, twice as long as the other final messages.
        ExpectEnd(1000);
        EXPECT_EQ(user1.GetName(0), "---");
        EXPECT_EQ(m_folder.Entries(), 0U);
        // The reading is over, so the continuation below does not apply to this outcome.
        return;
    }

    // The reading goes on as if nothing had happened.
    Feed(BulkBlock(0x0F0800, {}));
    AnswerDump(0x0801, kUserVoiceNameBlock, "Next", 0);
    EXPECT_EQ(m_log.Take(), (Log{"request 0E 08 01", "text 002 (A02) = --:Next      ",
                                 "text Saving to file...", "text Done!", "cancel off"}));
    ExpectEnd(500);
}

INSTANTIATE_TEST_SUITE_P(Blocks, DumpReaderBlockTest, testing::ValuesIn(kBlockCases), CaseName());

TEST_F(DumpReaderTest, TimeOutEndsTheReadingAndKeepsWhatWasRead)
{
    AddBank(kUser1, 2);
    BankInfo &user2 = AddBank(kUser2, 2);
    m_reader->Start(&m_banks);
    ExpectStarted(4, 0x0800);
    AnswerDump(0x0800, kUserVoiceNameBlock, "One", 0);
    AnswerDump(0x0801, kUserVoiceNameBlock, "Two", 0);
    AnswerDump(0x0900, kUserVoiceNameBlock, "Three", 0);
    // These calls are covered by other tests and are dropped here, so that the check after the
    // time-out sees the ending alone.
    m_log.Take();
    // USER1 was complete after its second program and is saved before USER2 begins, so the later
    // time-out cannot cost its names.
    ASSERT_TRUE(std::filesystem::exists(m_folder.PathOf("3F08.ini")));

    // No answer to the request of 09 01.
    m_timers.Fire(DumpReader::kReadTimerId, 2200);
    EXPECT_EQ(m_log.Take(), (Log{"text Reading timed out!", "cancel off"}));
    ExpectEnd(500);
    EXPECT_EQ(user2.GetName(0), "--:Three     ");
    EXPECT_FALSE(std::filesystem::exists(m_folder.PathOf("3F09.ini"))) << "bank not complete";

    // The late answer finds the reader idle.
    AnswerDump(0x0901, kUserVoiceNameBlock, "Four", 0);
    // The late name is not stored, and the check at the end of the test confirms that the late
    // blocks caused no calls either.
    EXPECT_EQ(user2.GetName(1), "---");
}

TEST_F(DumpReaderTest, TimeOutWithTheWindowClosedEndsWithoutAMessage)
{
    AddBank(kUser1, 2);
    m_reader->Start(&m_banks);
    ExpectStarted(2, 0x0800);
    // Closes the window as a user would, without a Hide call from the reader. The reader then has
    // no one to show the time-out text to and skips both the text and its pause.
    m_progress.visible = false;

    m_timers.Fire(DumpReader::kReadTimerId, 2200);
    EXPECT_EQ(m_log.Take(), (Log{"cancel off", "hide"}));
    ExpectEnd(0);
}

TEST_F(DumpReaderTest, ADumpWithoutFooterWaitsUntilCancelled)
{
    BankInfo &user1 = AddBank(kUser1, 2);
    m_reader->Start(&m_banks);
    ExpectStarted(2, 0x0800);
    Feed(BulkBlock(0x0E0800, {}));
    Feed(BulkBlock(kUserVoiceNameBlock, kWarmPad));
    EXPECT_EQ(m_log.Take(), Log{"text 001 (A01) = Pd:Warm Pad  "});

    EXPECT_FALSE(m_timers.AnyRunning()) << "only the wait for a dump's first block is timed";
    EXPECT_TRUE(m_reader->IsRunning());

    // Cancels through the object the window was given in Show, the way its cancel button would. A
    // name already received stays in the bank, but the unfinished bank is not saved.
    m_progress.cancelTarget->Cancel();
    EXPECT_EQ(m_log.Take(), (Log{"cancel off", "hide"}));
    ExpectEnd(0);
    EXPECT_EQ(user1.GetName(0), "Pd:Warm Pad  ");
}

TEST_F(DumpReaderTest, CancelEndsAtOnceAndLaterMessagesAreIgnored)
{
    BankInfo &user1 = AddBank(kUser1, 2);
    m_reader->Start(&m_banks);
    ExpectStarted(2, 0x0800);

    m_reader->Cancel();
    EXPECT_EQ(m_log.Take(), (Log{"cancel off", "hide"}));
    // The rest of the dump arrives while the reader waits before giving the panels back.
    AnswerDump(0x0800, kUserVoiceNameBlock, "Late", 0);
    EXPECT_EQ(m_log.Take(), Log{});
    // The reader is in its closing pause here. A second cancel must not hide the window again or
    // restart the pause, which ExpectEnd would notice.
    m_reader->Cancel();
    EXPECT_EQ(m_log.Take(), Log{}) << "nothing left to cancel";
    ExpectEnd(0);
    EXPECT_EQ(user1.GetName(0), "---");

    m_reader->Cancel();
    // Calls the reader directly, because FakeTimers refuses to fire a timer that is not running.
    m_reader->OnTimer(DumpReader::kReadTimerId); // a stale time-out
    m_reader->OnTimer(99);                       // not the reader's timer
    EXPECT_EQ(m_log.Take(), Log{});
}

struct NothingCase
{
    friend void PrintTo(const NothingCase &row, std::ostream *out) { *out << row.name; }

    std::string name;
    bool withBanks;
};

class DumpReaderNothingTest : public DumpReaderTest, public testing::WithParamInterface<NothingCase>
{};

// A missing list and an empty one end alike: no range, no window, no request, yet the closing
// pause and its notifications still run, so the window hears of the end in every case.
TEST_P(DumpReaderNothingTest, NothingToReadOnlyEnds)
{
    m_reader->Start(GetParam().withBanks ? &m_banks : nullptr);
    EXPECT_EQ(m_log.Take(), (Log{"cancel off", "hide"}));
    ExpectEnd(0);
}

INSTANTIATE_TEST_SUITE_P(Lists, DumpReaderNothingTest,
                         testing::Values(NothingCase{"NoBankList", false},
                                         NothingCase{"EmptyBankList", true}),
                         CaseName());

TEST_F(DumpReaderTest, PatchListIsReadInOrderAndSavedEverySixteenItems)
{
    BankInfo &user1 = AddBank(kUser1, 128);
    std::vector<Patch> patches;
    for (int program = 0; program < 16; ++program) {
        patches.emplace_back(program, Bank(63, 8));
    }
    // An item whose bank is not in the list is still requested and its name shown, but there is no
    // bank to store it in and no file is written for it.
    patches.emplace_back(3, Bank(63, 9)); // USER2 is not in the bank list
    patches.emplace_back(40, Bank(63, 8));
    m_reader->Start(&m_banks, patches);
    ExpectStarted(18, 0x0800);

    for (int program = 0; program < 16; ++program) {
        AnswerDump(0x0800 + program, kUserVoiceNameBlock, "P" + std::to_string(program), 0);
    }
    Log calls = m_log.Take();
    // Sixteen items give 16 texts and 16 requests, and the save after the sixteenth adds one call.
    // Items 1 to 15 fill indexes 0 to 29, leaving text, save and request at 30, 31 and 32.
    ASSERT_EQ(calls.size(), 33U);
    EXPECT_EQ(calls[30], "text 016 (A16) = --:P15       ");
    EXPECT_EQ(calls[31], "text Saving to file...");
    EXPECT_EQ(calls[32], "request 0E 09 03");
    const std::string saved = ScratchFolder::Read(m_folder.PathOf("3F08.ini"));
    EXPECT_NE(saved.find("\r\n15=--:P15       \r\n"), std::string::npos);
    // A save part way through writes the whole bank, with "---" for programs not read yet.
    EXPECT_NE(saved.find("\r\n16=---\r\n"), std::string::npos);

    AnswerDump(0x0903, kUserVoiceNameBlock, "Elsewhere", 0);
    EXPECT_EQ(m_log.Take(), (Log{"text 004 (A04) = --:Elsewhere ", "request 0E 08 28"}));
    AnswerDump(0x0828, kUserVoiceNameBlock, "Last", 0);
    // The display counts from 1 and in groups of 16: program 40 is 041, and 40 = 2 * 16 + 8 makes
    // it the ninth of group C, C09.
    EXPECT_EQ(m_log.Take(), (Log{"text 041 (C09) = --:Last      ", "text Saving to file...",
                                 "text Done!", "cancel off"}));
    ExpectEnd(500);
    EXPECT_EQ(user1.GetName(40), "--:Last      ");
    EXPECT_FALSE(std::filesystem::exists(m_folder.PathOf("3F09.ini")));
    EXPECT_NE(ScratchFolder::Read(m_folder.PathOf("3F08.ini")).find("40=--:Last"),
              std::string::npos);
}

TEST_F(DumpReaderTest, StartWhileReadingBeginsAgain)
{
    AddBank(kUser1, 2);
    m_reader->Start(&m_banks);
    ExpectStarted(2, 0x0800);
    Feed(BulkBlock(0x0E0800, {}));

    // A second list of its own shows that the restart works on the new banks and forgets the old
    // ones. Its expected range is 1, not what was left of the first reading.
    BankVector performances;
    BankInfo &user = performances.Add(std::make_unique<BankInfo>(kUserPerformances, 1));
    m_reader->Start(&performances);
    ExpectStarted(1, 0x4000);

    // This footer belongs to 08 00 while the reader waits for 40 00, so it must not complete the
    // new item.
    Feed(BulkBlock(0x0F0800, {})); // the end of the abandoned dump
    EXPECT_EQ(m_log.Take(), Log{});
    AnswerDump(0x4000, 0x300000, "Perf", 4);
    EXPECT_EQ(m_log.Take(), (Log{"text 001 (A01) = Gt:Perf      ", "text Saving to file...",
                                 "text Done!", "cancel off"}));
    ExpectEnd(500);
    EXPECT_EQ(user.GetName(0), "Gt:Perf      ");
}

TEST_F(DumpReaderTest, StartWhileEndingKeepsThePanelsAwayUntilTheNewReadingEnds)
{
    AddBank(kUser1, 1);
    m_reader->Start(&m_banks);
    ExpectStarted(1, 0x0800);
    AnswerDump(0x0800, kUserVoiceNameBlock, "One", 0);
    m_log.Take();
    // Ends the pause for the final message. The 500 ms pause that would give the panels back is
    // now running.
    m_timers.Fire(DumpReader::kPauseTimerId, 500);
    EXPECT_EQ(m_log.Take(), Log{"hide"});

    m_reader->Start(&m_banks);
    ExpectStarted(1, 0x0800);
    // The restart must stop that pause. If it ran on, it would switch dispatch on and report the
    // end in the middle of the new reading.
    EXPECT_FALSE(m_timers.Running(DumpReader::kPauseTimerId));
    AnswerDump(0x0800, kUserVoiceNameBlock, "Again", 0);
    EXPECT_EQ(m_log.Take(), (Log{"text 001 (A01) = --:Again     ", "text Saving to file...",
                                 "text Done!", "cancel off"}));
    ExpectEnd(500);
}

TEST_F(DumpReaderTest, AFailedSaveKeepsTheOldFileAndTheReadingGoesOn)
{
    const std::string path = m_folder.PathOf("3F08.ini");
    // One entry and Total=1 make the old file clearly different from anything this reading could
    // write for 128 programs.
    const std::string old = BankFileText("USER1", {"0=Old", "Hex=0", "Size=2", "Total=1"});
    ScratchFolder::Write(path, old);
    BankInfo &user1 = AddBank(kUser1, 128);
    AddBank(kUser2, 1);
    m_reader->Start(&m_banks);
    ExpectStarted(129, 0x0800);
    {
        // The limit covers just this block, so it is out of the way before the old file is read
        // back and USER2 is saved.
        FileSizeLimit full(64); // far less than a bank's names
        ASSERT_TRUE(full.Active());
        for (int program = 0; program < 128; ++program) {
            AnswerDump(0x0800 + program, kUserVoiceNameBlock, "New", 0);
        }
    }
    // The failed save neither ends the reading nor shows an error: the next request is for the
    // first program of USER2.
    EXPECT_EQ(m_log.calls.back(), "request 0E 09 00");
    m_log.Take();
    EXPECT_EQ(ScratchFolder::Read(path), old);
    EXPECT_EQ(m_folder.Entries(), 1U) << "no temporary file left behind";
    // The names live on in memory although they did not reach the file.
    EXPECT_EQ(user1.GetName(127), "--:New       ");

    AnswerDump(0x0900, kUserVoiceNameBlock, "Two", 0);
    EXPECT_EQ(m_log.Take(), (Log{"text 001 (A01) = --:Two       ", "text Saving to file...",
                                 "text Done!", "cancel off"}));
    ExpectEnd(500);
}

TEST_F(DumpReaderTest, DestroyingAReadingReaderGivesThePanelsBackAndLeavesTheDevice)
{
    AddBank(kUser1, 2);
    m_reader->Start(&m_banks);
    ExpectStarted(2, 0x0800);

    m_reader.reset();
    // Dispatch comes back before the reader leaves the device, since otherwise the panels would
    // stay deaf for good. The banks are not loaded and no end is reported, unlike after a normal
    // ending.
    EXPECT_EQ(m_log.Take(), (Log{"dispatch on", "remove reader"}));
    EXPECT_FALSE(m_timers.AnyRunning()) << "a timer would fire into a destroyed reader";
    EXPECT_TRUE(m_device.readers.empty());
}

TEST_F(DumpReaderTest, DestroyingAnIdleReaderOnlyLeavesTheDevice)
{
    m_reader.reset();
    // A reader that never started did not switch dispatch off, so it must not switch it on either.
    EXPECT_EQ(m_log.Take(), Log{"remove reader"});
    EXPECT_TRUE(m_device.readers.empty());
}

} // namespace

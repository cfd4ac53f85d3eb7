// The program's value lists (INI resource 150) as the device reads them: the 78 lists, their
// entry counts, the entries the program's logic relies on, and entry numbers that a combo can
// match back when the instrument reports a value.

#include "CaseName.h"
#include "base/MidiWord.h"
#include "binding/ValueFormat.h"
#include "templates/IniFile.h"
#include "templates/ValueList.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The adjacent literals join at compile time, so CALDERA_SOURCE_DIR must be a macro that expands
// to a string literal; a variable would not compile here.
const char *const kValueListPath = CALDERA_SOURCE_DIR "/resources/lists/values.ini";

// The names must match the sections of values.ini exactly, so a list added, removed or renamed
// there has to be changed here as well. Being a set, it has no order to keep, and a name typed
// twice would collapse into one.
const std::set<std::string> kListNames = {"MODES",
                                          "CATEGORIES",
                                          "BankNo",
                                          "ProgramNo",
                                          "PERFORMANCES",
                                          "MASTERS",
                                          "VOICES",
                                          "VOICES_NODRUM",
                                          "VOICES_USER",
                                          "DRUMS_USER",
                                          "PLG_USER",
                                          "VOICES_USER_ALL",
                                          "GM",
                                          "PRE1",
                                          "PRE2",
                                          "PRE3",
                                          "PRE4",
                                          "PRE5",
                                          "PRE6",
                                          "DR:PRE",
                                          "DR:GM",
                                          "DR:USER",
                                          "SAMPLE",
                                          "MIX",
                                          "REVERB_TYPES",
                                          "CHORUS_TYPES",
                                          "MASTER_FX_TYPES",
                                          "INSFX_TYPES",
                                          "FILTERS",
                                          "DRY_WET",
                                          "FREQ",
                                          "SampFreq",
                                          "RING_MOD_COURSE",
                                          "disp_lfo",
                                          "CompAttack",
                                          "CompRelease",
                                          "CompRatio",
                                          "CompGain",
                                          "DynAttack",
                                          "DynRelease",
                                          "VFlangerDelay",
                                          "VintageFlangerSpeed",
                                          "VintagePhaserSpeed",
                                          "VintagePhaserStage",
                                          "VintageWahSpeed",
                                          "WahRelease",
                                          "tb_srvt_h",
                                          "tb_dly200",
                                          "tb_srvt_r",
                                          "tb_srvt_p",
                                          "tb_rvt",
                                          "ER",
                                          "LowHigh",
                                          "disp_len",
                                          "disp_tempo",
                                          "tb_room",
                                          "tb_dly400",
                                          "tb_dly50",
                                          "tb_dly740",
                                          "tb_dly1480",
                                          "ModPhase",
                                          "PAN",
                                          "PAN_DIR",
                                          "NOTENAME",
                                          "Detune",
                                          "OUTPUT",
                                          "CHANNELS",
                                          "EQFrequency",
                                          "ARPType",
                                          "INSERT_CONNECT1",
                                          "INSERT_CONNECT2",
                                          "CONTROLLERS",
                                          "FOOT_SWITCH",
                                          "AB_DEST",
                                          "CTRL_SRC",
                                          "CTRL_DEST",
                                          "WaveList",
                                          "WaveList2"};

// Shares one parsed copy of the resource file among the tests of a suite. The four parameterized
// fixtures below derive from this class and use the same two static members, which works because
// GoogleTest runs suites one after another and calls the set-up and tear-down around each of them.
class ValueListResource : public ::testing::Test
{
  protected:
    // Runs once before the first test of each suite, so the file is parsed once per suite and not
    // once per row. The load result is only stored here; SetUp turns it into a failure.
    static void SetUpTestSuite()
    {
        s_store = std::make_unique<CIniFile>();
        s_loaded = s_store->LoadFile(kValueListPath);
    }
    static void TearDownTestSuite() { s_store.reset(); }

    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test reads lists from a
    // file that did not load, and the message shows the path that was tried.
    void SetUp() override { ASSERT_TRUE(s_loaded) << kValueListPath; }

    // Gives every call its own vector, so tests cannot affect each other through it. It
    // dereferences s_store and may therefore be called only while a suite runs, not from the
    // static tables below. A name without a section yields an empty vector, as the NO_SUCH_LIST
    // row checks.
    static MidiValueVector Load(const std::string &name)
    {
        MidiValueVector values;
        LoadValueList(values, *s_store, name);
        return values;
    }

    static std::unique_ptr<CIniFile> s_store;
    static bool s_loaded;
};

std::unique_ptr<CIniFile> ValueListResource::s_store;
bool ValueListResource::s_loaded = false;

// Comparing whole sets makes a missing section and a surplus one fail alike. This is also what
// tells an empty table from an absent one, since both load with zero entries in the count test.
TEST_F(ValueListResource, HoldsExactlyTheProgramsLists)
{
    std::set<std::string> names;
    for (const auto &[name, section] : *s_store)
        names.insert(name);
    EXPECT_EQ(names, kListNames);
}

// Counts the program depends on: fixed lists, bank and name lists, the type lists, the long
// numbered lists, and the empty tables that make controls show plain numbers.
struct CountCase
{
    const char *name;
    const char *list;
    std::size_t count;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in
// place of the raw bytes of the struct. It has to stay in the same namespace as CountCase for that
// lookup to work.
void PrintTo(const CountCase &row, std::ostream *os)
{
    *os << row.name;
}

// WithParamInterface is used because ValueListResource already derives from testing::Test.
// TestWithParam would bring in a second Test base and make its members ambiguous.
class ValueListCount : public ValueListResource, public ::testing::WithParamInterface<CountCase>
{};

TEST_P(ValueListCount, LoadsItsEntries)
{
    EXPECT_EQ(Load(GetParam().list).Size(), GetParam().count);
}

// The arpeggio count follows from two number ranges: presets 0 to 1786 give 1787 entries and users
// 8192 to 8447 give 256, together 2043. The rows with count 0 cover sections that exist but hold
// no entries as well as a name that has no section at all.
const CountCase kCounts[] = {
    {"Modes", "MODES", 4},
    {"Categories", "CATEGORIES", 17},
    {"BankNo", "BankNo", 128},
    {"ProgramNo", "ProgramNo", 128},
    {"Performances", "PERFORMANCES", 1},
    {"Masters", "MASTERS", 1},
    {"Voices", "VOICES", 12},
    {"VoicesNoDrum", "VOICES_NODRUM", 9},
    {"VoicesUser", "VOICES_USER", 2},
    {"DrumsUser", "DRUMS_USER", 1},
    {"PlgUser", "PLG_USER", 3},
    {"VoicesUserAll", "VOICES_USER_ALL", 6},
    {"PresetNamesHold128Programs", "PRE3", 128},
    {"GmNamesHold128Programs", "GM", 128},
    {"UserDrumNames", "DR:USER", 32},
    {"Samples", "SAMPLE", 128},
    {"Mixes", "MIX", 16},
    {"ReverbTypes", "REVERB_TYPES", 21},
    {"ChorusTypesKnownOnly", "CHORUS_TYPES", 13},
    {"MasterEffectTypes", "MASTER_FX_TYPES", 8},
    {"InsertionTypes", "INSFX_TYPES", 118},
    {"Filters", "FILTERS", 19},
    {"Pan", "PAN", 128},
    {"NoteNames", "NOTENAME", 128},
    {"Detune", "Detune", 256},
    {"Output", "OUTPUT", 26},
    {"EqFrequency", "EQFrequency", 256},
    {"ArpeggioTypesPresetsAndUserOnly", "ARPType", 2043},
    {"InsertConnect1", "INSERT_CONNECT1", 3},
    {"InsertConnect2", "INSERT_CONNECT2", 2},
    {"ControllerSources", "CTRL_SRC", 10},
    {"Waves", "WaveList", 1860},
    {"Waves2", "WaveList2", 1860},
    {"DryWetCoversRaw0To127", "DRY_WET", 128},
    {"ReverbTimeCoversRaw0To69", "tb_rvt", 70},
    {"UnknownTableIsEmpty", "tb_dly740", 0},
    {"UnknownFootSwitchIsEmpty", "FOOT_SWITCH", 0},
    {"AbsentListIsEmpty", "NO_SUCH_LIST", 0},
};

INSTANTIATE_TEST_SUITE_P(Lists, ValueListCount, ::testing::ValuesIn(kCounts), CaseName());

// Entries as the reader turns them into numbers and labels.
struct EntryCase
{
    const char *name;
    const char *list;
    // Position in the loaded list, counted from 0; it need not equal the number the entry carries.
    int index;
    // High and low are the two 7-bit halves of the entry's number, or -1 in both when the entry
    // has only a label.
    int high;
    int low;
    const char *label;
};

void PrintTo(const EntryCase &row, std::ostream *os)
{
    *os << row.name;
}

class ValueListEntry : public ValueListResource, public ::testing::WithParamInterface<EntryCase>
{};

TEST_P(ValueListEntry, ReadsNumbersAndLabel)
{
    const EntryCase &c = GetParam();
    const MidiValueVector values = Load(c.list);
    // Fatal, because the next line indexes the vector. The cast turns a negative index into a huge
    // one, so such a row fails here too.
    ASSERT_LT(static_cast<std::size_t>(c.index), values.Size());
    const MidiValue &value = values[static_cast<std::size_t>(c.index)];
    EXPECT_EQ(value.high, c.high);
    EXPECT_EQ(value.low, c.low);
    EXPECT_EQ(value.label, c.label);
}

// Numbers above 127 are split at 7 bits, written out as shifts and masks: 1786 gives high 13 and
// low 122, and 8447 gives 65 and 127. ARPType jumps from 1786 at position 1786 to 8192 at position
// 1787, so there the position cannot stand in for the number. In the Detune rows the label is the
// position less 128, in tenths: position 255 shows +12.7.
const EntryCase kEntries[] = {
    {"ModeByPosition", "MODES", 1, -1, -1, "Performance"},
    {"CategoryByPosition", "CATEGORIES", 16, -1, -1, "Co"},
    {"ProgramNumberIsLabelOnly", "ProgramNo", 0, -1, -1, "001"},
    {"GmDrumBank", "VOICES", 9, 127, 0, "DR:GM"},
    {"UserDrumBank", "VOICES", 11, 63, 40, "DR:USER"},
    {"UserPerformanceBank", "PERFORMANCES", 0, 63, 64, "USER"},
    {"MasterBank", "MASTERS", 0, 127, 127, "MASTER"},
    {"PlgUserBank", "VOICES_USER_ALL", 5, 63, 26, "P3-USER"},
    {"ReverbLargeHall", "REVERB_TYPES", 1, 0x01, 0x08, "Large Hall"},
    {"ReverbOff", "REVERB_TYPES", 0, 0, 0, "No Effect"},
    {"MasterLoFi", "MASTER_FX_TYPES", 3, 0x0D, 0x00, "Lo-Fi"},
    {"InsertionTitleWithoutComma", "INSFX_TYPES", 9, 0x02, 0x00, "Delay L/C/R"},
    {"FilterOne", "FILTERS", 1, 0, 1, "LPF24A"},
    {"OutputDecimalEight", "OUTPUT", 1, 0, 8, "asnL&R"},
    {"ControllerSourceAftertouch", "CTRL_SRC", 2, 0, 3, "AT"},
    {"InsertConnectByPosition", "INSERT_CONNECT1", 0, -1, -1, "Parallel"},
    {"InsertConnectNumbered", "INSERT_CONNECT2", 1, 0, 2, "InsB to InsA"},
    {"DetuneLowest", "Detune", 0, 0, 0, "-12.8"},
    {"DetuneCentre", "Detune", 128, 1, 0, "0.0"},
    {"DetuneHighest", "Detune", 255, 1, 0x7F, "+12.7"},
    {"EqFrequencyFirst", "EQFrequency", 0, 0, 0, "0.014"},
    {"FirstArpeggio", "ARPType", 0, 0, 0, "Seq:UpOct1"},
    {"LastPresetArpeggio", "ARPType", 1786, 1786 >> 7, 1786 & 0x7F, "Preset 1786"},
    {"FirstUserArpeggio", "ARPType", 1787, 8192 >> 7, 0, "User 8192"},
    {"LastUserArpeggio", "ARPType", 2042, 8447 >> 7, 8447 & 0x7F, "User 8447"},
    {"OutputAssumedValueWithoutLabel", "OUTPUT", 2, 0, 1, ""},
    {"FilterAssumedValueWithoutLabel", "FILTERS", 0, 0, 0, ""},
    {"EqFrequencyRawValueWithoutLabel", "EQFrequency", 54, 0, 54, ""},
    {"GmFirstProgram", "GM", 0, -1, -1, "Acoustic Grand Piano"},
    {"GmLastProgram", "GM", 127, -1, -1, "Gunshot"},
    {"TestWave", "WaveList", 0, 0, 0, "0000:-- SinTest"},
    {"FirstWave", "WaveList", 1, 0, 1, "0001:Ap GrndStSw1"},
    {"LastWave", "WaveList2", 1859, 1859 >> 7, 1859 & 0x7F, "Wave 1859"},
    {"PanLeftEnd", "PAN", 0, -1, -1, "L64"},
    {"PanCentre", "PAN", 64, -1, -1, "C"},
    {"DryWetCentre", "DRY_WET", 64, -1, -1, "D=W"},
    {"MiddleC", "NOTENAME", 60, -1, -1, "C3"},
};

INSTANTIATE_TEST_SUITE_P(Lists, ValueListEntry, ::testing::ValuesIn(kEntries), CaseName());

// A combo whose first entry carries numbers matches a reported value against the numbers of
// every entry, and one whose first entry has none uses the position: so in each list either
// every entry carries valid numbers, each pair once, or none carries numbers.
struct NumberingCase
{
    const char *name;
    const char *list;
    bool numbered;
    bool labelled = true; ///< false: only the entries whose label is established carry one
};

void PrintTo(const NumberingCase &row, std::ostream *os)
{
    *os << row.name;
}

class ValueListNumbering : public ValueListResource,
                           public ::testing::WithParamInterface<NumberingCase>
{};

// Walks the list once with non-fatal checks, so one run names all the offending entries rather
// than just the first.
TEST_P(ValueListNumbering, EveryEntryAlike)
{
    const MidiValueVector values = Load(GetParam().list);
    // An empty list would skip the loop and pass without checking anything.
    ASSERT_GT(values.Size(), 0U);
    // Remembers for each pair of numbers the position where it first occurred, so that a clash can
    // name both entries.
    std::map<std::pair<int, int>, std::size_t> seen;
    for (std::size_t i = 0; i < values.Size(); ++i) {
        const MidiValue &value = values[i];
        if (GetParam().labelled) {
            EXPECT_FALSE(value.label.empty()) << "entry " << i;
        }
        // The continue keeps unnumbered entries out of the map; they share the pair -1 and -1, and
        // the second one would be reported as a duplicate.
        if (!GetParam().numbered) {
            EXPECT_EQ(value.high, -1) << "entry " << i;
            EXPECT_EQ(value.low, -1) << "entry " << i;
            continue;
        }
        EXPECT_TRUE(value.IsValid()) << "entry " << i;
        // emplace does not overwrite an existing key. On a repeated pair, added is false and the
        // iterator points to the earlier entry, whose position the message prints.
        const auto [it, added] = seen.emplace(std::make_pair(value.high, value.low), i);
        EXPECT_TRUE(added) << "entries " << it->second << " and " << i << " carry the same numbers";
    }
}

// The three rows ending in false, Filters, Output and EqFrequency, are the lists whose labels are
// partly missing; kLabelFacts below checks how their entries are shown.
const NumberingCase kNumbering[] = {
    {"Voices", "VOICES", true},
    {"VoicesUserAll", "VOICES_USER_ALL", true},
    {"ReverbTypes", "REVERB_TYPES", true},
    {"ChorusTypes", "CHORUS_TYPES", true},
    {"MasterEffectTypes", "MASTER_FX_TYPES", true},
    {"InsertionTypes", "INSFX_TYPES", true},
    {"Filters", "FILTERS", true, false},
    {"Output", "OUTPUT", true, false},
    {"InsertConnect2", "INSERT_CONNECT2", true},
    {"ControllerSources", "CTRL_SRC", true},
    {"Detune", "Detune", true},
    {"EqFrequency", "EQFrequency", true, false},
    {"ArpeggioTypes", "ARPType", true},
    {"Waves", "WaveList", true},
    {"Waves2", "WaveList2", true},
    {"Modes", "MODES", false},
    {"Categories", "CATEGORIES", false},
    {"InsertConnect1", "INSERT_CONNECT1", false},
    {"Controllers", "CONTROLLERS", false},
    {"ControllerDestinations", "CTRL_DEST", false},
    {"Channels", "CHANNELS", false},
    {"Pan", "PAN", false},
    {"NoteNames", "NOTENAME", false},
    {"Freq", "FREQ", false},
    {"DryWet", "DRY_WET", false},
    {"Tempo", "disp_tempo", false},
    {"PanDirection", "PAN_DIR", false},
};

INSTANTIATE_TEST_SUITE_P(Lists, ValueListNumbering, ::testing::ValuesIn(kNumbering), CaseName());

// Lists whose labels were assumed: only the established labels remain; every other entry shows
// the number it stands for.
struct LabelFactCase
{
    const char *name;
    const char *list;
    std::vector<std::string> shown; ///< EntryText of the first entries
    std::size_t labelled;           ///< entries that carry a label
};

void PrintTo(const LabelFactCase &row, std::ostream *os)
{
    *os << row.name;
}

class ValueListLabelFacts : public ValueListResource,
                            public ::testing::WithParamInterface<LabelFactCase>
{};

// Works in two passes: the first compares display text, where an entry without a label falls back
// to its number, and the second counts labels over the whole list, so that a label further down
// than the compared entries is noticed as well.
TEST_P(ValueListLabelFacts, OnlyEstablishedLabelsRemain)
{
    const LabelFactCase &c = GetParam();
    const MidiValueVector values = Load(c.list);
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
        shown.push_back(EntryText(values, static_cast<int>(i)));
    }
    EXPECT_EQ(shown, c.shown);
    std::size_t labelled = 0;
    for (const MidiValue &value : values) {
        labelled += value.label.empty() ? 0 : 1;
    }
    EXPECT_EQ(labelled, c.labelled);
}

// In OUTPUT the second entry carries the number 8 and the label asnL&R, which is why the texts run
// from 1 to 7 and then continue with 9. The FILTERS row starts with 0 because its first entry has
// a number but no label.
const LabelFactCase kLabelFacts[] = {
    {"Output", "OUTPUT", {"L&R", "asnL&R", "1", "2", "3", "4", "5", "6", "7", "9"}, 2},
    {"Filters", "FILTERS", {"0", "LPF24A", "2", "3"}, 1},
    {"EqFrequency", "EQFrequency", {"0.014", "1", "2", "3"}, 1},
};

INSTANTIATE_TEST_SUITE_P(Lists, ValueListLabelFacts, ::testing::ValuesIn(kLabelFacts), CaseName());

} // namespace

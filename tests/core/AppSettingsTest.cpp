/*
 * Checks how CAppSettings maps typed settings to named values in a store, and what it does with
 * stored values outside its limits. Tests that need storage use a fresh in-memory store and often
 * write through one side and read through the other, so that names and sections are checked and
 * not just the round trip. The parameterised suites each run one rule over a table, and the name
 * in a row becomes part of the test's name.
 */
#include "device/AppSettings.h"

#include "device/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {
// Colour numbers are padded to two digits, history numbers are not, so 9 gives "color09" but 0
// gives "History0".
TEST(AppSettingsTest, ValueNames)
{
    EXPECT_EQ(CAppSettings::ColorValueName(0), "color00");
    EXPECT_EQ(CAppSettings::ColorValueName(9), "color09");
    EXPECT_EQ(CAppSettings::HistoryValueName(0), "History0");
    EXPECT_EQ(CAppSettings::HistoryValueName(10), "History10");
}

TEST(AppSettingsTest, ValuesLandInTheirSections)
{
    CMemorySettingsStore store;
    CAppSettings settings(store);
    settings.SetMidiIn("in");
    settings.SetMidiOut("out");
    settings.SetAux1In("c1");
    settings.SetAux2In("(none)");
    settings.SetDelayMs(25);
    settings.SetColor(3, 0x00123456);

    EXPECT_EQ(store.GetString("", "MidiIn", ""), "in");
    EXPECT_EQ(store.GetString("", "MidiOut", ""), "out");
    EXPECT_EQ(store.GetString("", "Aux1In", ""), "c1");
    EXPECT_EQ(store.GetString("", "Aux2In", ""), "(none)");
    EXPECT_EQ(store.GetInt("", "Delay", 0), 25);
    EXPECT_EQ(store.GetInt("Colors", "color03", 0), 0x00123456);
    EXPECT_EQ(settings.Color(3, 0), 0x00123456);
    // Nothing was stored for colour 4, so the caller's default comes back.
    EXPECT_EQ(settings.Color(4, 77), 77);
    // One value for each of the six setters: reading the missing colour 4 must not have stored its
    // default.
    EXPECT_EQ(store.Size(), 6u);
}

struct HistoryCase
{
    const char *name;
    std::vector<std::string> stored; // written as History0, History1, …
    std::vector<std::string> expected;
};

// GoogleTest finds this overload by argument type and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const HistoryCase &row, std::ostream *os)
{
    *os << row.name;
}

class AppSettingsHistoryTest : public ::testing::TestWithParam<HistoryCase>
{};

TEST_P(AppSettingsHistoryTest, ReadsInOrderUpToFirstEmptyAtMostEleven)
{
    const HistoryCase &c = GetParam();
    CMemorySettingsStore store;
    for (std::size_t i = 0; i < c.stored.size(); ++i)
        store.WriteString("Patches", CAppSettings::HistoryValueName(static_cast<int>(i)),
                          c.stored[i]);
    EXPECT_EQ(CAppSettings(store).History("Patches"), c.expected);
    // A section that was never written has an empty history, so the entries under "Patches" must
    // not show up here.
    EXPECT_TRUE(CAppSettings(store).History("Arpeggio Type").empty());
}

// One entry more than a history holds. It has to be defined before kHistoryCases, which copies
// from it during start-up in order of definition.
const std::vector<std::string> kTwelve{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};

const HistoryCase kHistoryCases[] = {
    {"None", {}, {}},
    {"Two", {"pad", "bass"}, {"pad", "bass"}},
    {"StopsAtFirstEmpty", {"pad", "", "bass"}, {"pad"}},
    {"AtMostEleven", kTwelve, {kTwelve.begin(), kTwelve.begin() + 11}},
};

INSTANTIATE_TEST_SUITE_P(Stored, AppSettingsHistoryTest, ::testing::ValuesIn(kHistoryCases),
                         [](const ::testing::TestParamInfo<HistoryCase> &row) {
                             return std::string(row.param.name);
                         });

TEST(AppSettingsTest, SetHistoryWritesAtMostElevenEntries)
{
    CMemorySettingsStore store;
    CAppSettings settings(store);
    // Success is reported even though the twelfth entry, "l", is dropped.
    EXPECT_TRUE(settings.SetHistory("Insertion Type", kTwelve));
    // Numbering starts at 0, so the eleventh and last entry is History10.
    EXPECT_TRUE(store.Contains("Insertion Type", "History10"));
    EXPECT_FALSE(store.Contains("Insertion Type", "History11"));
    EXPECT_EQ(settings.History("Insertion Type"),
              std::vector<std::string>(kTwelve.begin(), kTwelve.begin() + 11));
}

struct IntTextCase
{
    const char *name;
    std::string text;
    int expected;
};

void PrintTo(const IntTextCase &row, std::ostream *os)
{
    *os << row.name;
}

class MemorySettingsStoreIntTest : public ::testing::TestWithParam<IntTextCase>
{};

// Integers read from text behave as from a settings file: only a whole decimal number counts.
TEST_P(MemorySettingsStoreIntTest, IntFromTextOrDefault)
{
    CMemorySettingsStore store;
    // Stored as text on purpose, so that GetInt has to parse it. The default of 10 differs from
    // every number in the table, so a result of 10 means the text was refused.
    store.WriteString("", "Delay", GetParam().text);
    EXPECT_EQ(store.GetInt("", "Delay", 10), GetParam().expected);
}

// Text that is only partly a number is refused as a whole: "12ms" gives 10, not 12. The last row
// has too many digits for a 32-bit int and must give the default rather than a wrapped value.
const IntTextCase kIntTextCases[] = {
    {"Number", "25", 25},
    {"Negative", "-3", -3},
    {"Empty", "", 10},
    {"Word", "abc", 10},
    {"TrailingGarbage", "12ms", 10},
    {"LeadingBlank", " 12", 10},
    {"TooLarge", "99999999999", 10},
};

INSTANTIATE_TEST_SUITE_P(Texts, MemorySettingsStoreIntTest, ::testing::ValuesIn(kIntTextCases),
                         [](const ::testing::TestParamInfo<IntTextCase> &row) {
                             return std::string(row.param.name);
                         });

struct DelayCase
{
    const char *name;
    int stored;
    int read;
};

class AppSettingsDelayTest : public ::testing::TestWithParam<DelayCase>
{};

// The pause comes from a file anyone can edit: only what the MIDI setup offers is taken.
TEST_P(AppSettingsDelayTest, OnlyZeroTo250IsTaken)
{
    CMemorySettingsStore store;
    store.WriteInt("", "Delay", GetParam().stored);
    EXPECT_EQ(CAppSettings(store).DelayMs(), GetParam().read);
}

// Both ends of the range are accepted. A value outside it is replaced by the default of 10, not
// clamped: 251 reads as 10, not 250.
const DelayCase kDelayCases[] = {
    {"Zero", 0, 0},       {"Largest", 250, 250}, {"OneTooMany", 251, 10},
    {"Negative", -1, 10}, {"Huge", 100000, 10},
};

INSTANTIATE_TEST_SUITE_P(Values, AppSettingsDelayTest, ::testing::ValuesIn(kDelayCases),
                         [](const ::testing::TestParamInfo<DelayCase> &row) {
                             return std::string(row.param.name);
                         });
} // namespace

// What caldera-cli dump and diff list for a performance: the program's own templates and value
// lists, merged the way the device merges them, offered the neutral initial performance and a few
// parameter changes on top of it.

#include "binding/PerformanceDump.h"

#include "CaseName.h"
#include "device/BankNameMap.h"
#include "device/BankVector.h"
#include "device/CMotifES_Buffer.h"
#include "device/PerformanceInit.h"
#include "midi/MidiBufferVector.h"
#include "templates/IniFile.h"
#include "templates/XmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Opens the file in binary so that its line ends reach the parser unchanged. A path that cannot be
// opened gives an empty string and no error, so a wrong path shows up later as missing parameters.
std::string ReadSource(const std::string &relative)
{
    std::ifstream in(std::string(CALDERA_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The editor's data as the device holds it: value lists, effect pages then editor template.
class PerformanceDumpTest : public testing::Test
{
  protected:
    // A failed ASSERT in SetUp keeps gtest from running the test body, so no test works on empty
    // value lists. The two templates have no such check.
    void SetUp() override
    {
        ASSERT_TRUE(m_store.LoadFile(CALDERA_SOURCE_DIR "/resources/lists/values.ini"));
        m_document.AddTemplate(ReadSource("resources/templates/effects.xml"));
        m_document.AddTemplate(ReadSource("resources/templates/editor.xml"));
    }

    /// The neutral performance followed by extra messages (hex text).
    std::vector<DumpParameter> Dump(const std::string &extra = "", const DumpBanks &banks = {})
    {
        // Extra messages go behind the neutral ones in the same vector, so an address carried
        // twice shows its later value: Part 2's volume reads 100 at first and 80 once 31 01 0D 50
        // is added.
        MidiBufferVector messages;
        messages.FromHexText(BuildInitialPerformanceText({}) + " " + extra,
                             CMotifESBufferFactory());
        return DumpPerformance(m_document, m_store, messages, banks);
    }

    // Keeps the order of the dump, so comparing the result with a list also checks the order in
    // which parameters are listed.
    static std::vector<std::string> Lines(const std::vector<DumpParameter> &parameters)
    {
        std::vector<std::string> lines;
        for (const DumpParameter &parameter : parameters) {
            lines.push_back(FormatDumpLine(parameter));
        }
        return lines;
    }

    /// The lines whose name (the text before " = ") is name.
    static std::vector<std::string> LinesNamed(const std::vector<DumpParameter> &parameters,
                                               const std::string &name)
    {
        // More than one line can come back, because a name is not unique: Perf:Common/Chorus
        // stands for both a send level and a type.
        std::vector<std::string> lines;
        for (const DumpParameter &parameter : parameters) {
            if (DumpParameterName(parameter) == name) {
                lines.push_back(FormatDumpLine(parameter));
            }
        }
        return lines;
    }

    CIniFile m_store;
    CXmlDocument m_document;
};

struct DumpLineCase
{
    const char *name;
    // Parameter changes have the form F0 43 10 7F 00, three address bytes, data, F7. The middle
    // address byte counts parts from zero while the listed name counts from one, so 31 02 0D
    // belongs to Part[3] and 31 61 0D to PLGPart[2].
    const char *extra; ///< messages after the neutral performance
    const char *line;  ///< the one line listed under the line's name and address
};

class DumpLines : public PerformanceDumpTest, public testing::WithParamInterface<DumpLineCase>
{};

// Comparing with a vector of one line fails alike when the parameter is missing, is listed twice
// or is shown with another text.
TEST_P(DumpLines, ListsTheParameterOnceAsTheControlShowsIt)
{
    const DumpLineCase &c = GetParam();
    const std::string line = c.line;
    // The expected line supplies the search terms too. "Perf:Part[2]/Volume = 100 (raw 100)
    // @31010D" gives the name before " = " and "@31010D" from the last '@' on, so each case needs
    // both marks in its text.
    const std::string name = line.substr(0, line.find(" = "));
    const std::string address = line.substr(line.rfind('@'));
    std::vector<std::string> found;
    for (const std::string &listed : LinesNamed(Dump(c.extra), name)) {
        // The name alone may find a second parameter, so the address decides which one the case
        // means.
        if (listed.substr(listed.rfind('@')) == address) {
            found.push_back(listed);
        }
    }
    EXPECT_EQ(found, std::vector<std::string>{line});
}

// A two-byte value takes seven bits from each byte: 01 08 is 1 * 128 + 8 = 136, the type Large
// Hall, which also opens the page Reverb:Large Hall. Boxes that share a field get single bits of
// it: 08 in the last byte of 30 00 60 has bit 3 set, so Part 4 reads on and Part 1 off. The text
// may differ from the raw value: 0x46 = 70 shows as +6, counted from 64, and 12 as 1.2. A range is
// listed once, under the address of its lower end.
const DumpLineCase kDumpLines[] = {
    {"PartTwoVolume", "", "Perf:Part[2]/Volume = 100 (raw 100) @31010D"},
    {"PartThreeVolumeChanged", "F0 43 10 7F 00 31 02 0D 50 F7",
     "Perf:Part[3]/Volume = 80 (raw 80) @31020D"},
    {"OffsetValueWithSign", "F0 43 10 7F 00 31 00 16 46 F7",
     "Perf:Part[1]/Key = +6 (raw 70) @310016"},
    {"PlgPartPlaceholder", "F0 43 10 7F 00 31 61 0D 21 F7",
     "Perf:PLGPart[2]/Volume = 33 (raw 33) @31610D"},
    {"UseCheckBox", "", "Perf:Part[1]/Use = on (raw 1) @31001F"},
    {"UseCheckBoxCleared", "F0 43 10 7F 00 31 00 1F 7E F7",
     "Perf:Part[1]/Use = off (raw 0) @31001F"},
    {"SharedInsertionBitOfPartFour", "F0 43 10 7F 00 30 00 60 00 00 00 08 F7",
     "Perf:Part[4]/Ins = on (raw 1) @300060"},
    {"SharedInsertionBitOfPartOne", "F0 43 10 7F 00 30 00 60 00 00 00 08 F7",
     "Perf:Part[1]/Ins = off (raw 0) @300060"},
    {"KeyRange", "", "Perf:Part[1]/Key Range = C-2..G8 (raw 0 127) @310007"},
    {"KeyRangeChanged", "F0 43 10 7F 00 31 01 07 24 F7 F0 43 10 7F 00 31 01 08 3C F7",
     "Perf:Part[2]/Key Range = C1..C3 (raw 36 60) @310107"},
    {"VelocityRangeWithoutList", "F0 43 10 7F 00 31 00 05 0A F7",
     "Perf:Part[1]/Velocity Range = 10..127 (raw 10 127) @310005"},
    {"NameWithoutTrailingBlanks", "",
     "PerformanceSelection/Name = Init Perf (raw 73 110 105 116 32 80 101 114 102 32) @300000"},
    {"NameCharacterChanged", "F0 43 10 7F 00 30 00 09 41 F7",
     "PerformanceSelection/Name = Init PerfA (raw 73 110 105 116 32 80 101 114 102 65) @300000"},
    {"ComboWithNumberedEntries", "F0 43 10 7F 00 30 01 00 01 08 F7",
     "Perf:Common/Reverb = Large Hall (raw 136) @300100"},
    {"EffectPageOnReverbBase", "F0 43 10 7F 00 30 01 00 01 08 F7 F0 43 10 7F 00 30 01 0C 00 05 F7",
     "Reverb:Large Hall/Room Size = 5 (raw 5) @30010C"},
    {"DividedValue", "F0 43 10 7F 00 30 10 02 0C F7", "Perf:MEQ/Q = 1.2 (raw 12) @301002"},
    {"CommonBeforeGeneralPage", "F0 43 10 7F 00 30 00 52 40 F7",
     "Perf:Common/Volume = 64 (raw 64) @300052"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DumpLines, testing::ValuesIn(kDumpLines), CaseName());

TEST_F(PerformanceDumpTest, ListsEveryParameterOnceWithItsAddress)
{
    const std::vector<DumpParameter> parameters = Dump();
    ASSERT_FALSE(parameters.empty());
    std::vector<std::string> keys;
    for (const DumpParameter &parameter : parameters) {
        keys.push_back(parameter.key);
        EXPECT_NE(parameter.address, -1) << FormatDumpLine(parameter);
    }
    // Sorting puts equal keys side by side, which adjacent_find needs to see them. Keys are
    // compared and not addresses, because boxes that share a field rightly have the same address,
    // such as the Ins boxes at 300060.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    // A parameter shown on several tabs and pages is listed under the first control only.
    EXPECT_TRUE(LinesNamed(parameters, "Perf:General/Volume").empty());
    EXPECT_EQ(LinesNamed(parameters, "Perf:Part[1]/Volume").size(), 1U);
}

TEST_F(PerformanceDumpTest, NothingCarriedListsNothing)
{
    MidiBufferVector messages;
    // A well-formed parameter change whose address, 7E 00 00, leads to no listed parameter. The
    // dump must stay empty and not fall back on neutral values.
    messages.FromHexText("F0 43 10 7F 00 7E 00 00 01 F7", CMotifESBufferFactory());
    EXPECT_TRUE(DumpPerformance(m_document, m_store, messages).empty());
}

TEST_F(PerformanceDumpTest, OnlyCarriedParametersAreListed)
{
    MidiBufferVector messages;
    // Without the neutral performance underneath, two messages give nine lines: one volume, and
    // eight boxes that share the field at 30 00 60. Its last byte 02 has bit 1 set, so Part 2
    // alone reads on. The volume message comes first but its line comes second, so the order is
    // not that of the messages.
    messages.FromHexText("F0 43 10 7F 00 31 01 0D 50 F7 F0 43 10 7F 00 30 00 60 00 00 00 02 F7",
                         CMotifESBufferFactory());
    EXPECT_EQ(Lines(DumpPerformance(m_document, m_store, messages)),
              (std::vector<std::string>{
                  "Perf:Part[1]/Ins = off (raw 0) @300060",
                  "Perf:Part[2]/Volume = 80 (raw 80) @31010D",
                  "Perf:Part[2]/Ins = on (raw 1) @300060",
                  "Perf:Part[3]/Ins = off (raw 0) @300060",
                  "Perf:Part[4]/Ins = off (raw 0) @300060",
                  "Perf:PLGPart[1]/Ins = off (raw 0) @300060",
                  "Perf:PLGPart[2]/Ins = off (raw 0) @300060",
                  "Perf:PLGPart[3]/Ins = off (raw 0) @300060",
                  "Perf:AD/Enable = off (raw 0) @300060",
              }));
}

TEST_F(PerformanceDumpTest, InsertionPagesKeepTheirConditionalParameters)
{
    // The same reverb type on the reverb block and on insertion A: only the insertion page,
    // opened with the "insfx" flag, has the dry/wet balance, and it sits on insertion A's base.
    const std::vector<DumpParameter> parameters =
        Dump("F0 43 10 7F 00 30 01 00 01 00 F7 F0 43 10 7F 00 30 03 00 01 00 F7");
    // The lambda is called at once so that dryWet can be const. It filters by title and not by
    // name, so a balance listed under any other section, such as the reverb page, would appear
    // here and fail the test.
    const std::vector<std::string> dryWet = [&] {
        std::vector<std::string> out;
        for (const DumpParameter &parameter : parameters) {
            if (parameter.title == "Dry/Wet Balance") {
                out.push_back(
                    DumpParameterName(parameter) + " @" +
                    FormatDumpLine(parameter).substr(FormatDumpLine(parameter).rfind('@') + 1));
            }
        }
        return out;
    }();
    // Type 01 00 is 128, Hall 1, on both blocks. The address 300314 begins with insertion A's 30
    // 03 and not with the reverb's 30 01. The title contains a slash itself, so a listed name
    // cannot be split at its last slash.
    EXPECT_EQ(dryWet, std::vector<std::string>{"InsA:Hall 1/Dry/Wet Balance @300314"});
    EXPECT_EQ(LinesNamed(parameters, "Reverb:Hall 1/Reverb Time").size(), 1U);
}

TEST_F(PerformanceDumpTest, EffectTypeOffOpensNoPage)
{
    const std::vector<DumpParameter> parameters = Dump("F0 43 10 7F 00 30 02 00 00 00 F7");
    EXPECT_EQ(LinesNamed(parameters, "Perf:Common/Chorus").size(), 2U); // send level and type
    for (const DumpParameter &parameter : parameters) {
        // rfind with position 0 can match at the start only, which makes this a test for the
        // prefix "Chorus:".
        EXPECT_NE(parameter.section.rfind("Chorus:", 0), 0U) << FormatDumpLine(parameter);
    }
}

struct PatchTextCase
{
    const char *name;
    // Each entry reads "first bank number,second bank number,section"; 63,08 matches the bank that
    // the test selects with the data bytes 3F and 08.
    std::vector<const char *> banks; ///< value-list entries of the selector's bank list
    const char *text;
};

class PatchTexts : public PerformanceDumpTest, public testing::WithParamInterface<PatchTextCase>
{};

TEST_P(PatchTexts, VoiceSelectorShowsItsPatchText)
{
    const PatchTextCase &c = GetParam();
    // This store feeds the bank list only; Dump still takes the editor's value lists from m_store.
    CIniFile store;
    store.ParseLine("[BANKS]");
    store.ParseLine("Total=" + std::to_string(c.banks.size()));
    for (std::size_t i = 0; i < c.banks.size(); ++i) {
        store.ParseLine(std::to_string(i) + "=" + c.banks[i]);
    }
    store.ParseLine("[NAMES]");
    store.ParseLine("Total=128");
    store.ParseLine("5=Pf:Grand");
    BankNameMap names;
    BankVector banks;
    banks.Load(store, "BANKS", names, "");
    DumpBanks dumpBanks;
    // dumpBanks holds pointers to names and banks, so both must live until Dump has returned.
    dumpBanks.bankNames = &names;
    // Both arguments are ignored: whichever selector asks gets the same list.
    dumpBanks.banksFor = [&banks](const std::string &, int) { return &banks; };
    const std::vector<DumpParameter> parameters =
        Dump("F0 43 10 7F 00 31 00 00 3F F7 F0 43 10 7F 00 31 00 01 08 F7 "
             "F0 43 10 7F 00 31 00 02 05 F7",
             dumpBanks);
    // The raw values 63 8 5 are the same in each case; only the text depends on the bank list.
    EXPECT_EQ(LinesNamed(parameters, "Perf:Part[1]/Voice"),
              std::vector<std::string>{std::string("Perf:Part[1]/Voice = ") + c.text +
                                       " (raw 63 8 5) @310000"});
}

// Program 5 counts from zero, so without a name it shows as 006 and A06. One listed bank gives the
// bare name and several put the bank's label in front. A bank outside the list falls back to its
// numbers, 063/008.
const PatchTextCase kPatchTexts[] = {
    {"NoBankList", {}, "006 (A06)"},
    {"OneBankByName", {"63,08,NAMES"}, "Pf:Grand"},
    {"SeveralBanksFullText", {"63,00,PRE1", "63,08,NAMES"}, "NAMES:Pf:Grand"},
    {"BankNotListed", {"63,00,PRE1", "63,01,PRE2"}, "063/008:A06"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PatchTexts, testing::ValuesIn(kPatchTexts), CaseName());

TEST_F(PerformanceDumpTest, DiffListsTheOneChangedParameter)
{
    const std::vector<DumpParameter> a = Dump();
    const std::vector<DumpParameter> b = Dump("F0 43 10 7F 00 31 01 0D 50 F7");
    const std::vector<DumpDifference> differences = DiffPerformances(a, b);
    ASSERT_EQ(differences.size(), 1U);
    EXPECT_EQ(FormatDiffLine(differences[0]), "Perf:Part[2]/Volume: 100 -> 80");
    // The temporary dump lives until the end of this full expression, long enough for differences
    // that point into it.
    EXPECT_TRUE(DiffPerformances(a, Dump()).empty());
}

TEST_F(PerformanceDumpTest, DiffOfOneBitListsOnlyThatBox)
{
    // The differences point into both dumps, which must outlive them.
    const std::vector<DumpParameter> a = Dump();
    // 7E changes a whole byte, but the comparison runs per parameter: boxes of that byte whose
    // bits stay as they were give no line.
    const std::vector<DumpParameter> b = Dump("F0 43 10 7F 00 31 02 1F 7E F7");
    const std::vector<DumpDifference> differences = DiffPerformances(a, b);
    ASSERT_EQ(differences.size(), 1U);
    EXPECT_EQ(FormatDiffLine(differences[0]), "Perf:Part[3]/Arp: off -> on");
}

TEST_F(PerformanceDumpTest, DiffShowsParametersOnlyOneSideCarries)
{
    MidiBufferVector only;
    only.FromHexText("F0 43 10 7F 00 31 01 0D 50 F7", CMotifESBufferFactory());
    MidiBufferVector none;
    const std::vector<DumpParameter> a = DumpPerformance(m_document, m_store, only);
    const std::vector<DumpParameter> b = DumpPerformance(m_document, m_store, none);
    std::vector<std::string> lines;
    // Both directions are compared because the result is ordered: the left side of the arrow comes
    // from the first argument, and a parameter missing there must be noticed as well.
    for (const DumpDifference &difference : DiffPerformances(a, b)) {
        lines.push_back(FormatDiffLine(difference));
    }
    for (const DumpDifference &difference : DiffPerformances(b, a)) {
        lines.push_back(FormatDiffLine(difference));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Perf:Part[2]/Volume: 80 -> (absent)",
                                               "Perf:Part[2]/Volume: (absent) -> 80"}));
}

TEST(PerformanceDumpJson, WritesPartsAndRawValuesAsJson)
{
    // The part index counts from zero and is written from one, so 1 becomes 2, while -1 becomes
    // null. A single raw value is written as a plain number and several as an array. Quotes in a
    // title are escaped, and the keys k1 and k2 do not appear in the output.
    DumpParameter withPart{"Perf:Part", 1, "Key \"Range\"", 0x310107, {36, 60}, "C1..C3", "k1",
                           {},          0};
    DumpParameter withoutPart{"Perf:Common", -1, "", 0x301100, {0}, "Thru", "k2", {}, 0};
    EXPECT_EQ(DumpToJson({withPart, withoutPart}),
              "[\n"
              "  {\"section\": \"Perf:Part\", \"part\": 2, \"title\": \"Key \\\"Range\\\"\", "
              "\"address\": \"310107\", \"raw\": [36, 60], \"text\": \"C1..C3\"},\n"
              "  {\"section\": \"Perf:Common\", \"part\": null, \"title\": \"\", "
              "\"address\": \"301100\", \"raw\": 0, \"text\": \"Thru\"}\n"
              "]\n");
    EXPECT_EQ(DumpToJson({}), "[]\n");
}

} // namespace

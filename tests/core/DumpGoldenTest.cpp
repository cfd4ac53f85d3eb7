// The dump and diff text of caldera-cli pinned as golden files: every parameter of the neutral
// performance as the editor's controls show it, the same after a few changes across sections,
// and the differences between the two.

#include "GoldenFile.h"
#include "binding/PerformanceDump.h"
#include "device/BankNameMap.h"
#include "device/BankVector.h"
#include "device/CMotifES_Buffer.h"
#include "device/PerformanceInit.h"
#include "midi/MidiBufferVector.h"
#include "templates/IniFile.h"
#include "templates/XmlDocument.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadSource(const std::string &relative)
{
    std::ifstream in(std::string(CALDERA_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Changes on top of the neutral performance: part 2 volume, part 2 key range, the reverb type
// (its page changes), insertion A's type (its page changes), a character of the name and the
// arpeggiator switch of part 3.
constexpr const char *kChanges = "F0 43 10 7F 00 31 01 0D 50 F7 "
                                 "F0 43 10 7F 00 31 01 07 24 F7 "
                                 "F0 43 10 7F 00 30 01 00 01 08 F7 "
                                 "F0 43 10 7F 00 30 03 00 01 00 F7 "
                                 "F0 43 10 7F 00 30 00 09 41 F7 "
                                 "F0 43 10 7F 00 31 02 1F 7E F7";

/// The editor's data as the device holds it (value lists, effect pages then editor template) and
/// the voice bank list with its names, as caldera-cli dump offers them.
class DumpGoldenTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_store.LoadFile(CALDERA_SOURCE_DIR "/resources/lists/values.ini"));
        m_document.AddTemplate(ReadSource("resources/templates/effects.xml"));
        m_document.AddTemplate(ReadSource("resources/templates/editor.xml"));
        m_voiceBanks.Load(m_store, kVoiceBanksList, m_bankNames, "");
        m_banks.bankNames = &m_bankNames;
        m_banks.banksFor = [this](const std::string &, int) { return &m_voiceBanks; };
    }

    std::vector<DumpParameter> Dump(const std::string &extra)
    {
        MidiBufferVector messages;
        messages.FromHexText(BuildInitialPerformanceText({}) + " " + extra,
                             CMotifESBufferFactory());
        return DumpPerformance(m_document, m_store, messages, m_banks);
    }

    static std::string Text(const std::vector<DumpParameter> &parameters)
    {
        std::string text;
        for (const DumpParameter &parameter : parameters) {
            text += FormatDumpLine(parameter) + "\n";
        }
        return text;
    }

    CIniFile m_store;
    CXmlDocument m_document;
    BankNameMap m_bankNames;
    BankVector m_voiceBanks;
    DumpBanks m_banks;
};

TEST_F(DumpGoldenTest, DumpAndDiffTextsStayAsRecorded)
{
    const std::vector<DumpParameter> initial = Dump("");
    const std::vector<DumpParameter> changed = Dump(kChanges);
    ASSERT_FALSE(initial.empty());

    std::string diff;
    for (const DumpDifference &difference : DiffPerformances(initial, changed)) {
        diff += FormatDiffLine(difference) + "\n";
    }
    ASSERT_FALSE(diff.empty());

    EXPECT_EQ(golden::Compare("dump-initial.golden.txt", Text(initial)), "");
    EXPECT_EQ(golden::Compare("dump-changed.golden.txt", Text(changed)), "");
    EXPECT_EQ(golden::Compare("diff.golden.txt", diff), "");
}

// A chorus type no list names (05 30) as every screen of the editor shows it: as what it is, and
// with a page that offers its sixteen parameters by number over the raw two-byte range.
TEST_F(DumpGoldenTest, UnknownChorusTypeIsShownAsItIsWithEveryParameterByNumber)
{
    const std::vector<DumpParameter> dump = Dump("F0 43 10 7F 00 30 02 00 05 30 F7");
    std::vector<std::string> typeTexts;
    std::vector<std::string> pageTitles;
    std::vector<int> pageAddresses;
    for (const DumpParameter &parameter : dump) {
        if (parameter.address == 0x300200) {
            typeTexts.push_back(parameter.text);
        }
        if (parameter.section == "Chorus:Unknown Effect Type") {
            pageTitles.push_back(parameter.title);
            pageAddresses.push_back(parameter.address);
        }
    }
    ASSERT_FALSE(typeTexts.empty());
    for (const std::string &text : typeTexts) {
        EXPECT_EQ(text, "Unknown (05 30)");
    }
    std::vector<std::string> titles;
    std::vector<int> addresses;
    for (int i = 1; i <= 16; ++i) {
        titles.push_back("Param " + std::to_string(i));
        addresses.push_back(0x300200 + 2 * i);
    }
    EXPECT_EQ(pageTitles, titles);
    EXPECT_EQ(pageAddresses, addresses);
}

} // namespace

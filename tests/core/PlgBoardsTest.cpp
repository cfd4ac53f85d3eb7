/*
 * Checks the way of a plug-in board description into the editor, from a text file to bank lists
 * with names. InstallBoard turns a description into an installed file for one slot, rewriting bank
 * tokens so that each slot gets its own bank numbers and section names. CPlgBoards then reads the
 * installed files: the tests call LoadBoards first, which brings them into the shared CIniFile,
 * and LoadBoardBanks after it, which builds the banks and fills the name map. Slot indexes count
 * from zero, but file names and section names count from one, so index 1 is plg2.ini with [PLG2].
 */
#include "CaseName.h"
#include "ScratchFolder.h"
#include "device/BankNameMap.h"
#include "device/CPlgBoards.h"
#include "templates/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct TokenCase
{
    const char *name;
    std::string token;
    // Counts from zero, while the prefix in the result counts from one: index 0 gives P1.
    int slotIndex;
    std::string converted;
    std::string label;
};

class BankTokenTest : public testing::TestWithParam<TokenCase>
{};

TEST_P(BankTokenTest, Converts)
{
    const TokenCase &c = GetParam();
    const std::string converted = ConvertBankToken(c.token, c.slotIndex);
    EXPECT_EQ(converted, c.converted);
    // The label is taken from the converted entry, not from the token, so it carries the slot
    // prefix.
    EXPECT_EQ(BankEntryLabel(converted), c.label);
}

// USER becomes bank 63 with 24 plus the slot index; PRE1 to PRE3 become 63 with 70 + 3 * slot
// index + (number - 1), so PRE2 in slot index 2 gives 70 + 6 + 1 = 77. The match is exact: lower
// case, PRE4 or a trailing blank make the token an explicit entry, which is passed through
// unchanged in any slot.
INSTANTIATE_TEST_SUITE_P(
    Cases, BankTokenTest,
    testing::Values(TokenCase{"UserSlot1", "USER", 0, "63,24,P1-USER", "P1-USER"},
                    TokenCase{"UserSlot2", "USER", 1, "63,25,P2-USER", "P2-USER"},
                    TokenCase{"UserSlot3", "USER", 2, "63,26,P3-USER", "P3-USER"},
                    TokenCase{"Pre1Slot1", "PRE1", 0, "63,70,P1-PRE1", "P1-PRE1"},
                    TokenCase{"Pre2Slot1", "PRE2", 0, "63,71,P1-PRE2", "P1-PRE2"},
                    TokenCase{"Pre3Slot1", "PRE3", 0, "63,72,P1-PRE3", "P1-PRE3"},
                    TokenCase{"Pre1Slot2", "PRE1", 1, "63,73,P2-PRE1", "P2-PRE1"},
                    TokenCase{"Pre2Slot3", "PRE2", 2, "63,77,P3-PRE2", "P3-PRE2"},
                    TokenCase{"Pre3Slot3", "PRE3", 2, "63,78,P3-PRE3", "P3-PRE3"},
                    TokenCase{"LowerCaseIsExplicit", "user", 0, "user", "user"},
                    TokenCase{"Pre4IsExplicit", "PRE4", 0, "PRE4", "PRE4"},
                    TokenCase{"BlankAfterIsExplicit", "USER ", 0, "USER ", "USER "},
                    TokenCase{"ExplicitEntry", "63,30,My Bank", 1, "63,30,My Bank", "My Bank"},
                    TokenCase{"ExplicitShortEntry", "1,2,X", 0, "1,2,X", ""},
                    TokenCase{"Empty", "", 0, "", ""}),
    CaseName());

// Pairs a bank token with the section of the description that holds the names of that bank. An
// explicit entry uses its label, and a comma in first place does not make a token such an entry.
struct SectionCase
{
    const char *name;
    std::string token;
    std::string section;
};

class BankTokenSectionTest : public testing::TestWithParam<SectionCase>
{};

TEST_P(BankTokenSectionTest, Names)
{
    EXPECT_EQ(BankTokenSection(GetParam().token), GetParam().section);
}

INSTANTIATE_TEST_SUITE_P(Cases, BankTokenSectionTest,
                         testing::Values(SectionCase{"Named", "PRE1", "PRE1"},
                                         SectionCase{"Explicit", "63,30,My Bank", "My Bank"},
                                         SectionCase{"LeadingCommaOnly", ",abcdefg", ",abcdefg"},
                                         SectionCase{"Empty", "", ""}),
                         CaseName());

/// The example board: two banks, PRE1 and USER, each with its names section.
const char *const kAnSynth = "; AN board\r\n"
                             "[PLG]\r\nName=AN Synth\r\nTotal=2\r\n0=PRE1\r\n1=USER\r\n"
                             "[PRE1]\r\nTotal=3\r\n0=Ld:Analog\r\n1=Ba:Fat\r\n2=Pd:Warm\r\n"
                             "[USER]\r\nTotal=2\r\n0=Sc:Mine\r\n1=Ld:Too\r\n";

// What index 1 makes of the board above: the tokens become full entries, 70 + 3 * 1 = 73 for PRE1
// and 24 + 1 = 25 for USER, the sections take the matching P2- names, the comment line is gone and
// a blank line ends each section.
const char *const kAnSynthInSlot2 = "[PLG2]\r\n"
                                    "Name=AN Synth\r\nTotal=2\r\n0=63,73,P2-PRE1\r\n"
                                    "1=63,25,P2-USER\r\n\r\n"
                                    "[P2-PRE1]\r\nTotal=3\r\n0=Ld:Analog\r\n1=Ba:Fat\r\n"
                                    "2=Pd:Warm\r\n\r\n"
                                    "[P2-USER]\r\nTotal=2\r\n0=Sc:Mine\r\n1=Ld:Too\r\n\r\n";

class PlgBoardsTest : public testing::Test
{
  protected:
    PlgBoardsTest() : m_folder("caldera-plg-") {}
    // Writes a description into the same folder that receives the installed files, so it counts
    // among the folder's entries.
    std::string Describe(const std::string &fileName, const std::string &text)
    {
        const std::string path = m_folder.PathOf(fileName);
        ScratchFolder::Write(path, text);
        return path;
    }
    // Takes the slot number from one, unlike InstallBoard, which takes the index from zero.
    std::string Installed(int slotNumber) const
    {
        return ScratchFolder::Read(PlgBoardFilePath(m_folder.Path(), slotNumber));
    }

    ScratchFolder m_folder;
};

TEST_F(PlgBoardsTest, InstallsDescribedBoard)
{
    ASSERT_TRUE(InstallBoard(m_folder.Path(), 1, Describe("an.ini", kAnSynth)));
    EXPECT_EQ(PlgBoardFilePath(m_folder.Path(), 2), m_folder.PathOf("plg2.ini"));
    EXPECT_EQ(Installed(2), kAnSynthInSlot2);
}

// Without the conversion both boards would claim the same banks and sections. PRE1 gets 70 in the
// first slot and 70 + 3 * 2 = 76 in the third.
TEST_F(PlgBoardsTest, SameDescriptionInTwoSlotsGetsOwnBanks)
{
    const std::string path = Describe("an.ini", kAnSynth);
    ASSERT_TRUE(InstallBoard(m_folder.Path(), 0, path));
    ASSERT_TRUE(InstallBoard(m_folder.Path(), 2, path));
    const std::string slot1 = Installed(1);
    const std::string slot3 = Installed(3);
    EXPECT_NE(slot1.find("0=63,70,P1-PRE1\r\n1=63,24,P1-USER\r\n"), std::string::npos) << slot1;
    EXPECT_NE(slot1.find("[P1-USER]"), std::string::npos);
    EXPECT_NE(slot3.find("0=63,76,P3-PRE1\r\n1=63,26,P3-USER\r\n"), std::string::npos) << slot3;
    EXPECT_NE(slot3.find("[P3-PRE1]"), std::string::npos);
}

struct InstallCase
{
    const char *name;
    std::string description; // file content; "-" for no file at all
    std::string installed;   // in slot 1, "\n" line ends as built
};

class PlgInstallTest : public PlgBoardsTest, public testing::WithParamInterface<InstallCase>
{};

TEST_P(PlgInstallTest, WritesInstalledFile)
{
    const InstallCase &c = GetParam();
    const std::string path =
        c.description == "-" ? m_folder.PathOf("missing.ini") : Describe("d.ini", c.description);
    // The earlier content must be gone in each case, so a description that yields nothing still
    // counts as installed and replaces what was there.
    ScratchFolder::Write(PlgBoardFilePath(m_folder.Path(), 1), "old");
    ASSERT_TRUE(InstallBoard(m_folder.Path(), 0, path));
    std::string expected;
    for (char ch : c.installed) {
        // Installed files end their lines with CR LF whatever the description uses; the cases are
        // written with a plain line feed to stay readable.
        expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    }
    EXPECT_EQ(Installed(1), expected);
}

// An unusable description leaves just the section header, whereas one with a name but no banks
// also gets Total=0. A bank without a names section keeps its entry in the list, and gaps in a
// names section are filled up to Total. The binary case needs its length of 16, since it contains
// null bytes, and its literal is split because the E after \x7F would be read as another hex
// digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlgInstallTest,
    testing::Values(
        InstallCase{"MissingFileGivesHeaderOnly", "-", "[PLG1]\n"},
        InstallCase{"NoPlgSectionGivesHeaderOnly", "[Other]\nName=X\n", "[PLG1]\n"},
        InstallCase{"NotAnIniFile",
                    std::string("\x7F"
                                "ELF\x02\x01\x01\0\0\0binary",
                                16),
                    "[PLG1]\n"},
        InstallCase{"TextThatIsNoIni", "Hello, this is a letter.\nName=Nobody\n", "[PLG1]\n"},
        InstallCase{"MissingBankSectionIsLeftOut",
                    "[PLG]\nName=B\nTotal=2\n0=USER\n1=PRE2\n[PRE2]\nTotal=1\n0=Pd:One\n",
                    "[PLG1]\nName=B\nTotal=2\n0=63,24,P1-USER\n1=63,71,P1-PRE2\n\n"
                    "[P1-PRE2]\nTotal=1\n0=Pd:One\n\n"},
        InstallCase{"ExplicitEntryUsesItsLabel",
                    "[PLG]\nName=C\nTotal=1\n0=63,30,Extra\n[Extra]\nTotal=2\n0=A\n1=B\n",
                    "[PLG1]\nName=C\nTotal=1\n0=63,30,Extra\n\n[Extra]\nTotal=2\n0=A\n1=B\n\n"},
        InstallCase{"MissingNamesWrittenEmpty",
                    "[PLG]\nName=D\nTotal=1\n0=USER\n[USER]\nTotal=3\n1=Mid\n",
                    "[PLG1]\nName=D\nTotal=1\n0=63,24,P1-USER\n\n"
                    "[P1-USER]\nTotal=3\n0=\n1=Mid\n2=\n\n"},
        InstallCase{"NoBanks", "[PLG]\nName=E\n", "[PLG1]\nName=E\nTotal=0\n\n"}),
    CaseName());

TEST_F(PlgBoardsTest, RemoveAndLeaveUntouched)
{
    ASSERT_TRUE(InstallBoard(m_folder.Path(), 0, Describe("an.ini", kAnSynth)));
    ASSERT_TRUE(InstallBoard(m_folder.Path(), 1, Describe("an.ini", kAnSynth)));
    // Kept for comparison, to show that neither removing slot 1 nor the call with an empty path
    // changes this slot's file.
    const std::string slot2 = Installed(2);

    EXPECT_TRUE(InstallBoard(m_folder.Path(), 0, "(none)"));
    EXPECT_TRUE(InstallBoard(m_folder.Path(), 1, ""));
    EXPECT_EQ(Installed(1), "[PLG1]\r\nName=\r\nTotal=0\r\n");
    EXPECT_EQ(Installed(2), slot2) << "an empty path leaves the slot's file alone";
    // Valid indexes are 0 to 2; the ones just outside are refused even for a removal.
    EXPECT_FALSE(InstallBoard(m_folder.Path(), 3, "(none)"));
    EXPECT_FALSE(InstallBoard(m_folder.Path(), -1, "(none)"));
}

TEST_F(PlgBoardsTest, FailedInstallKeepsOldFile)
{
    ASSERT_TRUE(InstallBoard(m_folder.Path(), 1, Describe("an.ini", kAnSynth)));
    // The long name is copied into the installed file, which makes that file larger than the limit
    // below: the description has 448 bytes, so the limit is 348, and the name alone takes 400.
    const std::string big =
        "[PLG]\nName=Big\nTotal=1\n0=USER\n[USER]\nTotal=1\n0=" + std::string(400, 'x') + "\n";
    // Must be written before the limit applies, or the description itself would not fit.
    const std::string path = Describe("big.ini", big);
    {
        // The inner block ends the limit before the folder is checked.
        FileSizeLimit full(static_cast<rlim_t>(big.size() - 100));
        ASSERT_TRUE(full.Active());
        EXPECT_FALSE(InstallBoard(m_folder.Path(), 1, path));
    }
    EXPECT_EQ(Installed(2), kAnSynthInSlot2);
    // The three are an.ini, big.ini and plg2.ini.
    EXPECT_EQ(m_folder.Entries(), 3U) << "temporary file left behind";
    EXPECT_FALSE(InstallBoard(m_folder.PathOf("no-such-folder"), 0, "(none)"));
}

TEST_F(PlgBoardsTest, LoadsBoardsAndTheirBanks)
{
    ASSERT_TRUE(InstallBoard(m_folder.Path(), 1, Describe("an.ini", kAnSynth)));
    ASSERT_TRUE(InstallBoard(m_folder.Path(), 2, "(none)"));
    // Names read from the board's user bank replace those of the description.
    ScratchFolder::Write(m_folder.PathOf("3F19.ini"),
                         "\r\n[P2-USER]\r\n0=Sc:From Synth\r\nHex=0\r\nSize=2\r\nTotal=128\r\n");

    CIniFile store;
    store.LoadText("[VOICES]\nTotal=1\nSize=2\n0=63,00,PRE1\n");
    CPlgBoards boards;
    boards.LoadBoards(store, m_folder.Path());
    // A slot that never had a file has an empty name, unlike a slot whose board was removed, which
    // reads "(none)".
    EXPECT_EQ(boards.GetBoardName(0), "") << "no installed file";
    EXPECT_EQ(boards.GetBoardName(1), "AN Synth");
    EXPECT_EQ(boards.GetBoardName(2), "(none)");
    EXPECT_NE(store.FindSection("VOICES"), nullptr) << "other lists stay";

    BankNameMap names;
    boards.LoadBoardBanks(store, names, m_folder.Path());
    EXPECT_TRUE(boards.GetBanks(0).Empty());
    EXPECT_TRUE(boards.GetBanks(2).Empty());
    const BankVector &banks = boards.GetBanks(1);
    ASSERT_EQ(banks.Size(), 2U);
    EXPECT_EQ(banks.GetAt(0).bank.GetBankKey(), 0x3F49);
    EXPECT_EQ(banks.GetAt(1).bank.GetBankKey(), 0x3F19);
    EXPECT_EQ(names.GetBankName(0x3F49, true), "P2-PRE1");
    EXPECT_EQ(names.GetBankName(0x3F19, true), "P2-USER");
    EXPECT_EQ(banks.GetAt(0).programCount, 3);
    EXPECT_EQ(banks.GetAt(0).GetName(1), "Ba:Fat");
    // The file replaces the whole section and does not merge with it: the total is 128 instead of
    // 2, and program 1 shows "---" although the description calls it Ld:Too.
    EXPECT_EQ(banks.GetAt(1).programCount, 128);
    EXPECT_EQ(banks.GetAt(1).GetName(0), "Sc:From Synth");
    EXPECT_EQ(banks.GetAt(1).GetName(1), "---");
    EXPECT_THROW(boards.GetBanks(3), std::out_of_range);
}

TEST_F(PlgBoardsTest, ReinstalledBoardDoesNotShowNamesOfTheOldOne)
{
    ASSERT_TRUE(InstallBoard(m_folder.Path(), 0, Describe("an.ini", kAnSynth)));
    CIniFile store;
    // The instrument has a PRE1 list of its own, which the board's bank must neither pick up nor
    // remove.
    store.LoadText("[PRE1]\nTotal=128\n0=Ap:Full Grand\n");
    CPlgBoards boards;
    BankNameMap names;
    boards.LoadBoards(store, m_folder.Path());
    boards.LoadBoardBanks(store, names, m_folder.Path());
    ASSERT_EQ(boards.GetBanks(0).GetAt(0).GetName(0), "Ld:Analog");

    // The new board has a PRE1 bank too, but its description holds no names for it.
    ASSERT_TRUE(InstallBoard(m_folder.Path(), 0,
                             Describe("new.ini", "[PLG]\nName=New\nTotal=1\n0=PRE1\n")));
    boards.LoadBoards(store, m_folder.Path());
    boards.LoadBoardBanks(store, names, m_folder.Path());
    ASSERT_EQ(boards.GetBanks(0).Size(), 1U);
    // Neither Ld:Analog from the previous board nor Ap:Full Grand from the instrument's list may
    // show through. That works because loading drops the old board's sections, as the next two
    // checks confirm.
    EXPECT_EQ(boards.GetBanks(0).GetAt(0).GetName(0), "---");
    EXPECT_EQ(store.FindSection("P1-PRE1"), nullptr);
    EXPECT_EQ(store.FindSection("P1-USER"), nullptr);
    EXPECT_NE(store.FindSection("PRE1"), nullptr) << "the instrument's own lists stay";

    // A slot whose file is gone keeps what it had.
    std::filesystem::remove(PlgBoardFilePath(m_folder.Path(), 1));
    // A missing file is not the same as a removed board: removal writes a file with an empty name,
    // while here there is nothing to read and the loaded state stays.
    boards.LoadBoards(store, m_folder.Path());
    EXPECT_EQ(boards.GetBoardName(0), "New");
    EXPECT_NE(store.FindSection("PLG1"), nullptr);
}

struct BoardNameCase
{
    const char *name;
    std::string description; // "(none)" removes
    std::string boardName;
};

class PlgBoardNameTest : public PlgBoardsTest, public testing::WithParamInterface<BoardNameCase>
{};

TEST_P(PlgBoardNameTest, NamesSlotAfterReinstall)
{
    const BoardNameCase &c = GetParam();
    // Each case starts with a loaded board, so a name or bank that survives the second load is
    // noticed.
    ASSERT_TRUE(InstallBoard(m_folder.Path(), 0, Describe("an.ini", kAnSynth)));
    CIniFile store;
    CPlgBoards boards;
    BankNameMap names;
    boards.LoadBoards(store, m_folder.Path());
    boards.LoadBoardBanks(store, names, m_folder.Path());
    ASSERT_EQ(boards.GetBoardName(0), "AN Synth");
    ASSERT_EQ(boards.GetBanks(0).Size(), 2U);

    const std::string path =
        c.description == "(none)" ? c.description : Describe("new.ini", c.description);
    ASSERT_TRUE(InstallBoard(m_folder.Path(), 0, path));
    boards.LoadBoards(store, m_folder.Path());
    boards.LoadBoardBanks(store, names, m_folder.Path());
    EXPECT_EQ(boards.GetBoardName(0), c.boardName);
    // A slot without a board must have lost the two banks of AN Synth as well as its name.
    if (c.boardName == "(none)") {
        EXPECT_TRUE(boards.GetBanks(0).Empty());
    }
}

// An installed file without a usable name reads as "(none)", whether the name is absent, empty or
// literally that text. A board with a name but no banks still counts as present.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlgBoardNameTest,
    testing::Values(BoardNameCase{"Removed", "(none)", "(none)"},
                    BoardNameCase{"NoPlgSection", "just text\n", "(none)"},
                    BoardNameCase{"EmptyName", "[PLG]\nName=\nTotal=0\n", "(none)"},
                    BoardNameCase{"NameIsNone", "[PLG]\nName=(none)\nTotal=0\n", "(none)"},
                    BoardNameCase{"OtherBoard", "[PLG]\nName=VL Board\nTotal=0\n", "VL Board"}),
    CaseName());

} // namespace

/*
 * Checks how banks and patches are numbered, named, stepped through and stored in names files. A
 * bank key holds the MSB in its high byte and the LSB in its low byte; a patch code appends the
 * program as a third byte. The early groups are value tables run through parameterized tests, and
 * each row states one input with its full expected result. The stepping tests build their lists
 * with MakeBanks, while the file tests share a scratch folder and a name map, because a names file
 * is accepted only if its section carries the name that the map gives the bank.
 */
#include "device/Bank.h"

#include "CaseName.h"
#include "ScratchFolder.h"
#include "device/BankInfo.h"
#include "device/BankNameMap.h"
#include "device/BankVector.h"
#include "device/Patch.h"
#include "templates/IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Bank keys of the built-in lists.
constexpr int kPre1 = 0x3F00;
// The key is MSB * 256 + LSB, so 0x3F08 is bank 63/8, and kPre1 with 0x3F00 is bank 63/0.
constexpr int kUser1 = 0x3F08;
constexpr int kGm = 0x0000;

// Names go to programs 0, 1, 2 and so on. Programs past the end of the list keep the name the new
// bank gave them, so a row can describe a large bank with just the few names it needs.
std::unique_ptr<BankInfo> MakeBank(int key, int count, const std::vector<std::string> &names = {})
{
    auto bank = std::make_unique<BankInfo>(key, count);
    for (std::size_t i = 0; i < names.size(); ++i) {
        bank->SetName(static_cast<int>(i), names[i]);
    }
    return bank;
}

// ---------------------------------------------------------------------------------------------
// Program and bank numbers as text

struct NumberCase
{
    const char *name;
    int program;
    int style;
    std::string text;
};

class PatchNumberTest : public testing::TestWithParam<NumberCase>
{};

// Style 0 gives the program plus one in three digits. Style 1 gives a letter for each group of 16
// and a position from 01 to 16: 17 / 16 is 1, hence B, and 17 % 16 + 1 is 2, hence B02. Style 2
// joins both, with the letter form in parentheses.
TEST_P(PatchNumberTest, Formats)
{
    EXPECT_EQ(FormatPatchNumber(GetParam().program, GetParam().style), GetParam().text);
}

// The last row fixes the fallback: a style outside 0 to 2 formats as style 0, so program 5 with
// style 7 reads 006.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatchNumberTest,
    testing::Values(NumberCase{"Number0", 0, 0, "001"}, NumberCase{"Number17", 17, 0, "018"},
                    NumberCase{"Number127", 127, 0, "128"}, NumberCase{"Letter0", 0, 1, "A01"},
                    NumberCase{"Letter15", 15, 1, "A16"}, NumberCase{"Letter16", 16, 1, "B01"},
                    NumberCase{"Letter17", 17, 1, "B02"}, NumberCase{"Letter127", 127, 1, "H16"},
                    NumberCase{"Both0", 0, 2, "001 (A01)"},
                    NumberCase{"Both17", 17, 2, "018 (B02)"},
                    NumberCase{"Both127", 127, 2, "128 (H16)"},
                    NumberCase{"UnknownStyleIsNumber", 5, 7, "006"}),
    CaseName());

// The flag selects between the map's name and the number. A key missing from the map falls back to
// the number even when the name was asked for, so callers get a readable text either way.
TEST(BankNameTest, MapOrNumber)
{
    BankNameMap names;
    names.Set(kPre1, "PRE1");
    EXPECT_EQ(names.GetBankName(kPre1, true), "PRE1");
    EXPECT_EQ(names.GetBankName(kPre1, false), "063/000");
    EXPECT_EQ(names.GetBankName(kUser1, true), "063/008") << "a key the lists never named";
    EXPECT_EQ(Bank(127, 127).FormatBankNumber(), "127/127");
}

// ---------------------------------------------------------------------------------------------
// Patch codes

struct CodeCase
{
    const char *name;
    int code;
    bool valid;
    int msb;
    int lsb;
    int program;
};

// TEST_P and the plain TEST below can both use this suite name, because the parameterized cases
// are registered under their instantiation prefix, Cases.
class PatchCodeTest : public testing::TestWithParam<CodeCase>
{};

TEST_P(PatchCodeTest, SetsFromCodeAndBack)
{
    const CodeCase &c = GetParam();
    // The patch starts out valid with values that no row expects, so a SetCode that left a part
    // untouched would show up as a leftover 3, 1 or 2.
    Patch patch(3, Bank(1, 2));
    patch.SetCode(c.code);
    EXPECT_EQ(patch.IsValid(), c.valid);
    EXPECT_EQ(patch.bank.high, c.msb);
    EXPECT_EQ(patch.bank.low, c.lsb);
    EXPECT_EQ(patch.program, c.program);
    // A valid code must come back unchanged, while an invalid one comes back as -1, whatever the
    // input was. 0x3F0880, for example, has program byte 0x80, which is 128 and beyond the limit
    // of 127.
    EXPECT_EQ(patch.GetCode(), c.valid ? c.code : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatchCodeTest,
    testing::Values(CodeCase{"User1Program5", 0x3F0805, true, 63, 8, 5},
                    CodeCase{"GmProgram0", 0x000000, true, 0, 0, 0},
                    CodeCase{"MastersProgram127", 0x7F7F7F, true, 127, 127, 127},
                    CodeCase{"Program128IsInvalid", 0x3F0880, false, -1, -1, -1},
                    CodeCase{"Program255IsInvalid", 0x3F08FF, false, -1, -1, -1},
                    CodeCase{"MsbAbove127IsInvalid", 0x800005, false, -1, -1, -1},
                    CodeCase{"LsbAbove127IsInvalid", 0x3F8005, false, -1, -1, -1},
                    CodeCase{"MinusOneIsInvalid", -1, false, -1, -1, -1}),
    CaseName());

TEST(PatchCodeTest, CodeOfWorkedExample)
{
    // 63 * 65536 + 8 * 256 + 5 is 4128768 + 2048 + 5, which makes 4130821. The next three lines
    // spoil one part each: program too high, program negative, and a default bank, which counts as
    // invalid.
    EXPECT_EQ(Patch(5, Bank(63, 8)).GetCode(), 4130821);
    EXPECT_EQ(Patch(128, Bank(63, 8)).GetCode(), -1);
    EXPECT_EQ(Patch(-1, Bank(63, 8)).GetCode(), -1);
    EXPECT_EQ(Patch(5, Bank()).GetCode(), -1);
}

// ---------------------------------------------------------------------------------------------
// Patch texts

/// Names banks like a device that shows no bank name for one key without the map.
class SilentBankNames : public BankNameMap
{
  public:
    // Just the combination of no map and key 0x7F7F gives an empty text; other calls go to the
    // base class. The row EmptyBankNameLeavesPatchAlone depends on this to reach the case where no
    // bank prefix is written.
    std::string GetBankName(int bankKey, bool useMap) const override
    {
        return !useMap && bankKey == 0x7F7F ? std::string()
                                            : BankNameMap::GetBankName(bankKey, useMap);
    }
};

// The full text is the bank name, a colon and the patch text. The colon goes away together with an
// empty bank name, and an invalid program or bank empties both texts.
struct TextCase
{
    const char *name;
    Patch patch;
    bool withDevice;
    bool withBanks;
    bool bankNames;
    bool patchNames;
    int style;
    std::string patchText;
    std::string fullText;
};

class PatchTextTest : public testing::TestWithParam<TextCase>
{
  protected:
    // The three banks cover different reasons for showing a number: "---" and an empty name in the
    // first, and a count of just 16 in the last. kUser1 is left out of the name map on purpose of
    // the rows that expect 063/008.
    PatchTextTest()
    {
        m_names.Set(kPre1, "PRE1");
        m_names.Set(0x7F7F, "MASTER");
        m_banks.Add(MakeBank(kPre1, 128, {"Ap:Full Grand", "---", ""}));
        m_banks.Add(MakeBank(0x7F7F, 128, {"Mst:One"}));
        m_banks.Add(MakeBank(kUser1, 16, {"Ld:Short"}));
    }
    SilentBankNames m_names;
    BankVector m_banks;
};

TEST_P(PatchTextTest, Texts)
{
    const TextCase &c = GetParam();
    // A null bank list or a null device is a legal argument here. Without banks the patch shows as
    // a number; without a device the bank does, even if its name was asked for.
    const BankVector *banks = c.withBanks ? &m_banks : nullptr;
    const IBankNames *device = c.withDevice ? &m_names : nullptr;
    EXPECT_EQ(c.patch.GetPatchText(banks, c.patchNames, c.style), c.patchText);
    EXPECT_EQ(c.patch.GetFullText(device, banks, c.bankNames, c.patchNames, c.style), c.fullText);
}

// ProgramBeyondBankCount traces as follows: program 20 is past the 16 programs of bank 63/8, so
// its number is shown, and 20 / 16 = 1 with remainder 4 gives B05. In BankNotListed the bank is
// missing from the list altogether and the number appears for the same reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatchTextTest,
    testing::Values(
        TextCase{"Named", Patch(0, Bank(63, 0)), true, true, true, true, 1, "Ap:Full Grand",
                 "PRE1:Ap:Full Grand"},
        TextCase{"NumbersWithoutMap", Patch(0, Bank(63, 0)), true, true, false, false, 1, "A01",
                 "063/000:A01"},
        TextCase{"DashesShowNumber", Patch(1, Bank(63, 0)), true, true, true, true, 2, "002 (A02)",
                 "PRE1:002 (A02)"},
        TextCase{"EmptyNameShowsNumber", Patch(2, Bank(63, 0)), true, true, true, true, 0, "003",
                 "PRE1:003"},
        TextCase{"NoBankVector", Patch(0, Bank(63, 0)), true, false, true, true, 0, "001",
                 "PRE1:001"},
        TextCase{"BankNotListed", Patch(4, Bank(63, 9)), true, true, true, true, 1, "A05",
                 "063/009:A05"},
        TextCase{"ProgramBeyondBankCount", Patch(20, Bank(63, 8)), true, true, true, true, 1, "B05",
                 "063/008:B05"},
        TextCase{"NoDeviceShowsBankNumber", Patch(0, Bank(63, 0)), false, true, true, true, 1,
                 "Ap:Full Grand", "063/000:Ap:Full Grand"},
        TextCase{"EmptyBankNameLeavesPatchAlone", Patch(0, Bank(127, 127)), true, true, false, true,
                 0, "Mst:One", "Mst:One"},
        TextCase{"InvalidProgram", Patch(-1, Bank(63, 0)), true, true, true, true, 0, "", ""},
        TextCase{"Program128", Patch(128, Bank(63, 0)), true, true, true, true, 0, "", ""},
        TextCase{"InvalidBank", Patch(0, Bank()), true, true, true, true, 0, "", ""}),
    CaseName());

// ---------------------------------------------------------------------------------------------
// Stepping through programs and banks

enum class Step
{
    NextPatch,
    PreviousPatch,
    NextBank,
    PreviousBank,
    SetFirst
};

// Both patches are given in full, so a row also pins down the part that must not change, such as
// the program when the bank moves on.
struct StepCase
{
    const char *name;
    const char *banks; // letters of the list below, in order
    Patch start;
    Step step;
    Patch expected;
};

/// A (63,0) 128 programs, B (63,8) 64 programs, C (0,0) 128 programs.
BankVector MakeBanks(const std::string &letters)
{
    BankVector banks;
    for (char letter : letters) {
        switch (letter) {
        case 'A':
            banks.Add(MakeBank(kPre1, 128));
            break;
        case 'B':
            banks.Add(MakeBank(kUser1, 64));
            break;
        // Every letter other than A and B lands here, so a mistyped letter in a row yields bank
        // 0/0 and no error.
        default:
            banks.Add(MakeBank(kGm, 128));
            break;
        }
    }
    return banks;
}

class PatchStepTest : public testing::TestWithParam<StepCase>
{};

TEST_P(PatchStepTest, Steps)
{
    const StepCase &c = GetParam();
    // The list is const because stepping changes the patch alone. An empty letter string gives an
    // empty list, which the step methods must accept.
    const BankVector banks = MakeBanks(c.banks);
    Patch patch = c.start;
    switch (c.step) {
    case Step::NextPatch:
        patch.NextPatch(banks);
        break;
    case Step::PreviousPatch:
        patch.PreviousPatch(banks);
        break;
    case Step::NextBank:
        patch.NextBank(banks);
        break;
    case Step::PreviousBank:
        patch.PreviousBank(banks);
        break;
    case Step::SetFirst:
        patch.SetFirst(banks);
        break;
    }
    EXPECT_EQ(patch.program, c.expected.program);
    EXPECT_EQ(patch.bank.high, c.expected.bank.high);
    EXPECT_EQ(patch.bank.low, c.expected.bank.low);
}

const Bank kA(63, 0);
const Bank kB(63, 8);
const Bank kC(0, 0);

// Stepping by patch crosses into the neighbouring bank at either end: from 127 in A to 0 in B, or
// from 0 in C back to 63, the last program of B. Stepping by bank keeps the program unless the new
// bank is too short, so 100 in A becomes 63 in B. An invalid patch goes to program 0 of the first
// bank in both directions. With an empty list there is no bank to move to, so just the program
// becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatchStepTest,
    testing::Values(
        StepCase{"NextWithinBank", "ABC", Patch(5, kA), Step::NextPatch, Patch(6, kA)},
        StepCase{"NextFromLastGoesToNextBank", "ABC", Patch(127, kA), Step::NextPatch,
                 Patch(0, kB)},
        StepCase{"NextFromLastOfShortBank", "ABC", Patch(63, kB), Step::NextPatch, Patch(0, kC)},
        StepCase{"NextFromLastOfLastBankWrapsToFirst", "ABC", Patch(127, kC), Step::NextPatch,
                 Patch(0, kA)},
        StepCase{"PreviousWithinBank", "ABC", Patch(6, kB), Step::PreviousPatch, Patch(5, kB)},
        StepCase{"PreviousFromZeroGoesToLastOfPreviousBank", "ABC", Patch(0, kB),
                 Step::PreviousPatch, Patch(127, kA)},
        StepCase{"PreviousIntoShortBankClamps", "ABC", Patch(0, kC), Step::PreviousPatch,
                 Patch(63, kB)},
        StepCase{"PreviousFromFirstWrapsToLastOfLastBank", "ABC", Patch(0, kA), Step::PreviousPatch,
                 Patch(127, kC)},
        StepCase{"PreviousFromFirstWrapsIntoShortLastBank", "AB", Patch(0, kA), Step::PreviousPatch,
                 Patch(63, kB)},
        StepCase{"NextBankKeepsProgram", "ABC", Patch(10, kA), Step::NextBank, Patch(10, kB)},
        StepCase{"NextBankClampsIntoShortBank", "ABC", Patch(100, kA), Step::NextBank,
                 Patch(63, kB)},
        StepCase{"NextBankWraps", "ABC", Patch(7, kC), Step::NextBank, Patch(7, kA)},
        StepCase{"PreviousBankWraps", "ABC", Patch(7, kA), Step::PreviousBank, Patch(7, kC)},
        StepCase{"BankNotListedStays", "ABC", Patch(100, Bank(63, 9)), Step::NextBank,
                 Patch(100, Bank(63, 9))},
        StepCase{"SingleBankNextBankStays", "A", Patch(9, kA), Step::NextBank, Patch(9, kA)},
        StepCase{"SingleBankPreviousBankStays", "A", Patch(9, kA), Step::PreviousBank,
                 Patch(9, kA)},
        StepCase{"SingleBankNextWrapsInBank", "A", Patch(127, kA), Step::NextPatch, Patch(0, kA)},
        StepCase{"SingleBankPreviousWrapsInBank", "A", Patch(0, kA), Step::PreviousPatch,
                 Patch(127, kA)},
        StepCase{"SingleShortBankPreviousWrapsToItsLast", "B", Patch(0, kB), Step::PreviousPatch,
                 Patch(63, kB)},
        StepCase{"InvalidPatchNextGoesToFirst", "BC", Patch(-1, Bank()), Step::NextPatch,
                 Patch(0, kB)},
        StepCase{"InvalidPatchPreviousGoesToFirst", "BC", Patch(128, kC), Step::PreviousPatch,
                 Patch(0, kB)},
        StepCase{"EmptyListKeepsBank", "", Patch(-1, kC), Step::NextPatch, Patch(0, kC)},
        StepCase{"SetFirst", "CA", Patch(50, kA), Step::SetFirst, Patch(0, kC)}),
    CaseName());

// The list has 128 + 64 + 128 = 320 programs, so 320 steps must visit each one once and end at the
// start.
TEST(PatchStepTest, WalksEveryProgramOnceAroundTheList)
{
    const BankVector banks = MakeBanks("ABC");
    Patch patch(0, kA);
    std::vector<int> seen;
    for (int i = 0; i < banks.TotalPrograms(); ++i) {
        // The code is stored before the step, so the start itself is counted and the final
        // position, which equals the start, is not counted twice.
        seen.push_back(patch.GetCode());
        patch.NextPatch(banks);
    }
    EXPECT_EQ(patch, Patch(0, kA)) << "the walk returns to its start";
    // adjacent_find compares neighbours only, so equal codes have to be brought together by
    // sorting first.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a program twice";
    for (int i = 0; i < banks.TotalPrograms(); ++i) {
        patch.PreviousPatch(banks);
    }
    EXPECT_EQ(patch, Patch(0, kA)) << "stepping back retraces the walk";
}

// ---------------------------------------------------------------------------------------------
// Names lists and bank lists

struct NamesCase
{
    const char *name;
    std::string section; // lines after "[L]"
    int count;
    std::vector<std::string> firstNames;
};

class LoadNamesTest : public testing::TestWithParam<NamesCase>
{};

TEST_P(LoadNamesTest, Loads)
{
    const NamesCase &c = GetParam();
    CIniFile store;
    // The section header is put in front of every row's text, so FindSection has a section to
    // return and its result can be dereferenced below.
    store.LoadText("[L]\n" + c.section);
    BankInfo bank(kUser1);
    // These names are there to be replaced. OldNamesCleared gives a total but no entries, and
    // program 0 must then read "---" and not "old".
    bank.SetName(0, "old");
    bank.SetName(100, "old");
    bank.LoadNames(*store.FindSection("L"));
    EXPECT_EQ(bank.programCount, c.count);
    for (std::size_t i = 0; i < c.firstNames.size(); ++i) {
        EXPECT_EQ(bank.GetName(static_cast<int>(i)), c.firstNames[i]) << "program " << i;
    }
    // An index equal to the count is already out of range and yields an empty text, as a negative
    // one does. That differs from "---", which marks a program inside the range without a name.
    EXPECT_EQ(bank.GetName(c.count), "") << "beyond the count";
    EXPECT_EQ(bank.GetName(-1), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadNamesTest,
    testing::Values(NamesCase{"Names",
                              "Total=3\n0=Ap:One\n1=Kb:Two\n2=Or:Three",
                              3,
                              {"Ap:One", "Kb:Two", "Or:Three"}},
                    NamesCase{"MissingEntriesAreDashes",
                              "Total=4\n1=Kb:Two",
                              4,
                              {"---", "Kb:Two", "---", "---"}},
                    NamesCase{"EntriesBeyondTotalIgnored", "Total=1\n0=A\n1=B", 1, {"A"}},
                    NamesCase{"EmptyValueKept", "Total=2\n0=\n1=B", 2, {"", "B"}},
                    NamesCase{"NoTotalGivesOne", "0=A\n1=B", 1, {"A"}},
                    NamesCase{"ZeroTotalGivesOne", "Total=0\n0=A", 1, {"A"}},
                    NamesCase{"LargeTotalClampedTo128", "Total=300\n127=Last", 128, {"---"}},
                    NamesCase{"OldNamesCleared", "Total=128", 128, {"---"}}),
    CaseName());

TEST(BankVectorTest, IndexTotalAndAccess)
{
    BankVector banks = MakeBanks("AB");
    // The invalid bank is an ordinary list member: it can be found by its key and adds its default
    // 128 programs to the total.
    banks.Add(std::make_unique<BankInfo>(kInvalidBankKey));
    EXPECT_EQ(banks.IndexOfKey(kUser1), 1);
    EXPECT_EQ(banks.IndexOfKey(kGm), -1);
    EXPECT_EQ(banks.IndexOfKey(kInvalidBankKey), 2) << "the invalid bank is found by FFFF";
    EXPECT_EQ(banks.TotalPrograms(), 128 + 64 + 128);
    // Three banks occupy indices 0 to 2, so 3 is the first index that must throw.
    EXPECT_THROW(banks.GetAt(3), std::out_of_range);
    banks.Clear();
    EXPECT_EQ(banks.Size(), 0U);
    EXPECT_EQ(banks.IndexOfKey(kUser1), -1);
}

// The map supplies the section name when a file is written and the name to compare when it is
// read, so both sides of a round trip have to use the same map.
class BankFilesTest : public testing::Test
{
  protected:
    BankFilesTest() : m_folder("caldera-banks-")
    {
        m_names.Set(kUser1, "USER1");
        m_names.Set(kPre1, "PRE1");
    }
    ScratchFolder m_folder;
    BankNameMap m_names;
};

TEST_F(BankFilesTest, LoadsListWithBuiltInNamesAndNamesFiles)
{
    CIniFile store;
    // A list entry consists of MSB, LSB and name, and the section of that name holds the patch
    // names. Entry 3 is out of range with MSB 128, entry 4 has no numbers at all, and the entries
    // for GM and USER2 have no section of their own.
    store.LoadText(";MOTIF ES\n"
                   "[VOICES]\nTotal=6\nSize=2\n"
                   "0=63,00,PRE1\n1=00,00,GM\n2=63,08,USER1\n3=128,00,BAD\n4=Plain\n5=63,09,USER2\n"
                   "[PRE1]\nTotal=128\n0=Ap:Full Grand\n1=Ap:Bright\n"
                   "[USER1]\nTotal=128\n0=Builtin\n");
    // Names read from the instrument earlier replace the built-in ones.
    BankInfo saved(kUser1);
    saved.SetName(0, "Ld:From Synth");
    saved.SetName(127, "Pd:Last");
    BankNameMap savedNames;
    savedNames.Set(kUser1, "USER1");
    ASSERT_TRUE(saved.SaveNamesFile(m_folder.Path(), savedNames));

    // The map starts empty, so the names checked below can come only from the list. The bank list
    // starts with one bank, which Load must drop: keeping it would give a size of 6.
    BankNameMap names;
    BankVector banks = MakeBanks("C");
    banks.Load(store, "VOICES", names, m_folder.Path());

    ASSERT_EQ(banks.Size(), 5U) << "the entry with 128 is skipped";
    EXPECT_EQ(banks.GetAt(0).bank.GetBankKey(), kPre1);
    EXPECT_EQ(banks.GetAt(1).bank.GetBankKey(), kGm);
    EXPECT_EQ(banks.GetAt(2).bank.GetBankKey(), kUser1);
    // Skipping entry 3 closes the gap, so entry 4 sits at index 3 and entry 5 at index 4. List
    // positions therefore need not match the entry numbers.
    EXPECT_EQ(banks.GetAt(3).bank.GetBankKey(), kInvalidBankKey) << "a label-only entry";
    EXPECT_EQ(banks.GetAt(4).bank.GetBankKey(), 0x3F09);

    EXPECT_EQ(names.GetBankName(kPre1, true), "PRE1");
    EXPECT_EQ(names.GetBankName(kGm, true), "GM");
    EXPECT_EQ(names.GetBankName(kInvalidBankKey, true), "Plain");
    std::string unused;
    // The skipped 128,00 would have had the key 128 * 256 = 0x8000.
    EXPECT_FALSE(names.Lookup(0x8000, unused)) << "a skipped entry names no bank";

    EXPECT_EQ(banks.GetAt(0).GetName(0), "Ap:Full Grand");
    EXPECT_EQ(banks.GetAt(0).GetName(2), "---");
    EXPECT_EQ(banks.GetAt(1).GetName(0), "---") << "no list named GM";
    // The saved file wins over the built-in section, which calls this program "Builtin". It is
    // accepted because its section name USER1 equals the name that the list gives this bank.
    EXPECT_EQ(banks.GetAt(2).GetName(0), "Ld:From Synth");
    EXPECT_EQ(banks.GetAt(2).GetName(127), "Pd:Last");
    EXPECT_EQ(banks.GetAt(4).GetName(0), "---");
    EXPECT_EQ(banks.TotalPrograms(), 5 * 128);
}

// The store has no VOICES section. Load still empties the list, so banks of an earlier load do not
// survive a failed one.
TEST_F(BankFilesTest, MissingListLeavesListEmpty)
{
    CIniFile store;
    BankVector banks = MakeBanks("AB");
    banks.Load(store, "VOICES", m_names, m_folder.Path());
    EXPECT_TRUE(banks.Empty());
}

// The file name is the key in four upper-case hex digits with leading zeros, so bank 0/0 becomes
// 0000.ini and the invalid bank has a file name too.
TEST_F(BankFilesTest, PathsAreTheKeyInHex)
{
    EXPECT_EQ(BankNamesFilePath(m_folder.Path(), kUser1), m_folder.PathOf("3F08.ini"));
    EXPECT_EQ(BankNamesFilePath(m_folder.Path(), 0x7F7F), m_folder.PathOf("7F7F.ini"));
    EXPECT_EQ(BankNamesFilePath(m_folder.Path(), kGm), m_folder.PathOf("0000.ini"));
    EXPECT_EQ(BankNamesFilePath(m_folder.Path(), BankInfo(kInvalidBankKey).bank.GetBankKey()),
              m_folder.PathOf("FFFF.ini"));
}

TEST_F(BankFilesTest, FileHoldsLinesInKeyOrderWithCrLf)
{
    // Twelve programs are the smallest useful number here, as keys 10 and 11 show that lines are
    // sorted as text: they come between 1 and 2.
    BankInfo bank(kUser1, 12);
    for (int i = 0; i < 12; ++i) {
        bank.SetName(i, "N" + std::to_string(i));
    }
    ASSERT_TRUE(bank.SaveNamesFile(m_folder.Path(), m_names));
    EXPECT_EQ(ScratchFolder::Read(m_folder.PathOf("3F08.ini")),
              "\r\n[USER1]\r\n"
              "0=N0\r\n1=N1\r\n10=N10\r\n11=N11\r\n2=N2\r\n3=N3\r\n4=N4\r\n5=N5\r\n6=N6\r\n7=N7\r\n"
              "8=N8\r\n9=N9\r\nHex=0\r\nSize=2\r\nTotal=12\r\n\r\n\r\n");
}

TEST_F(BankFilesTest, FullBankOrdersHundredsBetweenTens)
{
    const BankInfo bank(kUser1);
    const CIniSection section = bank.MakeNamesSection(m_names);
    std::vector<std::string> keys;
    for (const auto &[key, line] : section.lines) {
        keys.push_back(key);
    }
    // 128 programs plus the lines Hex, Size and Total make 131.
    ASSERT_EQ(keys.size(), 131U);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 6),
              (std::vector<std::string>{"0", "1", "10", "100", "101", "102"}));
    // Digits sort before letters, so the three named lines follow the last program, 99.
    EXPECT_EQ(std::vector<std::string>(keys.end() - 4, keys.end()),
              (std::vector<std::string>{"99", "Hex", "Size", "Total"}));
}

TEST_F(BankFilesTest, RoundTripKeepsCountAndNames)
{
    BankInfo bank(kUser1, 100);
    // The names are chosen to strain the line format: an empty value, an equals sign with spaces
    // around it, and a semicolon, which also starts a comment line in these files.
    bank.SetName(0, "Ap:Full Grand");
    bank.SetName(1, "");
    bank.SetName(57, "Se:Odd = Name");
    bank.SetName(99, "Last;One");
    ASSERT_TRUE(bank.SaveNamesFile(m_folder.Path(), m_names));

    // This bank starts with the default 128 programs, so the 100 checked below must come from the
    // file.
    BankInfo read(kUser1);
    ASSERT_TRUE(read.LoadNamesFile(m_folder.Path(), m_names));
    EXPECT_EQ(read.programCount, 100);
    EXPECT_EQ(read.names, bank.names);
}

// The path depends on the key alone, so both maps lead to 3F08.ini. The section name is what tells
// the files apart, and on a mismatch the load fails and leaves the names as they were.
TEST_F(BankFilesTest, FileOfAnotherBankNameIsIgnored)
{
    BankNameMap otherNames;
    otherNames.Set(kUser1, "SOMETHING ELSE");
    BankInfo bank(kUser1);
    bank.SetName(0, "Foreign");
    ASSERT_TRUE(bank.SaveNamesFile(m_folder.Path(), otherNames));

    BankInfo read(kUser1);
    EXPECT_FALSE(read.LoadNamesFile(m_folder.Path(), m_names));
    EXPECT_EQ(read.GetName(0), "---");
    EXPECT_FALSE(BankInfo(kPre1).LoadNamesFile(m_folder.Path(), m_names)) << "no file";
}

TEST_F(BankFilesTest, FailedWriteKeepsOldFile)
{
    BankInfo bank(kUser1);
    bank.SetName(0, "Old");
    ASSERT_TRUE(bank.SaveNamesFile(m_folder.Path(), m_names));
    const std::string path = m_folder.PathOf("3F08.ini");
    const std::string before = ScratchFolder::Read(path);

    bank.SetName(0, "New");
    {
        // The inner block ends the limit's lifetime before the file is read back and the folder is
        // counted.
        FileSizeLimit full(64); // far less than one bank's names
        ASSERT_TRUE(full.Active());
        EXPECT_FALSE(bank.SaveNamesFile(m_folder.Path(), m_names));
    }
    // The old content must survive byte for byte, so a save may not touch the existing file until
    // the new text has been written completely.
    EXPECT_EQ(ScratchFolder::Read(path), before);
    EXPECT_EQ(m_folder.Entries(), 1U) << "temporary file left behind";

    BankInfo read(kUser1);
    ASSERT_TRUE(read.LoadNamesFile(m_folder.Path(), m_names));
    EXPECT_EQ(read.GetName(0), "Old");
}

TEST_F(BankFilesTest, SetPatchNameRenamesAndSaves)
{
    BankVector banks = MakeBanks("AB");
    // One call changes the name in the list and writes that bank's file, and the bank is found
    // through the patch, at index 1 here.
    ASSERT_TRUE(SetPatchName(banks, Patch(3, Bank(63, 8)), "Pd:Stored", m_folder.Path(), m_names));
    EXPECT_EQ(banks.GetAt(1).GetName(3), "Pd:Stored");

    BankInfo read(kUser1);
    ASSERT_TRUE(read.LoadNamesFile(m_folder.Path(), m_names));
    EXPECT_EQ(read.GetName(3), "Pd:Stored");
    EXPECT_EQ(read.programCount, 64);

    // Bank 63/9 is not in the list, and program 64 is one past the last of a 64-program bank. Both
    // calls must fail without writing, so the folder still holds the single file from above.
    EXPECT_FALSE(SetPatchName(banks, Patch(3, Bank(63, 9)), "X", m_folder.Path(), m_names));
    EXPECT_FALSE(SetPatchName(banks, Patch(64, Bank(63, 8)), "X", m_folder.Path(), m_names));
    EXPECT_EQ(m_folder.Entries(), 1U);
}

} // namespace

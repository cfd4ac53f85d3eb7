/*
 * Checks the menus that CBankMenu builds from a list of banks, either one submenu per bank or one
 * per program category, and the way a chosen command turns back into a patch. The fixture supplies
 * named banks; a test names some programs, builds a menu for a current patch and inspects the
 * resulting items. Commands are numbers derived from the patch code, which ties building, finding
 * and applying together. Building can also write to the banks, since empty program names are
 * replaced there.
 */
#include "CaseName.h"
#include "device/BankNameMap.h"
#include "device/BankVector.h"
#include "device/CBankMenu.h"
#include "device/Categories.h"
#include "device/Patch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A bank key holds the first number of a Bank in its high byte and the second in its low byte:
// Bank(63, 8) is 0x3F08, because 63 is 0x3F.
constexpr int kPre1 = 0x3F00;
constexpr int kUser1 = 0x3F08;

struct CategoryCase
{
    const char *name;
    std::string programName;
    std::string category;
};

class PatchCategoryTest : public testing::TestWithParam<CategoryCase>
{};

// A category is the two characters before a colon at index 2. A first colon anywhere else gives no
// category, so "A:b:c" yields an empty string although another colon follows.
TEST_P(PatchCategoryTest, Reads)
{
    EXPECT_EQ(PatchCategory(GetParam().programName), GetParam().category);
}

INSTANTIATE_TEST_SUITE_P(Cases, PatchCategoryTest,
                         testing::Values(CategoryCase{"TwoLetters", "Ap:Full Grand", "Ap"},
                                         CategoryCase{"OnlyCategory", "Ld:", "Ld"},
                                         CategoryCase{"Dashes", "---", ""},
                                         CategoryCase{"ColonAtOne", "A:B", ""},
                                         CategoryCase{"ColonAtThree", "Abc:D", ""},
                                         CategoryCase{"FirstColonCounts", "A:b:c", ""},
                                         CategoryCase{"Empty", "", ""}),
                         CaseName());

/// Three banks named by the map: PRE1 (128 programs), USER1 (40 programs), GM (128 programs).
class BankMenuTest : public testing::Test
{
  protected:
    BankMenuTest()
    {
        m_names.Set(kPre1, "PRE1");
        m_names.Set(kUser1, "USER1");
        m_names.Set(0x0000, "GM");
        m_banks.Add(std::make_unique<BankInfo>(kPre1, 128));
        m_banks.Add(std::make_unique<BankInfo>(kUser1, 40));
        m_banks.Add(std::make_unique<BankInfo>(0x0000, 128));
    }
    // The reference points into m_banks, so a name set through it is seen by the next menu built.
    BankInfo &BankAt(std::size_t index) { return m_banks.GetAt(index); }

    BankNameMap m_names;
    BankVector m_banks;
    CBankMenu m_menu;
};

TEST_F(BankMenuTest, OneSubmenuPerBank)
{
    BankAt(0).SetName(0, "Ap:Full Grand");
    BankAt(1).SetName(5, "");
    // The current patch is program 5 of USER1, the program that was just given an empty name.
    m_menu.BuildBankMenu(m_names, Patch(5, Bank(63, 8)), m_banks);

    const auto &top = m_menu.Items();
    ASSERT_EQ(top.size(), 3U);
    const std::vector<std::string> texts{top[0].text, top[1].text, top[2].text};
    EXPECT_EQ(texts, (std::vector<std::string>{"PRE1", "USER1", "GM"}));
    for (const MenuItem &submenu : top) {
        EXPECT_TRUE(submenu.isSubmenu);
        EXPECT_FALSE(submenu.columnBreak);
    }
    EXPECT_FALSE(top[0].checked);
    EXPECT_TRUE(top[1].checked);
    EXPECT_FALSE(top[2].checked);
    ASSERT_EQ(top[0].items.size(), 128U);
    ASSERT_EQ(top[1].items.size(), 40U);

    EXPECT_EQ(top[0].items[0].text, "A01  Ap:Full Grand");
    // Labels count in groups of 16 from A01. Index 127 is in group 127 / 16 = 7, which is H, at
    // position 127 % 16 + 1 = 16.
    EXPECT_EQ(top[0].items[127].text, "H16  ---");
    EXPECT_EQ(top[1].items[5].text, "A06  ---") << "an empty name is listed as ---";
    EXPECT_EQ(BankAt(1).GetName(5), "---") << "and replaced in the bank";
    // A command is 500 plus the patch code, which is the bank key shifted left by 8 bits plus the
    // program: 0x3F08 and 5 give 0x3F0805, or 4130821, and so 4131321.
    EXPECT_EQ(top[1].items[5].command, 500 + 0x3F0805);
    EXPECT_EQ(top[1].items[5].command, 4131321);
    EXPECT_EQ(top[2].items[127].command, 500 + 127);

    // Counts over all submenus, because program 5 also exists in PRE1 and GM and must not be
    // checked there.
    int checkedItems = 0;
    for (const MenuItem &submenu : top) {
        for (const MenuItem &item : submenu.items) {
            EXPECT_FALSE(item.isSubmenu);
            checkedItems += item.checked ? 1 : 0;
        }
    }
    EXPECT_EQ(checkedItems, 1);
    EXPECT_TRUE(top[1].items[5].checked);
}

TEST_F(BankMenuTest, ColumnBreaksEvery32Programs)
{
    m_menu.BuildBankMenu(m_names, Patch(), m_banks);
    std::vector<std::size_t> breaks;
    const auto &programs = m_menu.Items()[0].items;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        if (programs[i].columnBreak) {
            breaks.push_back(i);
        }
    }
    // Index 0 is not a break, since the first column needs none.
    EXPECT_EQ(breaks, (std::vector<std::size_t>{32, 64, 96}));
    // A short bank follows the same rule: 40 programs fill one column of 32 and leave 8 for the
    // second.
    EXPECT_TRUE(m_menu.Items()[1].items[32].columnBreak);
}

struct CheckCase
{
    const char *name;
    Patch current;
    int checkedBank; // index of the checked submenu, -1 for none
};

// BankMenuTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BankMenuCheckTest : public BankMenuTest, public testing::WithParamInterface<CheckCase>
{};

// The bank and the program are checked independently. Program 50 is beyond USER1's 40 programs, so
// its submenu is checked but no item is. Program 128 makes the whole patch invalid, and then not
// even the bank is checked, whereas program -1 still keeps its bank.
TEST_P(BankMenuCheckTest, ChecksCurrentBankOnly)
{
    const CheckCase &c = GetParam();
    m_menu.BuildBankMenu(m_names, c.current, m_banks);
    for (std::size_t e = 0; e < m_menu.Items().size(); ++e) {
        const MenuItem &submenu = m_menu.Items()[e];
        EXPECT_EQ(submenu.checked, static_cast<int>(e) == c.checkedBank) << submenu.text;
        for (const MenuItem &item : submenu.items) {
            EXPECT_FALSE(item.checked) << item.text << ": the program is in no bank";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BankMenuCheckTest,
    testing::Values(CheckCase{"NoProgramInCurrentBank", Patch(-1, Bank(63, 8)), 1},
                    CheckCase{"ProgramBeyondShortBank", Patch(50, Bank(63, 8)), 1},
                    CheckCase{"ProgramAbove127", Patch(128, Bank(63, 8)), -1},
                    CheckCase{"BankNotListed", Patch(3, Bank(63, 9)), -1},
                    CheckCase{"InvalidPatch", Patch(), -1}),
    CaseName());

// With just one bank the submenu level is left out and the programs stand at the top, with the
// same labels, check mark, column breaks and commands.
TEST_F(BankMenuTest, SingleBankListsProgramsDirectly)
{
    BankVector single;
    single.Add(std::make_unique<BankInfo>(kUser1, 40));
    m_menu.BuildBankMenu(m_names, Patch(2, Bank(63, 8)), single);
    const auto &top = m_menu.Items();
    ASSERT_EQ(top.size(), 40U);
    EXPECT_FALSE(top[0].isSubmenu);
    EXPECT_EQ(top[2].text, "A03  ---");
    EXPECT_TRUE(top[2].checked);
    EXPECT_TRUE(top[32].columnBreak);
    EXPECT_EQ(top[2].command, 500 + 0x3F0802);
}

TEST_F(BankMenuTest, RebuildReplacesContents)
{
    m_menu.BuildBankMenu(m_names, Patch(), m_banks);
    m_menu.BuildBankMenu(m_names, Patch(), m_banks);
    // Three and not six: the second build starts from an empty menu.
    EXPECT_EQ(m_menu.Items().size(), 3U);
    BankVector empty;
    // A category build without banks must also clear what the bank build left behind.
    m_menu.BuildCategoryMenu(m_names, Patch(), empty);
    EXPECT_TRUE(m_menu.Items().empty());
}

TEST_F(BankMenuTest, CategoriesGatherAllBanksInOrderOfFirstUse)
{
    // PRE1: Ap, Kb, Ap, Gt, then "---" ends the listing of the bank ("Ap:After Gap" is not listed).
    BankAt(0).SetName(0, "Ap:Full Grand");
    BankAt(0).SetName(1, "Kb:Stage");
    BankAt(0).SetName(2, "Ap:Bright");
    BankAt(0).SetName(3, "Gt:Listed");
    BankAt(0).SetName(4, "---");
    BankAt(0).SetName(5, "Ap:After Gap");
    // USER1: Ld, Ap, then "" (becomes ---).
    BankAt(1).SetName(0, "Ld:Saw");
    BankAt(1).SetName(1, "Ap:Mine");
    BankAt(1).SetName(2, "");
    // GM: starts without category, nothing listed.

    m_menu.BuildCategoryMenu(m_names, Patch(1, Bank(63, 8)), m_banks);
    const auto &top = m_menu.Items();
    ASSERT_EQ(top.size(), 4U);
    std::vector<std::string> categories;
    for (const MenuItem &submenu : top) {
        EXPECT_TRUE(submenu.isSubmenu);
        categories.push_back(submenu.text);
    }
    EXPECT_EQ(categories,
              (std::vector<std::string>{"Ap \u2014 Acoustic Piano", "Kb \u2014 Keyboard",
                                        "Gt \u2014 Guitar", "Ld \u2014 Synth Lead"}));

    // "Ap:After Gap" would be a fourth item if the listing went on past the "---" at program 4.
    ASSERT_EQ(top[0].items.size(), 3U);
    EXPECT_EQ(top[0].items[0].text, "PRE1:Ap:Full Grand");
    EXPECT_EQ(top[0].items[1].text, "PRE1:Ap:Bright");
    EXPECT_EQ(top[0].items[2].text, "USER1:Ap:Mine");
    // The command still encodes the bank and program, not the position in the category: item 2 of
    // Ap is program 1 of USER1.
    EXPECT_EQ(top[0].items[2].command, 500 + 0x3F0801);
    EXPECT_EQ(top[3].items[0].text, "USER1:Ld:Saw");

    EXPECT_TRUE(top[0].checked) << "the current patch is in Ap";
    EXPECT_FALSE(top[3].checked);
    EXPECT_TRUE(top[0].items[2].checked);
    EXPECT_FALSE(top[0].items[0].checked);
    // The category menu replaces an empty name in the bank just as the bank menu does.
    EXPECT_EQ(BankAt(1).GetName(2), "---");
}

TEST_F(BankMenuTest, BankListedUpToFirstNameWithoutCategory)
{
    // Programs 0 to 38 are pads and 39 has no category. Programs 40 to 127 are pads again but stay
    // unlisted, which leaves 39 items.
    for (int i = 0; i < 128; ++i) {
        BankAt(0).SetName(i, i == 39 ? "No category" : "Pd:Pad " + std::to_string(i));
    }
    m_menu.BuildCategoryMenu(m_names, Patch(), m_banks);
    ASSERT_EQ(m_menu.Items().size(), 1U);
    const auto &pads = m_menu.Items()[0].items;
    ASSERT_EQ(pads.size(), 39U);
    EXPECT_FALSE(pads[0].columnBreak);
    EXPECT_TRUE(pads[32].columnBreak);
    EXPECT_FALSE(pads[33].columnBreak);
    EXPECT_FALSE(m_menu.Items()[0].checked) << "an invalid current patch has no category";
}

// The column count runs on from one bank to the next: PRE1 gives items 0 to 29 and USER1 items 30
// to 69. The break at 32 therefore falls on USER1's program 2; counting anew for each bank would
// put it elsewhere.
TEST_F(BankMenuTest, CategoryColumnsCountItemsAcrossBanks)
{
    for (int i = 0; i < 30; ++i) {
        BankAt(0).SetName(i, "Br:" + std::to_string(i));
    }
    for (int i = 0; i < 40; ++i) {
        BankAt(1).SetName(i, "Br:" + std::to_string(i));
    }
    m_menu.BuildCategoryMenu(m_names, Patch(0, Bank(0, 0)), m_banks);
    const auto &brass = m_menu.Items()[0].items;
    ASSERT_EQ(brass.size(), 70U);
    std::vector<std::size_t> breaks;
    for (std::size_t i = 0; i < brass.size(); ++i) {
        if (brass[i].columnBreak) {
            breaks.push_back(i);
        }
    }
    EXPECT_EQ(breaks, (std::vector<std::size_t>{32, 64}));
    EXPECT_EQ(brass[30].text, "USER1:Br:0");
    EXPECT_FALSE(m_menu.Items()[0].checked) << "GM program 0 has no category";
}

struct CategoryTextCase
{
    const char *name;
    std::string code;
    std::string menuText;
};

class CategoryTextTest : public testing::TestWithParam<CategoryTextCase>
{};

// A known code is followed by a dash and its full name. Anything else comes back unchanged, and
// the lookup is case-sensitive, so "pd" is not "Pd".
TEST_P(CategoryTextTest, MenusNameTheCategory)
{
    EXPECT_EQ(CategoryMenuText(GetParam().code), GetParam().menuText);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CategoryTextTest,
    testing::Values(CategoryTextCase{"SynthPad", "Pd", "Pd \u2014 Synth Pad"},
                    CategoryTextCase{"FirstCategory", "Ap", "Ap \u2014 Acoustic Piano"},
                    CategoryTextCase{"LastCategory", "Co", "Co \u2014 Combination"},
                    CategoryTextCase{"ReedPipe", "Rp", "Rp \u2014 Reed/Pipe"},
                    CategoryTextCase{"NoCategoryStaysCode", "--", "--"},
                    CategoryTextCase{"UnknownCodeStaysCode", "Xx", "Xx"},
                    CategoryTextCase{"CaseMatters", "pd", "pd"}),
    CaseName());

struct CommandCase
{
    const char *name;
    int command;
    bool chosen;
    int code; // of the target afterwards
};

class BankMenuCommandTest : public testing::TestWithParam<CommandCase>
{};

TEST_P(BankMenuCommandTest, SetsTarget)
{
    const CommandCase &c = GetParam();
    // No menu is built: ApplyCommand works from the number alone.
    CBankMenu menu;
    // Starts with code 9, so a command that chooses nothing can be seen to leave the target as it
    // was.
    Patch target(9, Bank(0, 0));
    EXPECT_EQ(menu.ApplyCommand(c.command, target), c.chosen);
    EXPECT_EQ(target.GetCode(), c.code);
}

// Command 0 means no choice. 499 does count as a choice but gives code -1, since 499 - 500 is -1.
// The last row has 0x80, or 128, in its program byte, one above the highest program, and also ends
// as -1.
INSTANTIATE_TEST_SUITE_P(Cases, BankMenuCommandTest,
                         testing::Values(CommandCase{"User1Program5", 4131321, true, 0x3F0805},
                                         CommandCase{"FirstCommandIsGmProgram0", 500, true, 0},
                                         CommandCase{"NothingChosen", 0, false, 9},
                                         CommandCase{"ItemWithoutCode", 499, true, -1},
                                         CommandCase{"Program128", 500 + 0x3F0880, true, -1}),
                         CaseName());

TEST_F(BankMenuTest, FindsChosenItem)
{
    m_menu.BuildBankMenu(m_names, Patch(), m_banks);
    // The item sits inside the USER1 submenu, so the search has to go below the top level.
    const MenuItem *item = m_menu.FindCommand(m_menu.CommandOf(0x3F0803));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text, "A04  ---");
    // 0x28 is 40, the first program number past the end of USER1.
    EXPECT_EQ(m_menu.FindCommand(m_menu.CommandOf(0x3F0828)), nullptr) << "beyond USER1's 40";
    EXPECT_EQ(m_menu.CommandOf(-1), 499);
}

TEST_F(BankMenuTest, InvalidBankInListGivesItemsWithoutCode)
{
    BankVector banks;
    // A single bank, so its two programs stand at the top level. Both get command 499, the number
    // for code -1, so commands are not unique among such items.
    banks.Add(std::make_unique<BankInfo>(kInvalidBankKey, 2));
    m_menu.BuildBankMenu(m_names, Patch(), banks);
    ASSERT_EQ(m_menu.Items().size(), 2U);
    EXPECT_EQ(m_menu.Items()[0].command, 499);
    EXPECT_EQ(m_menu.Items()[1].command, 499);
}

} // namespace

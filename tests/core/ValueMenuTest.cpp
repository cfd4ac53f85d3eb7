/*
 * Checks how BuildValueMenu turns a value list, a value range and a current value into menu
 * entries. An entry's id is its value plus 1, which is why the tests subtract 1 to get back to the
 * value. The list of 100 stays one flat menu, while those of 200 and 350 are grouped into submenus
 * by label prefix. The result is inspected as plain data, so no window is needed.
 */
#include "binding/ValueMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

MidiValueVector Labels(const std::vector<std::string> &labels)
{
    MidiValueVector values;
    for (const std::string &label : labels) {
        values.Add(MidiValue(-1, -1, label));
    }
    return values;
}

TEST(ValueMenuTest, ShortListIsOneMenuWithColumnsOfThirtyTwo)
{
    std::vector<std::string> labels;
    for (int i = 0; i < 100; ++i) {
        labels.push_back("v" + std::to_string(i));
    }
    const ValueMenu menu = BuildValueMenu(Labels(labels), 0, 99, 40);
    ASSERT_EQ(menu.entries.size(), 100u);
    std::vector<int> breaks;
    int checked = -1;
    for (const ValueMenuEntry &entry : menu.entries) {
        EXPECT_FALSE(entry.IsSubmenu());
        if (entry.columnBreak) {
            breaks.push_back(entry.id - 1);
        }
        if (entry.checked) {
            checked = entry.id - 1;
        }
    }
    EXPECT_EQ(breaks, (std::vector<int>{32, 64, 96}));
    EXPECT_EQ(checked, 40);
    EXPECT_EQ(menu.entries[7].text, "v7");
}

TEST(ValueMenuTest, ColumnsFollowTheValueNotThePosition)
{
    // The range starts at 20, so entry 12 is value 32. A break counted by position would not occur
    // at all among these 21 entries.
    const ValueMenu menu = BuildValueMenu(Labels(std::vector<std::string>(60, "x")), 20, 40, -1);
    ASSERT_EQ(menu.entries.size(), 21u);
    EXPECT_TRUE(menu.entries[12].columnBreak); // value 32
    EXPECT_EQ(menu.entries[12].id, 33);
    EXPECT_FALSE(menu.entries[0].columnBreak);
}

TEST(ValueMenuTest, AmpersandsAreDoubledAndMissingLabelsEmpty)
{
    // The range reaches to 1 though the list has one entry, so value 1 has no label to show. The
    // doubled ampersand makes a Windows menu draw one & instead of underlining the next letter.
    const ValueMenu menu = BuildValueMenu(Labels({"L&R"}), 0, 1, 0);
    ASSERT_EQ(menu.entries.size(), 2u);
    EXPECT_EQ(menu.entries[0].text, "L&&R");
    EXPECT_TRUE(menu.entries[0].checked);
    EXPECT_EQ(menu.entries[1].text, "");
}

TEST(ValueMenuTest, EntriesWithoutALabelOfferTheirNumber)
{
    MidiValueVector values;
    values.Add(MidiValue(0, 0, "L&R"));
    values.Add(MidiValue(0, 8, "asnL&R"));
    values.Add(MidiValue(0, 1, ""));   // a one-byte number
    values.Add(MidiValue(1, 10, ""));  // two 7-bit groups: 138
    values.Add(MidiValue(-1, -1, "")); // no numbers: the position
    // The current value 2 is a position in the list: it checks the third entry, although that
    // entry's own number is 1.
    const ValueMenu menu = BuildValueMenu(values, 0, 4, 2);
    std::vector<std::string> texts;
    for (const ValueMenuEntry &entry : menu.entries) {
        texts.push_back(entry.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"L&&R", "asnL&&R", "1", "138", "4"}));
    EXPECT_TRUE(menu.entries[2].checked);
}

/// A long list: 300 "Pf:" entries, then plain labels, then 10 "Str " entries.
MidiValueVector LongList()
{
    // Values 0 to 299 start with Pf, 300 to 339 with a colon and 340 to 349 with Str.
    std::vector<std::string> labels;
    for (int i = 0; i < 300; ++i) {
        labels.push_back("Pf:Piano " + std::to_string(i));
    }
    for (int i = 0; i < 40; ++i) {
        labels.push_back(":Odd" + std::to_string(i)); // separator at position 0: no prefix
    }
    for (int i = 0; i < 10; ++i) {
        labels.push_back("Str Ensemble " + std::to_string(i));
    }
    return Labels(labels);
}

TEST(ValueMenuTest, LongListGoesIntoPrefixSubmenus)
{
    const ValueMenu menu = BuildValueMenu(LongList(), 0, 349, 260);
    // Pf, Pf (2), 40 plain items, then a submenu "Str" split at its blank... "Str" is the prefix
    // of "Str Ensemble": the first blank.
    ASSERT_EQ(menu.entries.size(), 43u);
    EXPECT_EQ(menu.entries[0].text, "Pf");
    // A submenu takes 256 entries before a second one is opened, so the 300 Pf entries split into
    // 256 and 44, and the second starts at value 256 with id 257.
    EXPECT_EQ(menu.entries[0].children.size(), 256u);
    EXPECT_EQ(menu.entries[1].text, "Pf (2)");
    EXPECT_EQ(menu.entries[1].children.size(), 44u);
    EXPECT_EQ(menu.entries[1].children[0].id, 257);
    EXPECT_EQ(menu.entries[2].text, ":Odd0");
    EXPECT_FALSE(menu.entries[2].IsSubmenu());
    EXPECT_EQ(menu.entries[42].text, "Str");
    EXPECT_EQ(menu.entries[42].children.size(), 10u);
    EXPECT_EQ(menu.entries[42].children[0].text, "Str Ensemble 0");

    // Value 260 sits in the second "Pf" submenu, which is checked with it.
    EXPECT_FALSE(menu.entries[0].checked);
    EXPECT_TRUE(menu.entries[1].checked);
    EXPECT_TRUE(menu.entries[1].children[4].checked);
}

TEST(ValueMenuTest, ColumnsCountEntriesOfEachMenu)
{
    const ValueMenu menu = BuildValueMenu(LongList(), 0, 349, -1);
    const std::vector<ValueMenuEntry> &pf = menu.entries[0].children;
    for (std::size_t i = 0; i < pf.size(); ++i) {
        EXPECT_EQ(pf[i].columnBreak, i > 0 && i % 32 == 0) << i;
    }
    // Main menu: entries 0 and 1 are submenus, plain items follow; position 32 breaks.
    EXPECT_TRUE(menu.entries[32].columnBreak);
    // With two submenus standing for the first 300 values, entry 32 is value 330; the break here
    // follows the position in the menu, not the value.
    EXPECT_FALSE(menu.entries[31].columnBreak);
}

TEST(ValueMenuTest, CheckMarksTheSubmenuThatHoldsTheValueWhenPrefixesInterleave)
{
    // Even values go to A and odd ones to B, so value 100 lies between the lowest and highest
    // value of both submenus. Only actual membership tells that A holds it.
    std::vector<std::string> labels;
    for (int i = 0; i < 200; ++i) {
        labels.push_back(i % 2 == 0 ? "A:x" : "B:y");
    }
    const ValueMenu menu = BuildValueMenu(Labels(labels), 0, 199, 100);
    ASSERT_EQ(menu.entries.size(), 2u);
    EXPECT_TRUE(menu.entries[0].checked);
    EXPECT_FALSE(menu.entries[1].checked);
}

} // namespace

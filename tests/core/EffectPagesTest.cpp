// The effect parameter pages (XML resource 174) as the editor reads them: merged into a template
// document the way the device merges it, pages chosen by their selector value, includes built
// where they stand and "Dry/Wet Balance" kept only for pages opened from an insertion control.

#include "templates/XmlDocument.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The two counts are compared exactly, so adding or removing a template or page in the XML means
// changing them too. The "unknown" page is not part of the 129.
constexpr int kTemplateCount = 30;
constexpr int kPageCount = 129;
// An upper limit and not an exact count: the test accepts anything from 1 to 48 lines.
constexpr int kDryWetLinesAtMost = 48;
constexpr int kParametersPerPage = 16;
// The largest value two 7-bit bytes can hold: 127 * 128 + 127.
constexpr int kTwoByteMax = 16383;
// Stops the expansion when templates include each other in a circle. The include test notices just
// a template that names itself directly, so the recursion needs its own limit.
constexpr int kIncludeDepthLimit = 8;
// Serves both as the flag passed to Build and as the "condition" text expected in the XML, and the
// two are compared for equality.
const std::string kInsertionFlag = "insfx";
const std::string kDryWet = "Dry/Wet Balance";
// The page an effect type that no list names opens.
const std::string kUnknownPage = "unknown";

std::string ReadEffectPages()
{
    std::ifstream in(CALDERA_SOURCE_DIR "/resources/templates/effects.xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps document order, on which the build order of the controls rests.
std::vector<CXmlElement *> Children(const CXmlElement &node)
{
    std::vector<CXmlElement *> out;
    for (int i = 0; i < node.GetChildCount(); ++i)
        out.push_back(node.GetChild(i));
    return out;
}

// Lists the node itself first and then its descendants, parents before children. The tests that
// start at the root therefore check the root's own attributes as well.
void Walk(CXmlElement &node, std::vector<CXmlElement *> &out)
{
    out.push_back(&node);
    for (CXmlElement *child : Children(node))
        Walk(*child, out);
}

/// Reads an integer attribute; nothing when it is absent or not a plain decimal number.
std::optional<int> IntAttribute(const CXmlElement &node, const std::string &name)
{
    const std::string text = node.GetAttribute(name);
    // Needed because strtol reports 0 for an empty text and leaves the end pointer on the
    // terminator, which would make a missing attribute look like a valid zero.
    if (text.empty())
        return std::nullopt;
    char *end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be used up: "12a" stops at the "a" and gives nothing. A sign is
    // accepted, so "-1" comes back as a number and is left to the range checks of the callers.
    if (*end != '\0')
        return std::nullopt;
    return static_cast<int>(value);
}

/// One value control a page builds, in build order.
struct BuiltControl
{
    std::string title;
    CXmlElement *node; // not owned
};

// The document is parsed once per suite and shared by its tests, which must therefore leave it
// unchanged. googletest runs the two static functions again for each derived suite, so every one
// of them loads its own copy and releases it at the end.
class EffectPagesTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_document = std::make_unique<CXmlDocument>();
        s_document->AddTemplate(ReadEffectPages());
    }
    static void TearDownTestSuite() { s_document.reset(); }

    static CXmlElement *EffectsRoot()
    {
        return s_document->Find("section", "name", "Effects Parameters");
    }

    // Matches the selector as text, so "unknown" can be looked up in the same way as a four-digit
    // value.
    static CXmlElement *Page(const std::string &value)
    {
        return s_document->Find("section", "value", value);
    }

    /// The value controls a page builds when opened with the given flag: includes expand to
    /// their template's elements and lines whose condition differs from the flag are left out.
    static std::vector<BuiltControl> Build(CXmlElement &node, const std::string &flag)
    {
        // Starts at include depth 0. The result borrows its nodes from s_document, so it must not
        // be kept beyond the suite.
        std::vector<BuiltControl> out;
        BuildInto(node, flag, 0, out);
        return out;
    }

    static std::unique_ptr<CXmlDocument> s_document;

  private:
    static void BuildInto(CXmlElement &node, const std::string &flag, int depth,
                          std::vector<BuiltControl> &out)
    {
        // Walks depth first and expands an include before going on to the next child, so the
        // controls of a template land exactly where the include stands.
        for (CXmlElement *child : Children(node)) {
            const std::string &name = child->GetName();
            // The depth grows with each include and not with ordinary nesting. Includes met at
            // depths 0 to 7 are expanded; one met at depth 8 adds nothing.
            if (name == "include" && depth < kIncludeDepthLimit) {
                // A name without a template expands to nothing here; EveryIncludeNamesATemplate is
                // the test that reports it.
                if (CXmlElement *tmpl =
                        s_document->Find("template", "name", child->GetAttribute("template")))
                    BuildInto(*tmpl, flag, depth + 1, out);
            }
            const std::string condition = child->GetAttribute("condition");
            // A control without a condition is built for both openers, one with "insfx" just for
            // that flag. Conditions on other elements are not evaluated here, which is enough
            // because a separate test requires them to be empty.
            if ((name == "edit" || name == "combo") && (condition.empty() || condition == flag))
                out.push_back({child->GetAttribute("title"), child});
            BuildInto(*child, flag, depth, out);
        }
    }
};

// A static member that is not inline needs this one definition outside the class.
std::unique_ptr<CXmlDocument> EffectPagesTest::s_document;

TEST_F(EffectPagesTest, OneRootWithTheTemplatesAndOnePagePerSelectorValue)
{
    CXmlElement *root = EffectsRoot();
    ASSERT_NE(root, nullptr);
    // The root must hang directly below the document root, which shows that the merge did not nest
    // it inside another section.
    EXPECT_EQ(root->GetParent(), s_document->GetRoot()) << "the pages sit in one merged section";

    std::set<std::string> templates;
    std::map<std::string, std::string> pages;
    for (CXmlElement *child : Children(*root)) {
        if (child->GetName() == "template") {
            // insert reports false in its second member when the name is already in the set, so
            // duplicates fail at the place where they occur.
            EXPECT_TRUE(templates.insert(child->GetAttribute("name")).second)
                << "template defined twice: " << child->GetAttribute("name");
            continue;
        }
        ASSERT_EQ(child->GetName(), "section") << child->GetAttributes();
        const std::string value = child->GetAttribute("value");
        // This page is left out before the format checks, since its value is a word and not four
        // hex digits.
        if (value == kUnknownPage)
            continue;
        EXPECT_EQ(value.size(), 4u) << child->GetAttributes();
        // Lower case is refused as well: "0B00" passes and "0b00" does not, which leaves one
        // spelling for each value.
        EXPECT_EQ(value.find_first_not_of("0123456789ABCDEF"), std::string::npos) << value;
        EXPECT_FALSE(child->GetAttribute("title").empty()) << value;
        EXPECT_TRUE(pages.emplace(value, child->GetAttribute("title")).second)
            << "two pages for " << value;
    }
    EXPECT_EQ(static_cast<int>(templates.size()), kTemplateCount);
    EXPECT_EQ(static_cast<int>(pages.size()), kPageCount);
}

TEST_F(EffectPagesTest, EveryIncludeNamesATemplate)
{
    std::vector<CXmlElement *> nodes;
    Walk(*EffectsRoot(), nodes);
    for (CXmlElement *node : nodes) {
        if (node->GetName() != "include")
            continue;
        const std::string name = node->GetAttribute("template");
        EXPECT_NE(s_document->Find("template", "name", name), nullptr) << name;
        // Compares with the name of the direct parent, so it catches a template that includes
        // itself in one step. Longer circles are left to the depth limit in BuildInto.
        EXPECT_NE(name, node->GetParent()->GetAttribute("name")) << "template includes itself";
    }
}

TEST_F(EffectPagesTest, OnlyDryWetLinesAreLimitedToInsertionPages)
{
    std::vector<CXmlElement *> nodes;
    Walk(*EffectsRoot(), nodes);
    int dryWetLines = 0;
    for (CXmlElement *node : nodes) {
        // The rule is checked in both directions: a balance line must carry the insertion flag,
        // and any other element must carry no condition at all. Sections are excluded, so a page
        // with that title would fall under the second rule.
        if (node->GetAttribute("title") == kDryWet && node->GetName() != "section") {
            ++dryWetLines;
            EXPECT_EQ(node->GetAttribute("condition"), kInsertionFlag) << node->GetAttributes();
        } else {
            EXPECT_EQ(node->GetAttribute("condition"), "") << node->GetAttributes();
        }
    }
    // Without this a renamed control would leave the count at zero and the test would pass without
    // having checked a balance line.
    EXPECT_GT(dryWetLines, 0);
    EXPECT_LE(dryWetLines, kDryWetLinesAtMost);
}

TEST_F(EffectPagesTest, EveryPageBindsDistinctTwoByteParametersFromEitherOpener)
{
    for (CXmlElement *page : Children(*EffectsRoot())) {
        if (page->GetName() != "section")
            continue;
        const std::string value = page->GetAttribute("value");
        // Each page is built twice, once as from an ordinary control with an empty flag and once
        // as from an insertion control, because the balance line appears just in the second case.
        for (const std::string &flag : {std::string(), kInsertionFlag}) {
            const std::vector<BuiltControl> built = Build(*page, flag);
            EXPECT_FALSE(built.empty()) << value << " would close at once";
            // Starts empty for each flag, so an index has to be unique within one build of the
            // page.
            std::map<int, std::string> bound;
            for (const BuiltControl &control : built) {
                const std::string where = value + " '" + control.title + "' flag '" + flag + "'";
                const std::optional<int> index = IntAttribute(*control.node, "index");
                const std::optional<int> low = IntAttribute(*control.node, "min");
                const std::optional<int> high = IntAttribute(*control.node, "max");
                // Fatal, because the checks below dereference all three values.
                ASSERT_TRUE(index && low && high) << where;
                EXPECT_GE(*index, 1) << where;
                EXPECT_LE(*index, kParametersPerPage) << where;
                EXPECT_EQ(control.node->GetAttribute("size"), "2") << where;
                EXPECT_LE(0, *low) << where;
                EXPECT_LE(*low, *high) << where;
                EXPECT_LE(*high, kTwoByteMax) << where;
                // emplace leaves an existing entry alone, so on a clash the map still holds the
                // title of the first control and the message can name both.
                EXPECT_TRUE(bound.emplace(*index, control.title).second)
                    << where << " shares index " << *index << " with '" << bound[*index] << "'";
            }
        }
    }
}

struct PageCase
{
    // Becomes the test name, so it must be unique and free of punctuation.
    const char *name;
    const char *value;
    const char *pageTitle;
    const char *controlTitle;
    // Given to Build as it stands; an empty text means the page is opened from something other
    // than an insertion control.
    const char *flag;
    int index; // -1: the control is not built
};

void PrintTo(const PageCase &c, std::ostream *os)
{
    *os << c.name;
}

class EffectPageControlTest : public EffectPagesTest, public ::testing::WithParamInterface<PageCase>
{};

TEST_P(EffectPageControlTest, SelectorValueOpensPageWithControlAtIndex)
{
    const PageCase &c = GetParam();
    CXmlElement *page = Page(c.value);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetAttribute("title"), c.pageTitle);

    // The start value equals the -1 of the table, so a control that is not built matches such a
    // row without further code.
    int found = -1;
    int matches = 0;
    for (const BuiltControl &control : Build(*page, c.flag)) {
        if (control.title != c.controlTitle)
            continue;
        ++matches;
        // A control that is built but has no readable index gives -2, which keeps it apart from
        // one that is absent.
        found = IntAttribute(*control.node, "index").value_or(-2);
    }
    // Allows zero matches for the rows that expect -1 and still refuses two controls with the same
    // title, where the later index would hide the earlier one.
    EXPECT_LE(matches, 1);
    EXPECT_EQ(found, c.index);
}

// The Hall 1 rows show how the flag works: with "insfx" the condition of the balance line equals
// the flag, so it is built and index 10 is found. With an empty flag the same line is left out and
// the result stays -1.
const PageCase kPageCases[] = {
    {"LargeHallReverbTimeFirstParameter", "0108", "Large Hall", "Reverb Time", "", 1},
    {"HallOneDryWetFromInsertionControl", "0100", "Hall 1", "Dry/Wet Balance", "insfx", 10},
    {"HallOneNoDryWetFromReverbCombo", "0100", "Hall 1", "Dry/Wet Balance", "", -1},
    {"R3HallNoDryWetFromReverbCombo", "0102", "R3 Hall", "Dry/Wet Balance", "", -1},
    {"CanyonReverbTimeThroughNestedInclude", "0143", "Canyon", "Reverb Time", "", 1},
    {"CanyonOwnWidth", "0143", "Canyon", "Width", "", 6},
    {"DelayLcrEqualizerLastParameter", "0200", "Delay L,C,R", "High Gain", "", 16},
    {"ControlDelayEqualizerInsideTemplate", "0240", "Control Delay Mono", "Low Freq", "", 6},
    {"ChorusMidBandOfEqualizer", "0500", "Chorus 1", "Mid Width", "", 13},
    {"DualRotaryEqualizerAfterOwnControls", "0870", "Dual Rotary Speaker 1", "Low Freq", "", 11},
    {"VDistortionUnknownParametersByNumber", "0910", "V-Distortion", "Param 16", "", 16},
    {"PitchChangePitchFromTheEffectFamily", "0B00", "Pitch Change 1", "Pitch", "", 1},
    {"PitchChangeNoPlaceholderLeft", "0B00", "Pitch Change 1", "Param 1", "", -1},
    {"TwoWayRotaryTemplateFilledFromTheFamily", "0860", "2Way Rotary Speaker", "Mic L-R Angle", "",
     12},
    {"AmpSimRotaryLowConfidenceAmpTypeByNumber", "0853", "Amp Sim + Rotary Speaker", "Param 13", "",
     13},
    {"DigitalScratchLowConfidenceRowsByNumber", "0E00", "Digital Scratch", "Param 1", "", 1},
    {"PitchChangeKnownPanKeepsItsName", "0B00", "Pitch Change 1", "Pan1", "", 11},
    {"LoFiDryWetFromInsertionControl", "0D00", "Lo-Fi", "Dry/Wet Balance", "insfx", 10},
};

INSTANTIATE_TEST_SUITE_P(Pages, EffectPageControlTest, ::testing::ValuesIn(kPageCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(EffectPagesTest, UnknownTypePageShowsEverySixteenParametersByNumber)
{
    CXmlElement *page = Page(kUnknownPage);
    ASSERT_NE(page, nullptr);
    for (const std::string &flag : {std::string(), kInsertionFlag}) {
        const std::vector<BuiltControl> built = Build(*page, flag);
        // Fatal, because the loop below indexes the list up to 15.
        ASSERT_EQ(static_cast<int>(built.size()), kParametersPerPage) << flag;
        for (int i = 0; i < kParametersPerPage; ++i) {
            const CXmlElement &node = *built[static_cast<std::size_t>(i)].node;
            EXPECT_EQ(built[static_cast<std::size_t>(i)].title, "Param " + std::to_string(i + 1));
            // An empty optional is unequal to any number, so a missing or malformed attribute
            // fails here without a separate check. Position, title and index must agree: the first
            // control is "Param 1" with index 1.
            EXPECT_EQ(IntAttribute(node, "index"), i + 1);
            EXPECT_EQ(IntAttribute(node, "min"), 0);
            EXPECT_EQ(IntAttribute(node, "max"), kTwoByteMax);
            EXPECT_EQ(node.GetAttribute("items"), "") << "a raw number, no made-up table";
        }
    }
}

// Ranges the effect family narrows: the delay times of the delay pages, the room size of the
// early reflections and the phaser stage.
struct RangeCase
{
    const char *name;
    const char *value;
    const char *controlTitle;
    // Both ends are compared exactly with the "min" and "max" of the control.
    int min;
    int max;
};

void PrintTo(const RangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class EffectRangeTest : public EffectPagesTest, public ::testing::WithParamInterface<RangeCase>
{};

TEST_P(EffectRangeTest, ControlHasTheFamilyRange)
{
    const RangeCase &c = GetParam();
    CXmlElement *page = Page(c.value);
    ASSERT_NE(page, nullptr);
    int matches = 0;
    // Built with the insertion flag, which gives the fuller page: the unconditional controls and
    // the insertion ones.
    for (const BuiltControl &control : Build(*page, kInsertionFlag)) {
        if (control.title != c.controlTitle)
            continue;
        ++matches;
        EXPECT_EQ(IntAttribute(*control.node, "min"), c.min);
        EXPECT_EQ(IntAttribute(*control.node, "max"), c.max);
    }
    // The range checks sit inside the loop, so a title that is not found would pass unnoticed
    // without this count.
    EXPECT_EQ(matches, 1);
}

// The same kind of control can have a different limit on another page: a delay time ends at 14860
// on page 0200 and at 7430, half of that, on page 0220. Both stay below the two-byte maximum of
// 16383.
const RangeCase kRangeCases[] = {
    {"DelayLcrTimeL", "0200", "Delay Time L", 1, 14860},
    {"EchoDelayTimeR2", "0220", "Delay Time R2", 1, 7430},
    {"EarlyReflectionRoomSize", "0300", "Room size", 0, 44},
    {"PhaserOneStage", "0700", "Stage", 4, 12},
    {"AutoPanTwoLfoWave", "0811", "LFO Wave", 0, 28},
};

INSTANTIATE_TEST_SUITE_P(Family, EffectRangeTest, ::testing::ValuesIn(kRangeCases),
                         [](const auto &row) { return std::string(row.param.name); });

struct TypeCase
{
    const char *name;
    // The two bytes as four hex digits, so "0248" stands for 02 and 48. It is written exactly like
    // the "value" of the page it should open.
    const char *value;
};

void PrintTo(const TypeCase &c, std::ostream *os)
{
    *os << c.name;
}

class EffectTypePageTest : public EffectPagesTest, public ::testing::WithParamInterface<TypeCase>
{};

TEST_P(EffectTypePageTest, MasterEffectTypeHasAPage)
{
    // Tests just that the page exists. Its controls are covered by the test that goes through all
    // pages of the root.
    EXPECT_NE(Page(GetParam().value), nullptr) << GetParam().value;
}

// The master effect list in full; its entries carry the type's two bytes.
const TypeCase kMasterTypes[] = {
    {"ControlDelay", "0248"},  {"VDistortion", "0910"},   {"MultBandCompr", "0A50"},
    {"LoFi", "0D00"},          {"Isolator", "0E40"},      {"Slice", "0E50"},
    {"RingModulator", "0F70"}, {"DynamicFilter", "0F78"},
};

INSTANTIATE_TEST_SUITE_P(MasterEffect, EffectTypePageTest, ::testing::ValuesIn(kMasterTypes),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace

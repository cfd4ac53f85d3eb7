// The panel plan without widgets: which controls a section gives, in which order, and what they
// are linked to. The layout numbers are checked through the panels in tests/ui/tst_CPanel.cpp.

#include "binding/CPanelPlan.h"
#include "templates/XmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One template holds the cases the plan has to decide: a shared include, a "condition" that
// matches or not, links by title and by neighbour, and pages chosen by value. "Loop" includes
// itself; the plan must still end, and it lists "Looped" once.
const char *const kTemplate = R"(<section title="Root">
  <template name="Shared"><edit title="Shared" address="300001"/></template>
  <template name="Loop"><include template="Loop"/><label title="Looped"/></template>
  <section name="Page" title="Effect" button="1" address="31xx1F" bit="0">
    <include template="Shared"/>
    <edit title="Kept" address="31xx02" condition="insfx"/>
    <edit title="Dropped" address="31xx03" condition="other"/>
    <combo address="300100" size="2" section="Pages" subsection="hex"/>
    <eg title="Envelope"/>
    <button title="Edit..." section="Pages" subsection="hex"/>
    <check title="Switch" address="300010" enable="Kept"/>
    <include template="Loop"/>
  </section>
  <section name="Pages"><section value="0101" title="Chosen"><edit index="1"/></section></section>
</section>)";

class PanelPlanTest : public testing::Test
{
  protected:
    void SetUp() override { m_document.AddTemplate(kTemplate); }

    // Builds the section for part index 1, which shows as "Part 2" and replaces "xx" with 01 in
    // addresses. EXPECT_TRUE is used because ASSERT macros need a function that returns void; a
    // failed build is reported and the plan is still returned.
    CPanelPlan Plan(const std::string &section, const std::string &attribute = "",
                    const std::string &value = "")
    {
        PanelSource source;
        source.section = section;
        source.attribute = attribute;
        source.value = value;
        source.part = 1;
        // Controls without an address of their own take this one: the envelope of "Page" gets
        // 0x300100 and not the address of the section around it.
        source.baseAddress = 0x300100;
        source.condition = "insfx";
        CPanelPlan plan;
        EXPECT_TRUE(plan.Build(&m_document, source));
        return plan;
    }

    CXmlDocument m_document;
};

TEST_F(PanelPlanTest, ListsControlsWithTheirLinksInTemplateOrder)
{
    const CPanelPlan plan = Plan("Page");
    // The links are positions in the control list, counted from 0, with -1 for none.
    struct Row
    {
        ControlKind kind;
        std::string title;
        int address;
        int selector;
        int useBoxOf;
        int enabledBy;
        // Title of the last titled control before this one. A label and its control share it, the
        // caption and its use box do not count, and an untitled control leaves it as it was, so
        // "Kept" holds past the untitled edit.
        std::string precedingTitle;
    };
    // The "Kept" edit is at position 5, which "Switch" names in its enable attribute, and the
    // envelope is at 8, which the button uses. "Dropped" has no row because its condition "other"
    // differs from "insfx".
    const std::vector<Row> expected = {
        {ControlKind::Caption, "Part 2: Effect", 0x31011F, -1, -1, -1, ""},
        {ControlKind::Check, "Effect", 0x31011F, -1, 0, -1, ""}, // the caption's use box
        {ControlKind::Label, "Shared", 0x300001, -1, -1, -1, ""},
        {ControlKind::Edit, "Shared", 0x300001, -1, -1, -1, ""},
        {ControlKind::Label, "Kept", 0x310102, -1, -1, -1, "Shared"},
        {ControlKind::Edit, "Kept", 0x310102, -1, -1, -1, "Shared"},
        {ControlKind::Edit, "", 0x300100, -1, -1, -1, "Kept"},
        // The envelope and its title label; the button's selector is the control just before it.
        {ControlKind::Label, "Envelope", 0x300100, -1, -1, -1, "Kept"},
        {ControlKind::Envelope, "Envelope", 0x300100, -1, -1, -1, "Kept"},
        {ControlKind::Button, "Edit...", 0x300100, 8, -1, -1, "Envelope"},
        {ControlKind::Check, "Switch", 0x300010, -1, -1, 5, "Edit..."},
        {ControlKind::Label, "Looped", 0x300100, -1, -1, -1, "Switch"},
    };
    // Stops here on a wrong count, since the loop indexes both lists in step.
    ASSERT_EQ(plan.ControlCount(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const PlannedControl &control = plan.Controls()[i];
        SCOPED_TRACE("control " + std::to_string(i));
        EXPECT_EQ(control.kind, expected[i].kind);
        EXPECT_EQ(control.info.title, expected[i].title);
        EXPECT_EQ(control.info.part, 1);
        EXPECT_EQ(control.selector, expected[i].selector);
        EXPECT_EQ(control.useBoxOf, expected[i].useBoxOf);
        EXPECT_EQ(control.enabledBy, expected[i].enabledBy);
        EXPECT_EQ(control.precedingTitle, expected[i].precedingTitle);
        // The addresses that the rows give for labels and captions are not compared.
        if (control.kind != ControlKind::Label && control.kind != ControlKind::Caption) {
            EXPECT_EQ(control.info.parameter.EffectiveAddress(), expected[i].address);
        }
    }
    EXPECT_TRUE(plan.Controls()[1].info.hidden != 0);
    EXPECT_TRUE(plan.Controls()[1].rect.IsEmpty());
    EXPECT_TRUE(plan.HasCaption());
}

TEST_F(PanelPlanTest, PageChosenByValueTakesTheBaseAddress)
{
    const CPanelPlan plan = Plan("Pages", "value", "0101");
    EXPECT_EQ(plan.SectionTitle(), "Chosen");
    ASSERT_EQ(plan.ControlCount(), 2); // the page's caption and its untitled edit
    // The edit's index="1" is added to the base address: 0x300100 + 1. The caption is control 0,
    // so the edit is control 1.
    EXPECT_EQ(plan.Controls()[1].info.parameter.EffectiveAddress(), 0x300101);
}

TEST_F(PanelPlanTest, MissingSectionPlansNothing)
{
    PanelSource source;
    source.section = "Nowhere";
    CPanelPlan plan;
    EXPECT_FALSE(plan.Build(&m_document, source));
    EXPECT_EQ(plan.ControlCount(), 0);
    source.section = "Pages";
    source.attribute = "value";
    // The section exists this time but has no page with this value, which fails just like an
    // unknown name.
    source.value = "7F7F";
    EXPECT_FALSE(plan.Build(&m_document, source));
    EXPECT_FALSE(plan.Build(nullptr, {}));
}

TEST(PanelPlanEnvelopeTest, EnvelopeTakesTwoColumnsAndTheRowsItCovers)
{
    CXmlDocument document;
    document.AddTemplate(R"(<section name="Env" title="Amp">
      <eg title="Envelope" address="A;A;address=31xx23;address=31xx22"/>
      <edit title="Depth" address="31xx2C"/>
    </section>)");
    PanelSource source;
    source.section = "Env";
    source.part = 0;
    CPanelPlan page({9, 9, 24, 100, 8, 2, 1, true});
    ASSERT_TRUE(page.Build(&document, source));
    ASSERT_EQ(page.ControlCount(), 5); // caption, envelope label and envelope, edit label and edit
    EXPECT_EQ(page.Controls()[1].kind, ControlKind::Label);
    EXPECT_EQ(page.Controls()[2].kind, ControlKind::Envelope);
    // A list of addresses is kept as written, with "xx" still in place.
    EXPECT_EQ(page.Controls()[2].info.parameter.addressText, "A;A;address=31xx23;address=31xx22");
    // Left, top, right, bottom: 227 - 19 is the 208 counted in the total width, and 206 + 2 is the
    // top of the next row.
    EXPECT_EQ(page.Controls()[2].rect, (PanelRect{19, 59, 227, 206}));
    EXPECT_EQ(page.Controls()[3].rect.top, 208); // the next row starts below the envelope
    EXPECT_EQ(page.TotalHeight(), 251);
    EXPECT_EQ(page.TotalWidth(), 208 + 8 + 8 + 4);

    CPanelPlan strip({0, 0, 24, 50, 6, 0, 0, false});
    ASSERT_TRUE(strip.Build(&document, source));
    // In a strip titled labels take no place; the envelope stands 2 pixels over the line.
    const auto envelope =
        std::find_if(strip.Controls().begin(), strip.Controls().end(),
                     [](const PlannedControl &c) { return c.kind == ControlKind::Envelope; });
    // The end iterator must be ruled out before the envelope is read through it.
    ASSERT_NE(envelope, strip.Controls().end());
    EXPECT_EQ(envelope->rect.top, -2);
    EXPECT_EQ(envelope->rect.bottom, 22);
    EXPECT_EQ(envelope->rect.Width(), 51);
}

} // namespace

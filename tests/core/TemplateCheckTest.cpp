/*
 * Checks the template checker and the resource layer that lets a user's files stand in for
 * built-in templates. CheckTemplate turns a text and a set of value lists into problems with line
 * numbers, and an empty result means that the template passes. CUserTemplateResources builds on
 * such checks: GetText returns the user's text if it passes, and otherwise records reports and
 * falls back to the built-in one. Reports are therefore read after GetText in these tests.
 */
#include "binding/TemplateCheck.h"

#include "CaseName.h"
#include "ScratchFolder.h"
#include "templates/IniFile.h"
#include "templates/TextFile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct CheckCase
{
    const char *name;
    std::string text;
    std::vector<TemplateProblem> problems;
};

// The fixture is built anew for each case, with PAN as the one list that an items attribute can
// name.
class TemplateCheckTest : public testing::TestWithParam<CheckCase>
{
  protected:
    TemplateCheckTest() { m_lists.LoadText("[PAN]\nTotal=1\n0=C\n"); }
    CIniFile m_lists;
};

TEST_P(TemplateCheckTest, FindsTheProblemsWithTheirLines)
{
    EXPECT_EQ(CheckTemplate(GetParam().text, &m_lists), GetParam().problems);
}

// An items value with a bar is an inline list and needs no lookup. A mismatched end tag also
// closes the elements around it up to its own name, so </section> ends both <tab> and <section>,
// and the later </tab> finds nothing open. Elements still open are reported at the line where the
// text ends, innermost first. After a tag without ">" the check goes on at the next "<", but an
// open quote swallows what follows, including </section>, which is why AttributeNotClosed has a
// second problem.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateCheckTest,
    testing::Values(
        CheckCase{"Fine",
                  "<!-- screens -->\n<section name=\"A\" title='B'>\n"
                  "\t<edit title=\"Pan\" items=\"PAN\"/>\n\t<combo items=\"a|b\"/>\n"
                  "\t<button1 title=\"View\" section=\"Perf:AEG\"/>\n</section>\n",
                  {}},
        CheckCase{"UnknownElement",
                  "<section>\n<edit/>\n<knob title=\"x\"/>\n</section>",
                  {{3, "unknown element <knob>"}}},
        CheckCase{"UnknownList",
                  "<section>\n<edit items=\"PANS\"/>\n</section>",
                  {{2, "unknown list \"PANS\""}}},
        CheckCase{"EndTagMismatch",
                  "<section>\n<tab>\n</section>\n</tab>",
                  {{3, "</section> closes <tab> from line 2"}, {4, "</tab> closes nothing"}}},
        CheckCase{"NeverClosed",
                  "<section>\n<tab title=\"x\">\n",
                  {{3, "<tab> from line 2 is never closed"},
                   {3, "<section> from line 1 is never closed"}}},
        CheckCase{"TagWithoutEnd",
                  "<section>\n<edit title=\"x\"\n<edit/>\n</section>",
                  {{2, "tag is not closed with \">\""}}},
        CheckCase{"UnquotedAttribute",
                  "<section>\n<edit title=x/>\n</section>",
                  {{2, "attribute title of <edit> needs a quoted value (name=\"value\")"}}},
        CheckCase{
            "AttributeNotClosed",
            "<section>\n<edit title=\"x/>\n</section>\n",
            {{2, "tag is not closed with \">\""}, {4, "<section> from line 1 is never closed"}}},
        CheckCase{"AttributesRunTogether",
                  "<section>\n<edit title=\"a\"address=\"1\"/>\n</section>",
                  {{2, "<edit> has a malformed attribute"}}},
        CheckCase{"CommentNotClosed", "<section/>\n<!-- a\n", {{2, "comment is never closed"}}},
        CheckCase{
            "CloseWithoutOpen", "<section/>\n</section>", {{2, "</section> closes nothing"}}}),
    CaseName());

TEST(TemplateCheckBuiltInTest, ShippedTemplatesPass)
{
    CIniFile lists;
    // Fatal, because without the lists the names used in the templates would turn up as unknown
    // and hide the real cause.
    ASSERT_TRUE(lists.LoadFile(CALDERA_SOURCE_DIR "/resources/lists/values.ini"));
    for (const char *name : {"editor.xml", "effects.xml"}) {
        const std::optional<std::string> text =
            ReadFileBytes(std::string(CALDERA_SOURCE_DIR "/resources/templates/") + name);
        // The text is dereferenced below, so an unreadable file has to end the test here.
        ASSERT_TRUE(text) << name;
        EXPECT_EQ(CheckTemplate(*text, &lists), std::vector<TemplateProblem>{}) << name;
    }
}

/// Built-in resources: "XML" 181 and 174 and the value lists "INI" 150.
class CFakeResources final : public IResources
{
  public:
    std::optional<std::string> GetText(const std::string &type, int number) const override
    {
        // The key is the type followed by the number, so "XML" and 181 look up "XML181"; an absent
        // key gives nullopt.
        const auto found = texts.find(type + std::to_string(number));
        return found == texts.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    std::map<std::string, std::string> texts = {{"XML181", "<section title=\"built-in\"/>"},
                                                {"XML174", "<section name=\"pages\"/>"},
                                                {"INI150", "[PAN]\nTotal=0\n"}};
};

// Both members live in the fixture and so outlast the resources object that each test body creates
// from them.
class UserTemplateTest : public testing::Test
{
  protected:
    CFakeResources builtIn;
    ScratchFolder folder{"caldera-user-templates-"};
};

TEST_F(UserTemplateTest, UserFileWithABuiltInNameReplacesIt)
{
    ScratchFolder::Write(folder.PathOf("editor.xml"), "<section title=\"mine\" items=\"PAN\"/>");
    ScratchFolder::Write(folder.PathOf("other.xml"), "<section title=\"ignored\"/>");
    const CUserTemplateResources resources(builtIn, folder.Path());
    EXPECT_EQ(resources.GetText("XML", 181), "<section title=\"mine\" items=\"PAN\"/>");
    EXPECT_EQ(resources.GetText("XML", 174), "<section name=\"pages\"/>");
    EXPECT_EQ(resources.GetText("INI", 150), "[PAN]\nTotal=0\n");
    EXPECT_EQ(resources.GetText("XML", 99), std::nullopt);
    EXPECT_TRUE(resources.IsReplaced(181));
    EXPECT_FALSE(resources.IsReplaced(174));
    EXPECT_TRUE(resources.Reports().empty());
}

TEST_F(UserTemplateTest, FaultyUserFileIsReportedWithFileAndLineAndTheBuiltInIsUsed)
{
    const std::string path = folder.PathOf("effects.xml");
    ScratchFolder::Write(path, "<section>\n<edit items=\"NOLIST\"/>\n<dial/>\n");
    const CUserTemplateResources resources(builtIn, folder.Path());
    EXPECT_EQ(resources.GetText("XML", 174), "<section name=\"pages\"/>");
    EXPECT_EQ(resources.GetText("XML", 174), "<section name=\"pages\"/>"); // reported once
    EXPECT_EQ(resources.Reports(),
              (std::vector<std::string>{path + ":2: unknown list \"NOLIST\"",
                                        path + ":3: unknown element <dial>",
                                        path + ":4: <section> from line 1 is never closed"}));
}

TEST_F(UserTemplateTest, UnreadableUserFileIsReported)
{
    std::filesystem::create_directory(folder.PathOf("editor.xml")); // a folder cannot be read
    const CUserTemplateResources resources(builtIn, folder.Path());
    EXPECT_EQ(resources.GetText("XML", 181), "<section title=\"built-in\"/>");
    EXPECT_EQ(resources.Reports(),
              std::vector<std::string>{folder.PathOf("editor.xml") + ":0: cannot be read"});
}

// An empty folder name switches the user layer off, so UserPath is empty too. TemplateNumber is
// static and depends on the name alone; values.ini is no template and has no number.
TEST_F(UserTemplateTest, WithoutAFolderEverythingIsBuiltIn)
{
    const CUserTemplateResources resources(builtIn, "");
    EXPECT_EQ(resources.GetText("XML", 181), "<section title=\"built-in\"/>");
    EXPECT_EQ(resources.UserPath(181), "");
    EXPECT_EQ(CUserTemplateResources::TemplateNumber("effects.xml"), 174);
    EXPECT_EQ(CUserTemplateResources::TemplateNumber("values.ini"), std::nullopt);
}

} // namespace

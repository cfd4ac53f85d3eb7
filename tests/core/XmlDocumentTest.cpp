/*
 * Feeds short XML texts to CXmlDocument and compares the trees, attribute values, search hits and
 * merged sources with fixed expectations, so the parser's lenient behaviour is pinned down, not
 * conformance to the XML standard. Dump turns a tree into one string, which lets the parse and
 * merge tests state a whole tree as a literal. The table-driven suites take their rows from
 * INSTANTIATE_TEST_SUITE_P; the other tests build their own document. Element pointers are used
 * only until their document is loaded again or destroyed.
 */
#include "templates/XmlDocument.h"

#include "CaseName.h"
#include "templates/IResources.h"
#include "templates/MemoryResources.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace {

/// The subtree as one line: name, [attributes], {text}, (children...).
std::string Dump(const CXmlElement *node)
{
    // node must not be null. Empty parts leave out their brackets, so an element with nothing but
    // a name dumps as that name, and an empty root dumps as "". The recursion takes one call per
    // level, which suits small trees only.
    std::string out = node->GetName();
    if (!node->GetAttributes().empty()) {
        out += "[" + node->GetAttributes() + "]";
    }
    if (!node->GetText().empty()) {
        out += "{" + node->GetText() + "}";
    }
    if (node->GetChildCount() > 0) {
        out += "(";
        for (int i = 0; i < node->GetChildCount(); ++i) {
            // The comma goes between siblings only: children a(b) and z under r give r(a(b),z).
            out += (i > 0 ? "," : "") + Dump(node->GetChild(i));
        }
        out += ")";
    }
    return out;
}

struct ParseCase
{
    // GoogleTest takes only letters, digits and underscores in these names and needs them unique
    // within a suite.
    const char *name;
    std::string text;
    std::string tree;
};

class XmlParseTest : public testing::TestWithParam<ParseCase>
{};

TEST_P(XmlParseTest, BuildsTree)
{
    CXmlDocument document;
    // Load has to return true for every row, the empty, tagless and unterminated ones included, so
    // its result does not report malformed XML.
    EXPECT_TRUE(document.Load(GetParam().text));
    EXPECT_EQ(Dump(document.GetRoot()), GetParam().tree);
    // The source is kept exactly as given, comments and declaration included, although they make
    // no node.
    EXPECT_EQ(document.GetSourceText(), GetParam().text);
}

// GreaterThanInValueEndsTag shows the tolerance step by step: the first > ends the tag of b inside
// its quotes, so y"/ becomes text and the slash no longer closes b. The next > is dropped, and
// </a> closes b, because a closing tag closes the current node whatever its name. In the name rows
// only a blank ends an element name; a tab or line break stays part of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlParseTest,
    testing::Values(
        ParseCase{"ChildAndTailTextOnParent", "<a x=\"1\"><b y=\"2\"/>tail</a>",
                  "a[x=\"1\"]{tail}(b[y=\"2\"])"},
        ParseCase{"TabsSeparateAttributes", "<edit title=\"Vol\"\t\t\taddress=\"30xx0E\"/>",
                  "edit[title=\"Vol\"\t\t\taddress=\"30xx0E\"]"},
        ParseCase{"TabAfterNameStaysInName", "<r><edit\ttitle=\"T\" size=\"1\"/></r>",
                  "r(edit\ttitle=\"T\"[size=\"1\"])"},
        ParseCase{"LineBreakAfterNameStaysInName", "<r><edit\r\ntitle=\"T\" size=\"1\"/></r>",
                  "r(edit\r\ntitle=\"T\"[size=\"1\"])"},
        ParseCase{"CommentAndDeclarationMakeNoNode",
                  "<?xml version=\"1.0\"?>\r\n<!-- top --><a><!-- inner --><b/></a>", "a(b)"},
        ParseCase{"AnyClosingTagClosesCurrentNode", "<r><a><b></c></a><z/></r>", "r(a(b),z)"},
        ParseCase{"OnlyTextAfterLastChildKept", "<a>before<b/>after</a>", "a{after}(b)"},
        ParseCase{"TextTrimmed", "<a> \t\r\n x y \r\n</a>", "a{x y}"},
        ParseCase{"UnclosedTagsStayOpen", "<a><b><c>", "a(b(c))"},
        ParseCase{"SurplusClosingTagsAtRootIgnored", "<a></a></a></x><b/>", "a(b)"},
        ParseCase{"RootAttributesTrimmed", "<a   x=\"1\"\t >", "a[x=\"1\"]"},
        ParseCase{"SecondLessThanInsideTag", "<a>text<b <c>", "a(b[c])"},
        ParseCase{"EntitiesNotDecoded", "<a title=\"&General...\">&amp;</a>",
                  "a[title=\"&General...\"]{&amp;}"},
        ParseCase{"GreaterThanInValueEndsTag", "<a><b t=\"x>y\"/></a>", "a(b[t=\"x]{y\"/})"},
        ParseCase{"StrayGreaterThanInText", "<a>1 > 0</a>", "a{1  0}"},
        ParseCase{"EmptyTagIgnored", "<><a><></a>", "a"}, ParseCase{"Empty", "", ""},
        ParseCase{"TextOnly", "just text", ""}, ParseCase{"UnterminatedTag", "<a><b x=\"1\"", "a"}),
    CaseName());

// An absent attribute and an empty one both expect "", so GetAttribute alone cannot tell them
// apart.
struct AttributeCase
{
    const char *name;
    std::string attributes;
    std::string lookup;
    std::string value;
};

class XmlAttributeTest : public testing::TestWithParam<AttributeCase>
{};

TEST_P(XmlAttributeTest, LooksUpValue)
{
    // The lookup goes through a parsed start tag, as the panel builder sees it.
    CXmlDocument document;
    // The blank after e ends the element name; a row's text then forms the attributes. For x="open
    // the self-closing slash has to be gone before the lookup, since the value expected is open
    // and not open/.
    document.Load("<r><e " + GetParam().attributes + "/></r>");
    const CXmlElement *element = document.GetChild(document.GetRoot(), 0);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetAttribute(GetParam().lookup), GetParam().value);
}

// A name counts as found only after a suitable separator: a blank, a tab or a closing quote will
// do, a bare line break will not. InsideLongerNameIsAbsent expects "" although set="5" follows,
// because the name already occurs inside offset.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlAttributeTest,
    testing::Values(
        AttributeCase{"Simple", "x=\"1\"", "x", "1"}, AttributeCase{"Absent", "x=\"1\"", "y", ""},
        AttributeCase{"EmptyValue", "x=\"\" y=\"2\"", "x", ""},
        AttributeCase{"LongerNameFirst", "max2=\"1\" max=\"3\"", "max", "3"},
        AttributeCase{"InsideLongerNameIsAbsent", "offset=\"-64\" set=\"5\"", "set", ""},
        AttributeCase{"AfterTabs", "title=\"Vol\"\t\t\taddress=\"30xx0E\"", "address", "30xx0E"},
        AttributeCase{"AfterLineBreakIsAbsent", "title=\"Vol\"\naddress=\"30\"", "address", ""},
        AttributeCase{"AfterLineBreakAndTab", "title=\"Vol\"\n\taddress=\"30\"", "address", "30"},
        AttributeCase{"AfterLineBreakAndBlank", "title=\"Vol\"\r\n address=\"30\"", "address",
                      "30"},
        AttributeCase{"RightAfterQuote", "a=\"1\"b=\"2\"", "b", "2"},
        AttributeCase{"CaseSensitive", "Title=\"X\"", "title", ""},
        AttributeCase{"AmpersandKept", "title=\"&General...\"", "title", "&General..."},
        AttributeCase{"UnterminatedValueRunsToEnd", "x=\"open", "x", "open"},
        AttributeCase{"NothingAfterEquals", "x=", "x", ""},
        AttributeCase{"OnlyQuoteAfterEquals", "x=\"", "x", ""}),
    CaseName());

TEST(XmlElementTest, ChildIndexOutOfRangeGivesNull)
{
    CXmlDocument document;
    document.Load("<r><a/><b/></r>");
    const CXmlElement *root = document.GetRoot();
    // With two children the valid indexes are 0 and 1, so -1 and 2 probe just outside each end.
    EXPECT_EQ(root->GetChild(-1), nullptr);
    EXPECT_EQ(root->GetChild(2), nullptr);
    ASSERT_NE(root->GetChild(1), nullptr);
    EXPECT_EQ(root->GetChild(1)->GetName(), "b");
    EXPECT_EQ(root->GetChild(1)->GetParent(), root);
    EXPECT_EQ(root->GetParent(), nullptr);
    // The document's GetChild also takes a null node and answers null.
    EXPECT_EQ(document.GetChild(nullptr, 0), nullptr);
    EXPECT_EQ(document.GetChild(root, 0), root->GetChild(0));
}

struct FindCase
{
    const char *name;
    std::string tag;
    std::string attribute;
    std::string value;
    // The id tells apart elements that share a tag and a name, so a row can say which of them has
    // to be found.
    std::string id; // "" for no match
};

class XmlFindTest : public testing::TestWithParam<FindCase>
{
  protected:
    void SetUp() override
    {
        // A new tree is loaded for each row. TemplateReverb occurs three times: on an element with
        // another tag, nested below that element, and on a later sibling. This separates tag
        // matching from search order.
        m_document.Load("<section id=\"root\">"
                        "<other name=\"TemplateReverb\" id=\"other\">"
                        "<template name=\"TemplateReverb\" id=\"deep\"/>"
                        "</other>"
                        "<template name=\"TemplateReverb\" id=\"later\"/>"
                        "<template name=\"TemplateChorus\" id=\"chorus\"/>"
                        "<template id=\"unnamed\"/>"
                        "</section>");
    }
    CXmlDocument m_document;
};

TEST_P(XmlFindTest, FindsFirstInDocumentOrder)
{
    const FindCase &c = GetParam();
    CXmlElement *found = m_document.Find(c.tag, c.attribute, c.value);
    if (c.id.empty()) {
        EXPECT_EQ(found, nullptr);
    } else {
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetAttribute("id"), c.id);
    }
}

// AbsentAttributeMatchesEmptyValue finds unnamed because a missing name reads as ""; the earlier
// template elements have names and are passed over.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlFindTest,
    testing::Values(
        FindCase{"DepthFirstBeforeLaterSibling", "template", "name", "TemplateReverb", "deep"},
        FindCase{"NonMatchingNameSearchedBelow", "template", "name", "TemplateChorus", "chorus"},
        FindCase{"RootItself", "section", "id", "root", "root"},
        FindCase{"AbsentAttributeMatchesEmptyValue", "template", "name", "", "unnamed"},
        FindCase{"TagCaseSensitive", "Template", "name", "TemplateReverb", ""},
        FindCase{"ValueCaseSensitive", "template", "name", "templatereverb", ""},
        FindCase{"NoSuchValue", "template", "name", "TemplateDelay", ""}),
    CaseName());

TEST(XmlMergeTest, EachMergeWrapsInOuterSection)
{
    CMemoryResources resources;
    resources.Add("XML", 174, "<effects><page id=\"1\"/></effects>");
    resources.Add("XML", 181, "<editor id=\"2\"/>");
    // Number 180 exists under another type only, so a lookup by number alone would wrongly merge
    // it.
    resources.Add("INI", 180, "<wrong/>");

    CXmlDocument document;
    ASSERT_TRUE(document.AddTemplateResource(resources, 174));
    EXPECT_EQ(document.GetSourceText(),
              "<section>\r\n<effects><page id=\"1\"/></effects></section>");
    // The whole earlier source moves inside the new section, ahead of the added resource. A
    // resource therefore sinks one level with each later merge: effects is now two sections deep,
    // editor one.
    ASSERT_TRUE(document.AddTemplateResource(resources, 181));
    EXPECT_EQ(document.GetSourceText(),
              "<section><section>\r\n<effects><page id=\"1\"/></effects></section>\r\n"
              "<editor id=\"2\"/></section>");
    EXPECT_EQ(Dump(document.GetRoot()),
              "section(section(effects(page[id=\"1\"])),editor[id=\"2\"])");

    // Missing resources (also one of another type) change nothing.
    EXPECT_FALSE(document.AddTemplateResource(resources, 180));
    EXPECT_FALSE(document.AddTemplateResource(resources, 999));
    EXPECT_EQ(Dump(document.GetRoot()),
              "section(section(effects(page[id=\"1\"])),editor[id=\"2\"])");
}

TEST(XmlLoadTest, LoadReplacesWholeTree)
{
    CXmlDocument document;
    document.Load("<a x=\"1\">text<b/></a>");
    // Text without a tag leaves an empty root, so anything left over from the first tree would
    // show in the checks below.
    document.Load("plain");
    EXPECT_EQ(document.GetRoot()->GetName(), "");
    EXPECT_EQ(document.GetRoot()->GetAttributes(), "");
    EXPECT_EQ(document.GetRoot()->GetText(), "");
    EXPECT_EQ(document.GetRoot()->GetChildCount(), 0);
}

TEST(XmlLoadTest, DeepNestingIsSafe)
{
    // Nesting far deeper than any call stack holds: loading, searching and destroying must not
    // recurse per level.
    constexpr int kDepth = 200000;
    std::string text;
    for (int i = 0; i < kDepth; ++i) {
        // The tags stay open on purpose: unclosed elements nest, which puts leaf below all 200000
        // of them.
        text += "<n>";
    }
    text += "<leaf k=\"v\"/>";
    {
        CXmlDocument document;
        document.Load(text);
        const CXmlElement *leaf = document.Find("leaf", "k", "v");
        ASSERT_NE(leaf, nullptr);
        int depth = 0;
        // The walk ends at the root, whose parent is null, and so takes one step for each n
        // element.
        for (const CXmlElement *node = leaf; node->GetParent() != nullptr;
             node = node->GetParent()) {
            ++depth;
        }
        EXPECT_EQ(depth, kDepth);
        // leaf points into the first tree and must not be used after this call. The second tree is
        // destroyed at the end of the block, still within the test.
        document.Load(text); // the first tree is destroyed here
    }
}

} // namespace

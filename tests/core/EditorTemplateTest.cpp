/*
 * Checks that the performance-editor template gives the panels what they look up in it: sections
 * in order, known tags, usable addresses, working page links and attributes read as written. For
 * each test the fixture builds a fresh merged document, first a small effects section and then the
 * template file, and the tests reach its elements by name through Section and Element. Address
 * texts are run through ParseAddress with a part index and compared with 7-bit limits or exact
 * numbers. The table-driven suites derive from the same fixture, so a new row needs no loading
 * code of its own.
 */
#include "device/ParameterAddress.h"
#include "templates/XmlDocument.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The performance-editor template as the program holds it: merged after the effect pages, read by
// the template reader and looked up by section name the way the panels are built.

namespace {

// The macro has to expand to a string literal, because it is joined with the path at compile time.
const char *const kEditorTemplatePath = CALDERA_SOURCE_DIR "/resources/templates/editor.xml";

// A file that cannot be opened gives an empty string instead of an error, and SetUp turns that
// into a failure. Binary mode keeps the line endings as they are on disk.
std::string ReadFile(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Collects the direct children in document order, stopping at the first index for which GetChild
// returns nullptr. A null node gives an empty list, so the result of a failed section lookup can
// be passed straight in.
std::vector<CXmlElement *> Children(const CXmlElement *node)
{
    std::vector<CXmlElement *> children;
    for (int i = 0; node != nullptr && node->GetChild(i) != nullptr; ++i) {
        children.push_back(node->GetChild(i));
    }
    return children;
}

/// The "address" values of an envelope point list: points split at "|", fields at ";", the time
/// and level definitions read as key/value pairs separated by ":", "=", "," or blanks.
std::vector<std::string> PointListAddresses(const std::string &points)
{
    std::vector<std::string> addresses;
    std::stringstream pointStream(points);
    std::string point;
    // An empty list yields no points, and a trailing "|" adds no empty point, because getline
    // stops at the end of the text.
    while (std::getline(pointStream, point, '|')) {
        std::vector<std::string> fields;
        std::stringstream fieldStream(point);
        std::string field;
        while (std::getline(fieldStream, field, ';')) {
            fields.push_back(field);
        }
        // Fields 0 and 1 are skipped, and fields 2 and 3 are the two definitions that can hold an
        // address. For "a;b;address=10;address=20" the result is "10" and "20", while a point with
        // fewer than three fields adds nothing.
        for (std::size_t f = 2; f < fields.size() && f < 4; ++f) {
            // Static, so the expression is compiled once and not for each field. The "+" makes a
            // run of separators count as one, so "address = 10" splits into just two tokens.
            static const std::regex separators("[:=, ]+");
            std::vector<std::string> tokens;
            // The -1 asks the iterator for the text between the matches, not the separators
            // themselves.
            for (std::sregex_token_iterator it(fields[f].begin(), fields[f].end(), separators, -1),
                 end;
                 it != end; ++it) {
                // A field that starts with a separator produces an empty first token. Keeping it
                // would shift the keys and values by one and break the pairing below.
                if (!it->str().empty()) {
                    tokens.push_back(*it);
                }
            }
            // Steps over whole pairs, so a value that happens to read "address" is not taken for a
            // key. With the tokens "min", "0", "address", "310207" the match comes at t = 2 and
            // stores "310207". A last key without a value is ignored.
            for (std::size_t t = 0; t + 1 < tokens.size(); t += 2) {
                if (tokens[t] == "address") {
                    addresses.push_back(tokens[t + 1]);
                }
            }
        }
    }
    return addresses;
}

// The upper bound alone is not enough: 0x310280 lies below 0x7F7F7F although its last byte is
// 0x80, so each byte is tested too. The comparison with kNoAddress comes first, so that value is
// rejected before it is taken apart.
bool IsSevenBitAddress(int address)
{
    return address != kNoAddress && address >= 0 && address <= 0x7F7F7F &&
           AddressHigh(address) < 0x80 && AddressMid(address) < 0x80 && AddressLow(address) < 0x80;
}

// googletest creates a new fixture object for each test, so each one parses the file again and no
// test sees changes made by another.
class EditorTemplateTest : public ::testing::Test
{
  protected:
    // A fatal failure in here keeps the test body from running, which is why the bodies use
    // m_editor without checking it.
    void SetUp() override
    {
        const std::string text = ReadFile(kEditorTemplatePath);
        ASSERT_FALSE(text.empty()) << "cannot read " << kEditorTemplatePath;
        // This section has to be added first: it becomes child 0 of the merged root and moves the
        // editor to index 1. It also puts sections from another template into the document, so the
        // name lookups run against more than the editor alone.
        m_document.AddTemplate("<section name=\"Effects Parameters\">\r\n"
                               "<section value=\"0100\" title=\"Hall 1\"></section>\r\n"
                               "</section>");
        m_document.AddTemplate(text);
        // The index follows the order of the two AddTemplate calls above. Swapping them would make
        // m_editor point at the effects section.
        m_editor = m_document.GetChild(m_document.GetRoot(), 1);
        ASSERT_NE(m_editor, nullptr);
    }

    /// The section a panel builds by name, or nullptr.
    CXmlElement *Section(const std::string &name)
    {
        // Searches the whole merged document and not just the part below m_editor, so a section of
        // the same name elsewhere could be the one found. The section order test compares pointers
        // to rule that out.
        return m_document.Find("section", "name", name);
    }

    /// The first element of a section with the tag and title, or nullptr.
    CXmlElement *Element(const std::string &section, const std::string &tag,
                         const std::string &title)
    {
        // A missing section behaves like an empty one, so the caller gets nullptr in both cases.
        // Just the direct children are compared, and when two share tag and title the earlier one
        // is returned.
        for (CXmlElement *child : Children(Section(section))) {
            if (child->GetName() == tag && child->GetAttribute("title") == title) {
                return child;
            }
        }
        return nullptr;
    }

    CXmlDocument m_document;
    // Points into m_document and is valid as long as that document lives.
    CXmlElement *m_editor = nullptr; // not owned
};

// The names and titles are gathered into one list and compared as a whole, so a missing,
// additional, renamed or moved section fails the test. A change to the section list of the
// template has to be repeated in this table.
TEST_F(EditorTemplateTest, HoldsTheSectionsInOrderBelowOneRoot)
{
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"PerformanceSelection", "Performance Selection"},
        {"System", "System Settings"},
        {"Perf:Parts", "Performance Parts"},
        {"Perf:Common1-", ""},
        {"Perf:Common", "Performance Common"},
        {"Perf:Part", "xx"},
        {"Perf:PLGPart", "Pxx"},
        {"Perf:AEG", "Part Amp Envelope"},
        {"Perf:FEG", "Part Filter Envelope"},
        {"Perf:PLG-AEG", "PLG Part Amp Envelope"},
        {"Perf:General", "General Settings"},
        {"Perf:Effects", "Effects Settings"},
        {"Perf:MEQ", "Master EQ"},
        {"Perf:Controllers", "Controllers Setup"},
        {"Perf:AD", "Inputs Settings"},
        {"Perf:Arpeggiator", "Arpeggiator Settings"},
    };
    EXPECT_EQ(m_editor->GetName(), "section");
    EXPECT_EQ(m_editor->GetAttribute("title"), "PerformanceEditor");

    std::vector<std::pair<std::string, std::string>> found;
    for (CXmlElement *section : Children(m_editor)) {
        EXPECT_EQ(section->GetName(), "section");
        found.emplace_back(section->GetAttribute("name"), section->GetAttribute("title"));
        // The panels find each section by name in the merged document: it must be this one.
        EXPECT_EQ(Section(section->GetAttribute("name")), section);
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(Section("Perf:Parts")->GetAttribute("width"), "674");
    // The section has no elements and so no addresses, which is why the address suite below has no
    // row for it.
    EXPECT_EQ(Section("Perf:Parts")->GetChildCount(), 0);
}

// Every line of the template uses a tag the panel builder knows, or one of the three inactive tags
// that it skips on purpose; anything else (a misspelt tag, a tab after the name) would silently
// drop a control.
TEST_F(EditorTemplateTest, EveryTagIsKnown)
{
    // The names are compared exactly, so a tag with a stray character at its end is not in the
    // set. The three inactive spellings are "edit1", "combo1" and "button1"; a new control type
    // has to be added here before the template may use it.
    const std::set<std::string> known = {"tab",    "col",  "br",    "sep",    "label",  "header",
                                         "button", "edit", "combo", "range",  "string", "check",
                                         "patch",  "eg",   "edit1", "combo1", "button1"};
    for (CXmlElement *section : Children(m_editor)) {
        for (CXmlElement *element : Children(section)) {
            EXPECT_TRUE(known.count(element->GetName()))
                << section->GetAttribute("name") << ": unknown tag \"" << element->GetName()
                << "\"";
            // Elements must be flat. This also shows that the two nested loops have reached all
            // there is below a section.
            EXPECT_EQ(element->GetChildCount(), 0) << section->GetAttribute("name");
        }
    }
}

// Every address text of a section resolves, for each part index the section is built for, to
// three 7-bit bytes: "address", a range's "low" and "high", the envelopes' point addresses, and a
// check box's "bit", which is read like an address and must fall inside its parameter.
struct PartSectionCase
{
    std::string section;
    std::vector<int> zeroBasedParts; // empty: built without a part, so no placeholders allowed
};

// googletest picks this overload up by argument type and prints the section name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const PartSectionCase &c, std::ostream *os)
{
    *os << c.section;
}

class EditorTemplateAddressTest : public EditorTemplateTest,
                                  public ::testing::WithParamInterface<PartSectionCase>
{};

TEST_P(EditorTemplateAddressTest, EveryAddressResolvesForItsParts)
{
    const PartSectionCase &c = GetParam();
    CXmlElement *section = Section(c.section);
    ASSERT_NE(section, nullptr);
    // A section built without a part is still checked once, with index 0. The index makes no
    // difference there, because the loop below rejects any text holding an "x".
    const std::vector<int> parts =
        c.zeroBasedParts.empty() ? std::vector<int>{0} : c.zeroBasedParts;

    for (CXmlElement *element : Children(section)) {
        std::vector<std::string> texts;
        if (element->GetName() == "eg") {
            // An envelope keeps its whole point list in "address". An empty result is a failure of
            // its own, since the loop over the texts would otherwise pass without checking
            // anything.
            texts = PointListAddresses(element->GetAttribute("address"));
            EXPECT_FALSE(texts.empty()) << "envelope without point addresses in " << c.section;
        } else {
            // An attribute the element lacks reads as empty and is skipped below, so an "edit"
            // contributes its address and a "range" its two ends without a case for each tag.
            texts = {element->GetAttribute("address"), element->GetAttribute("low"),
                     element->GetAttribute("high")};
        }
        const std::string bit = element->GetAttribute("bit");
        // Without a "size" the parameter counts as one byte. A size that does not start with a
        // number makes stoi throw, which fails the test.
        const int size =
            element->GetAttribute("size").empty() ? 1 : std::stoi(element->GetAttribute("size"));
        for (const std::string &text : texts) {
            if (text.empty()) {
                continue;
            }
            if (c.zeroBasedParts.empty()) {
                EXPECT_EQ(text.find('x'), std::string::npos)
                    << c.section << " is built without a part but " << text << " needs one";
            }
            for (int part : parts) {
                EXPECT_TRUE(IsSevenBitAddress(ParseAddress(text, part)))
                    << c.section << " " << element->GetName() << " \""
                    << element->GetAttribute("title") << "\": " << text << " for part " << part;
            }
        }
        if (!bit.empty()) {
            for (int part : parts) {
                const int bitIndex = ParseAddress(bit, part);
                EXPECT_GE(bitIndex, 0) << c.section << " bit " << bit << " for part " << part;
                // Each byte carries seven usable bits, so a parameter of size 4 has the bits 0 to
                // 27. Bit 0x11, which is 17, fits there but would be out of range for a size of 2,
                // where the last bit is 13.
                EXPECT_LT(bitIndex, 7 * size)
                    << c.section << " bit " << bit << " for part " << part;
            }
        }
    }
}

// The part lists set how often each text is resolved: four indexes for the normal part sections,
// three for the PLG ones, and an empty list for sections that are built once.
INSTANTIATE_TEST_SUITE_P(Sections, EditorTemplateAddressTest,
                         ::testing::ValuesIn(std::vector<PartSectionCase>{
                             {"PerformanceSelection", {}},
                             {"System", {}},
                             {"Perf:Common1-", {}},
                             {"Perf:Common", {}},
                             {"Perf:Part", {0, 1, 2, 3}},
                             {"Perf:PLGPart", {0, 1, 2}},
                             {"Perf:AEG", {0, 1, 2, 3}},
                             {"Perf:FEG", {0, 1, 2, 3}},
                             {"Perf:PLG-AEG", {0, 1, 2}},
                             {"Perf:General", {}},
                             {"Perf:Effects", {}},
                             {"Perf:MEQ", {}},
                             {"Perf:Controllers", {}},
                             {"Perf:AD", {}},
                             {"Perf:Arpeggiator", {}},
                         }),
                         [](const ::testing::TestParamInfo<PartSectionCase> &row) {
                             // Test names may not contain punctuation, so "Perf:PLG-AEG" becomes
                             // "PerfPLGAEG". The shortened names must still differ from each
                             // other; "Perf:Common1-" and "Perf:Common" stay apart through the
                             // digit.
                             std::string name;
                             for (char ch : row.param.section) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // values, which a plain char can hold.
                                 if (std::isalnum(static_cast<unsigned char>(ch))) {
                                     name += ch;
                                 }
                             }
                             return name;
                         });

// What the part strips bind to for one part index.
struct BindingCase
{
    // Used directly as the test name, so it must be unique and made of letters and digits.
    std::string name;
    std::string section;
    std::string tag;
    std::string title;
    // Chooses which text of the element is resolved, so one range can have a row for "low" and
    // another for "high".
    std::string attribute;
    int zeroBasedPart;
    int expected;
};

void PrintTo(const BindingCase &c, std::ostream *os)
{
    *os << c.name;
}

class EditorTemplateBindingTest : public EditorTemplateTest,
                                  public ::testing::WithParamInterface<BindingCase>
{};

TEST_P(EditorTemplateBindingTest, ResolvesForThePart)
{
    const BindingCase &c = GetParam();
    CXmlElement *element = Element(c.section, c.tag, c.title);
    // Fatal, because the next line dereferences the element.
    ASSERT_NE(element, nullptr) << c.section << " has no " << c.tag << " \"" << c.title << "\"";
    EXPECT_EQ(ParseAddress(element->GetAttribute(c.attribute), c.zeroBasedPart), c.expected);
}

// The part index shows up in different places. For the volumes it changes the middle byte: part 2
// gives 0x31020D and PLG part 1 gives 0x31610D. For the "Ins" boxes the address stays 0x300060 and
// the bit changes instead, to 2 for part 2 and to 0x11 for PLG part 1.
INSTANTIATE_TEST_SUITE_P(
    PartStrips, EditorTemplateBindingTest,
    ::testing::ValuesIn(std::vector<BindingCase>{
        {"Part2Volume", "Perf:Part", "edit", "Volume", "address", 2, 0x31020D},
        {"Part2KeyRangeLow", "Perf:Part", "range", "Key Range", "low", 2, 0x310207},
        {"Part2KeyRangeHigh", "Perf:Part", "range", "Key Range", "high", 2, 0x310208},
        {"Part2InsAddress", "Perf:Part", "check", "Ins", "address", 2, 0x300060},
        {"Part2InsBit", "Perf:Part", "check", "Ins", "bit", 2, 2},
        {"PlgPart1Volume", "Perf:PLGPart", "edit", "Volume", "address", 1, 0x31610D},
        {"PlgPart1InsBit", "Perf:PLGPart", "check", "Ins", "bit", 1, 0x11},
        {"PlgPart1InsAddress", "Perf:PLGPart", "check", "Ins", "address", 1, 0x300060},
    }),
    [](const ::testing::TestParamInfo<BindingCase> &row) { return row.param.name; });

// Both kinds of part use the same address, so they must agree on its size. Four bytes hold 28
// bits, enough for bit 0x11 of PLG part 1.
TEST_F(EditorTemplateTest, InsertEffectSwitchesShareOneFourByteParameter)
{
    EXPECT_EQ(Element("Perf:Part", "check", "Ins")->GetAttribute("size"), "4");
    EXPECT_EQ(Element("Perf:PLGPart", "check", "Ins")->GetAttribute("size"), "4");
}

// The common panel keeps its Cutoff, Reso and InsA lines only as inactive tags, so they create no
// control; the envelope pages are named only by inactive "View" lines.
TEST_F(EditorTemplateTest, InactiveLinesCreateNothing)
{
    const std::vector<std::pair<std::string, std::string>> inactive = {
        {"Cutoff", "edit1"}, {"Reso", "edit1"}, {"InsA", "combo1"}};
    // Each line must exist under its inactive tag and under none of the four live tags, so both
    // deleting it and activating it fail.
    for (const auto &[title, tag] : inactive) {
        EXPECT_NE(Element("Perf:Common", tag, title), nullptr) << title;
        for (const char *active : {"edit", "combo", "check", "button"}) {
            EXPECT_EQ(Element("Perf:Common", active, title), nullptr) << title << " as " << active;
        }
    }

    for (const char *page : {"Perf:AEG", "Perf:FEG", "Perf:PLG-AEG"}) {
        // These lookups cover the whole merged document, so a live button to one of the envelope
        // pages fails wherever it stands.
        EXPECT_EQ(m_document.Find("button", "section", page), nullptr) << page;
        CXmlElement *view = m_document.Find("button1", "section", page);
        ASSERT_NE(view, nullptr) << page;
        EXPECT_EQ(view->GetAttribute("title"), "View");
    }
}

TEST_F(EditorTemplateTest, CommonButtonsOpenExistingPages)
{
    int buttons = 0;
    for (CXmlElement *child : Children(Section("Perf:Common"))) {
        if (child->GetName() != "button") {
            continue;
        }
        ++buttons;
        const std::string page = child->GetAttribute("section");
        CXmlElement *section = Section(page);
        ASSERT_NE(section, nullptr) << child->GetAttribute("title") << " opens " << page;
        // The target has to sit directly below the editor root, so a page nested deeper or coming
        // from the effects section does not count.
        EXPECT_EQ(section->GetParent(), m_editor) << page;
        // The title keeps its accelerator mark as written: nothing is decoded.
        EXPECT_EQ(child->GetAttribute("title").front(), '&');
    }
    // The exact count also catches the case in which no button is found and the loop checks
    // nothing.
    EXPECT_EQ(buttons, 6);
}

// Attribute lookup takes the first "name=" that starts the text or follows a blank, tab or quote,
// so an attribute whose name ends another one (title/no_title, width/colwidth, section/subsection,
// y/velocity) must still read as written.
struct LookupCase
{
    std::string name;
    std::string section;
    std::string tag;
    std::string title;
    std::string attribute;
    // Empty when the element should appear to lack the attribute even though a longer name ends in
    // the same letters.
    std::string expected;
};

void PrintTo(const LookupCase &c, std::ostream *os)
{
    *os << c.name;
}

class EditorTemplateLookupTest : public EditorTemplateTest,
                                 public ::testing::WithParamInterface<LookupCase>
{};

TEST_P(EditorTemplateLookupTest, ReadsAsWritten)
{
    const LookupCase &c = GetParam();
    CXmlElement *element = Element(c.section, c.tag, c.title);
    ASSERT_NE(element, nullptr) << c.section << " has no " << c.tag << " \"" << c.title << "\"";
    EXPECT_EQ(element->GetAttribute(c.attribute), c.expected);
}

// The "&General..." button shows the danger: it has colwidth 88 and no width, so a plain search
// for "width=" would hit the end of "colwidth=" and return 88 instead of nothing. The list rows
// check that "|" and "&" come back unchanged, and the last row that a title of one blank is not
// trimmed.
INSTANTIATE_TEST_SUITE_P(
    SharedNames, EditorTemplateLookupTest,
    ::testing::ValuesIn(std::vector<LookupCase>{
        {"TitleBesideNoTitle", "Perf:Common", "combo", "Arpeggiator", "no_title", "1"},
        {"ColwidthIsNotWidth", "Perf:Common", "button", "&General...", "width", ""},
        {"Colwidth", "Perf:Common", "button", "&General...", "colwidth", "88"},
        {"SectionBesideSubsection", "Perf:Common", "combo", "Reverb", "section",
         "Effects Parameters"},
        {"Subsection", "Perf:Common", "combo", "Reverb", "subsection", "hex"},
        {"VelocityIsNotY", "Perf:Part", "range", "Velocity Range", "y", ""},
        {"InlineList", "System", "combo", "Velocity Curve", "items", "norm|soft|hard|wide|fixed"},
        {"AmpersandInList", "Perf:General", "combo", "Knob Function", "items",
         "Pan&Send|Tone|Assign|MEQ Offset|MasterEffect|ARP FX"},
        {"PointListIsTheAddress", "Perf:AEG", "eg", "Amplitude Envelope", "offset", ""},
        {"BlankTitle", "Perf:AEG", "label", " ", "title", " "},
    }),
    [](const ::testing::TestParamInfo<LookupCase> &row) { return row.param.name; });

} // namespace

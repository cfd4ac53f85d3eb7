// The three program resources read together, as the editor reads them: every value list a template
// names exists, and every effect type a combo can select has its page of parameters.

#include "CaseName.h"
#include "base/MidiWord.h"
#include "templates/IniFile.h"
#include "templates/TextFile.h"
#include "templates/ValueList.h"
#include "templates/XmlDocument.h"
#include "templates/XmlElement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kResources = CALDERA_SOURCE_DIR "/resources/";

class ResourceConsistencyTest : public testing::Test
{
  protected:
    // Both templates go into one document, so a single walk from its root covers them. A fatal
    // failure here keeps the test body from running on half-loaded resources.
    void SetUp() override
    {
        ASSERT_TRUE(m_lists.LoadFile(kResources + "lists/values.ini"));
        for (const char *file : {"templates/effects.xml", "templates/editor.xml"}) {
            const auto text = ReadFileBytes(kResources + file);
            ASSERT_TRUE(text.has_value()) << file;
            m_templates.AddTemplate(*text);
        }
    }

    // Every element of both templates, depth first.
    std::vector<const CXmlElement *> AllElements()
    {
        std::vector<const CXmlElement *> all;
        std::vector<const CXmlElement *> pending{m_templates.GetRoot()};
        // An explicit stack replaces recursion. Children are pushed first to last and popped from
        // the back, so the last child is visited first; the callers only count or fill sets, so
        // this order does not matter to them. A null root gives an empty result.
        while (!pending.empty()) {
            const CXmlElement *element = pending.back();
            pending.pop_back();
            if (element == nullptr) {
                continue;
            }
            all.push_back(element);
            for (int i = 0; i < element->GetChildCount(); ++i) {
                pending.push_back(element->GetChild(i));
            }
        }
        return all;
    }

    CIniFile m_lists;
    CXmlDocument m_templates;
};

TEST_F(ResourceConsistencyTest, EveryNamedValueListExists)
{
    // Gathering the misses first reports all of them in one run, and the set folds identical ones
    // into one line.
    std::set<std::string> missing;
    int named = 0;
    for (const CXmlElement *element : AllElements()) {
        const std::string items = element->GetAttribute("items");
        if (items.empty() || items.find('|') != std::string::npos) {
            continue; // no list, or an inline list
        }
        ++named;
        if (m_lists.FindSection(items) == nullptr) {
            missing.insert(element->GetName() + " \"" + element->GetAttribute("title") + "\" -> " +
                           items);
        }
    }
    // Guards against a pass on nothing: with no named list found, the loop below would have no
    // failure to report.
    EXPECT_GT(named, 0);
    for (const std::string &line : missing) {
        ADD_FAILURE() << "no value list for " << line;
    }
}

struct EffectListCase
{
    const char *name;
    const char *list;
};

// WithParamInterface is added beside the fixture because TestWithParam would bring in a second
// testing::Test base.
class EffectTypePagesTest : public ResourceConsistencyTest,
                            public testing::WithParamInterface<EffectListCase>
{};

TEST_P(EffectTypePagesTest, EveryTypeButOffHasAPage)
{
    // Pages are pooled from both templates without regard to the list they serve, so a page
    // satisfies a type of the same value in whichever list is under test.
    std::set<std::string> pages;
    for (const CXmlElement *element : AllElements()) {
        if (element->GetName() == "section" && !element->GetAttribute("value").empty()) {
            pages.insert(element->GetAttribute("value"));
        }
    }

    MidiValueVector types;
    LoadValueList(types, m_lists, GetParam().list);
    // One entry may be the skipped 00 00, so two are asked for to leave a type to check.
    ASSERT_GT(types.Size(), 1u);
    for (const MidiValue &type : types) {
        ASSERT_TRUE(type.IsValid()) << type.label;
        if (type.high == 0 && type.low == 0) {
            continue; // "No Effect"
        }
        char value[8];
        // The match is on text, so the section values must use four upper-case digits: high 1 and
        // low 16 give "0110".
        std::snprintf(value, sizeof value, "%02X%02X", type.high, type.low);
        EXPECT_TRUE(pages.count(value) == 1) << type.label << " (" << value << ") has no page";
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, EffectTypePagesTest,
                         testing::Values(EffectListCase{"Reverb", "REVERB_TYPES"},
                                         EffectListCase{"Chorus", "CHORUS_TYPES"},
                                         EffectListCase{"Insertion", "INSFX_TYPES"},
                                         EffectListCase{"MasterEffect", "MASTER_FX_TYPES"}),
                         CaseName());

} // namespace

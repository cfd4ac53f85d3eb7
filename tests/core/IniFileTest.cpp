/*
 * Pins how INI text is read into a store of named sections, looked up, and written back as text or
 * to disk. LoadText, LoadResource and LoadFile fill the same kind of store, and a header met again
 * replaces the section of that name. Dump flattens a store into one line, so a result is compared
 * as a whole, order included. The disk tests each run in a fresh folder and also cover failure: a
 * failed write must leave the old file as it was and no temporary file beside it.
 */
#include "templates/IniFile.h"

#include "CaseName.h"
#include "templates/IResources.h"
#include "templates/MemoryResources.h"
#include "templates/ValueList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>

namespace {

/// The whole store as one line: "[name]key=value|key=value|" per section, in map order.
std::string Dump(const CIniFile &store)
{
    // Names and keys are taken from the sections and lines themselves, not from the map keys. A
    // line with neither key nor value appears as =|.
    std::string out;
    for (const auto &[name, section] : store) {
        out += "[" + section->name + "]";
        for (const auto &[key, line] : section->lines) {
            out += line.key + "=" + line.value + "|";
        }
    }
    return out;
}

struct GrammarCase
{
    const char *name;
    std::string text;
    std::string store;
};

class IniGrammarTest : public testing::TestWithParam<GrammarCase>
{};

TEST_P(IniGrammarTest, ParsesLines)
{
    CIniFile store;
    store.LoadText(GetParam().text);
    EXPECT_EQ(Dump(store), GetParam().store);
}

// A line is trimmed at both ends, yet blanks beside the equals sign belong to key and value. A
// line without an equals sign is stored with both empty, and so is [], which is not a header. In
// "[S] x" only the opening bracket goes, which leaves the name "S] x". Keys sort as bytes, so 10
// comes before 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniGrammarTest,
    testing::Values(
        GrammarCase{"KeyBeforeAnyHeaderDropped", "a=1\n[S]\nb=2", "[S]b=2|"},
        GrammarCase{"SameSectionTwiceOnlySecondSurvives", "[S]\na=1\n[T]\n[S]\nb=2", "[S]b=2|[T]"},
        GrammarCase{"SameKeyTwiceSecondWins", "[S]\na=1\na=2", "[S]a=2|"},
        GrammarCase{"CommentsIgnored", ";MOTIF ES\n[S]\n;x=1\n \t;y=2\na=1", "[S]a=1|"},
        GrammarCase{"BlanksNextToEqualsKept", "[S]\n\t a = 1 \t\r\n", "[S]a = 1|"},
        GrammarCase{"ValueMayHoldEquals", "[S]\na=b=c", "[S]a=b=c|"},
        GrammarCase{"EmptyValue", "[S]\n0=", "[S]0=|"},
        GrammarCase{"HeaderWithBlanksAround", "   [S]   \na=1", "[S]a=1|"},
        GrammarCase{"BracketsOnlyIsAnEmptyLine", "[S]\n[]", "[S]=|"},
        GrammarCase{"LineWithoutEqualsIsAnEmptyLine", "[S]\njunk", "[S]=|"},
        GrammarCase{"UnclosedBracketIsKeyLine", "[S]\n[T=1", "[S][T=1|"},
        GrammarCase{"TextAfterHeaderKeptInName", "[S] x\na=1", "[S] x]a=1|"},
        GrammarCase{"RepeatedBracketsDropped", "[[S]]\na=1", "[S]a=1|"},
        GrammarCase{"NameNotTrimmed", "[ S ]\na=1", "[ S ]a=1|"},
        GrammarCase{"SectionsSortedByteWise", "[b]\n[B]\n[a]\n[2]\n[10]", "[10][2][B][a][b]"},
        GrammarCase{"KeysSortedByteWise", "[S]\n2=b\n10=a\nTotal=2\nHex=1",
                    "[S]10=a|2=b|Hex=1|Total=2|"},
        GrammarCase{"CarriageReturnsOnly", "[S]\ra=1\rb=2", "[S]a=1|b=2|"},
        GrammarCase{"MixedLineEnds", "[S]\r\r\na=1\n\rb=2\r\n\n\rc=3", "[S]a=1|b=2|c=3|"},
        GrammarCase{"KeysCaseSensitive", "[S]\nkey=1\nKey=2", "[S]Key=2|key=1|"}),
    CaseName());

// The store remembers its current section between loads, so text without a header continues in S.
TEST(IniFileTest, CurrentSectionCarriesOverToNextLoad)
{
    CIniFile store;
    store.LoadText("[S]\na=1");
    store.LoadText("b=2");
    EXPECT_EQ(Dump(store), "[S]a=1|b=2|");
}

// Removing the current section leaves the lines that follow without a home: they must neither
// revive S nor be written into the removed section. Remove returns how many sections went, 1 and
// then 0.
TEST(IniFileTest, LinesAfterRemovedSectionAreDropped)
{
    CIniFile store;
    store.LoadText("[S]\na=1");
    EXPECT_EQ(store.Remove("S"), 1);
    EXPECT_EQ(store.Remove("S"), 0);
    store.LoadText("b=2");
    EXPECT_EQ(Dump(store), "");
    EXPECT_EQ(store.FindSection("S"), nullptr);
}

struct IntegerCase
{
    const char *name;
    const char *key;
    int expected;
};

class IniIntegerTest : public testing::TestWithParam<IntegerCase>
{};

TEST_P(IniIntegerTest, ReadsLeadingDecimal)
{
    CIniFile store;
    store.LoadText("[L]\nTotal=17\nSpaced= 12x\nWord=abc\nNegative=-3\nEmpty=\nHex=0D\n"
                   "Huge=99999999999");
    const CIniSection *list = store.FindSection("L");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetInteger(GetParam().key), GetParam().expected);
}

// Reading skips leading blanks and stops at the first character that is no digit: 12x gives 12,
// and 0D gives 0, not 13. Missing, empty and non-numeric values give 0 as well, so a 0 does not
// prove that the key exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniIntegerTest,
    testing::Values(IntegerCase{"Total", "Total", 17}, IntegerCase{"MissingSize", "Size", 0},
                    IntegerCase{"LeadingBlankAndTrailingText", "Spaced", 12},
                    IntegerCase{"NotNumeric", "Word", 0}, IntegerCase{"Negative", "Negative", -3},
                    IntegerCase{"Empty", "Empty", 0}, IntegerCase{"HexDigitsReadDecimal", "Hex", 0},
                    IntegerCase{"TooLargeSaturates", "Huge", 2147483647}),
    CaseName());

// A number and its text form are the same key, so setting "5" replaces the line made with 5. For
// an absent key GetValue returns empty text, just as for an empty value, while GetLine returns
// null and tells the two apart.
TEST(IniSectionTest, LookupsAndLineConstructors)
{
    CIniSection section("S");
    section.SetLine(IniLine("Total", 17));
    section.SetLine(IniLine(5, "Name5"));
    section.SetLine("5", "Replaced");
    EXPECT_EQ(section.GetValue("Total"), "17");
    EXPECT_EQ(section.GetValue("Absent"), "");
    ASSERT_NE(section.GetLine(5), nullptr);
    EXPECT_EQ(section.GetLine(5)->value, "Replaced");
    EXPECT_EQ(section.GetLine(6), nullptr);
    EXPECT_EQ(section.lines.Remove("5"), 1);
    EXPECT_EQ(section.lines.Remove("5"), 0);

    // A failed Parse clears the key and value the line held before. Parse does not trim, so the
    // outer blanks that loading removes stay here.
    IniLine line("k", "v");
    EXPECT_FALSE(line.Parse("no equals sign"));
    EXPECT_EQ(line.key, "");
    EXPECT_EQ(line.value, "");
    EXPECT_TRUE(line.Parse(" k = v "));
    EXPECT_EQ(line.key, " k ");
    EXPECT_EQ(line.value, " v ");
}

// The text begins with a line break and ends with two empty lines, which keeps sections apart when
// they are written one after another. Key 10 comes before 2 here too.
TEST(IniSectionTest, TextFormWritesKeysByteWise)
{
    CIniSection section("USER1");
    for (int i = 0; i < 12; ++i) {
        section.SetLine(IniLine(i, "n" + std::to_string(i)));
    }
    EXPECT_EQ(section.GetText(),
              "\r\n[USER1]\r\n0=n0\r\n1=n1\r\n10=n10\r\n11=n11\r\n2=n2\r\n"
              "3=n3\r\n4=n4\r\n5=n5\r\n6=n6\r\n7=n7\r\n8=n8\r\n9=n9\r\n\r\n\r\n");
}

// Resource 151 exists but under type XML, and 999 was not added; both loads return false and leave
// the store as it was.
TEST(IniFileTest, LoadResourceReadsOnlyIniType)
{
    CMemoryResources resources;
    resources.Add("INI", 150, ";MOTIF ES\r\n[MODES]\r\nTotal=4\r\n0=Voice\r\n");
    resources.Add("XML", 151, "[X]\r\n");

    CIniFile store;
    EXPECT_TRUE(store.LoadResource(resources, 150));
    EXPECT_FALSE(store.LoadResource(resources, 151));
    EXPECT_FALSE(store.LoadResource(resources, 999));
    EXPECT_EQ(Dump(store), "[MODES]0=Voice|Total=4|");
}

/// A fresh folder for each test, removed afterwards.
class IniFileOnDiskTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The random name keeps tests that run at the same time out of each other's folders.
        std::random_device random;
        m_folder = std::filesystem::temp_directory_path() /
                   ("caldera-ini-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        // Write permission comes back first, because one test takes it away and the folder's
        // content could not be deleted without it. The error_code overloads keep a failed cleanup
        // from throwing.
        std::error_code error;
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(m_folder, error);
    }
    std::string PathOf(const std::string &name) const { return (m_folder / name).string(); }
    static std::string Read(const std::string &path)
    {
        // Binary mode keeps the line ends as they are on disk, which the round trip tests compare
        // byte for byte.
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    static void WriteRaw(const std::string &path, const std::string &bytes)
    {
        std::ofstream file(path, std::ios::binary);
        file << bytes;
    }
    std::size_t EntriesInFolder() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_folder),
                                                      std::filesystem::directory_iterator()));
    }
    std::filesystem::path m_folder;
};

TEST_F(IniFileOnDiskTest, BankFileRoundTripWithCrLf)
{
    CIniSection bank("USER1");
    bank.SetLine(IniLine("Hex", 0));
    bank.SetLine(IniLine("Size", 2));
    bank.SetLine(IniLine("Total", 12));
    for (int i = 0; i < 12; ++i) {
        bank.SetLine(IniLine(i, "Voice " + std::to_string(i)));
    }
    const std::string path = PathOf("3F08.ini");
    ASSERT_TRUE(bank.Write(path, false));

    const std::string bytes = Read(path);
    EXPECT_EQ(bytes, bank.GetText());
    // Each line feed needs a return before it and each return a line feed after it. Writing in
    // text mode on Windows would turn \r\n into \r\r\n and fail here.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at " << i;
        }
        if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare return at " << i;
        }
    }
    EXPECT_EQ(EntriesInFolder(), 1U) << "temporary file left behind";

    CIniFile store;
    ASSERT_TRUE(store.LoadFile(path));
    const CIniSection *read = store.FindSection("USER1");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetText(), bank.GetText());

    // The file holds keys 10 and 11 before 2, yet the list must follow the numbers: entry 11 is
    // "Voice 11", where the order of the file would give "Voice 9".
    MidiValueVector names;
    LoadValueList(names, store, "USER1");
    ASSERT_EQ(names.Size(), 12U);
    EXPECT_EQ(names[11].label, "Voice 11");
}

// Section B and its key 1 come first in the input, but the store sorts both, so the reread store
// must match in content and in order.
TEST_F(IniFileOnDiskTest, WholeStoreRoundTrip)
{
    CIniFile store;
    store.LoadText("[B]\n1=x\n0=y\n[A]\nTotal=1\n0=63,08,USER1");
    const std::string path = PathOf("store.ini");
    ASSERT_TRUE(store.Write(path));
    CIniFile read;
    ASSERT_TRUE(read.LoadFile(path));
    EXPECT_EQ(Dump(read), Dump(store));
    EXPECT_EQ(read.GetText(), store.GetText());
}

TEST_F(IniFileOnDiskTest, AppendKeepsEarlierSections)
{
    CIniSection first("PLG1");
    first.SetLine("Name", "Board");
    CIniSection second("P1-PRE1");
    second.SetLine("Total", "0");
    const std::string path = PathOf("plg1.ini");
    WriteRaw(path, "stale");
    // Without append the whole file is replaced; with append the section is added behind the
    // existing bytes.
    ASSERT_TRUE(first.Write(path, false)); // replaces the stale content
    ASSERT_TRUE(second.Write(path, true));
    EXPECT_EQ(Read(path), first.GetText() + second.GetText());
}

struct LineEndCase
{
    const char *name;
    std::string lineEnd;
};

class IniLineEndTest : public IniFileOnDiskTest, public testing::WithParamInterface<LineEndCase>
{};

TEST_P(IniLineEndTest, ReadsAnyLineEnds)
{
    const std::string &end = GetParam().lineEnd;
    const std::string path = PathOf("ends.ini");
    // The doubled line end gives an empty line between the sections, which must not add an entry.
    // The same holds for the empty lines that pairs such as CR CR LF can produce.
    WriteRaw(path,
             ";c" + end + "[S]" + end + "a=1" + end + "b=2" + end + end + "[T]" + end + "c=3");
    CIniFile store;
    ASSERT_TRUE(store.LoadFile(path));
    EXPECT_EQ(Dump(store), "[S]a=1|b=2|[T]c=3|");
}

INSTANTIATE_TEST_SUITE_P(Cases, IniLineEndTest,
                         testing::Values(LineEndCase{"Lf", "\n"}, LineEndCase{"CrLf", "\r\n"},
                                         LineEndCase{"Cr", "\r"}, LineEndCase{"CrCrLf", "\r\r\n"},
                                         LineEndCase{"LfCr", "\n\r"}),
                         CaseName());

TEST_F(IniFileOnDiskTest, LongLineReadInPiecesOf511)
{
    const std::string path = PathOf("long.ini");
    // The first piece of 511 characters is "k=" and 509 of the 598 x. The rest is read as a line
    // of its own and must not disturb z on the next line.
    WriteRaw(path, "[S]\nk=" + std::string(598, 'x') + "\nz=1\n");
    CIniFile store;
    ASSERT_TRUE(store.LoadFile(path));
    const CIniSection *section = store.FindSection("S");
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->GetValue("k"), std::string(509, 'x'));
    EXPECT_EQ(section->GetValue("z"), "1");
    // The remaining 89 characters hold no "=": a line with an empty key.
    EXPECT_EQ(section->lines.count(""), 1U);
}

// Replacing works on whole sections: Total=2 disappears although the file does not mention it,
// while Keep is untouched.
TEST_F(IniFileOnDiskTest, LoadFileKeepsOtherSectionsAndReplacesNamedOnes)
{
    CIniFile store;
    store.LoadText("[Keep]\na=1\n[PLG1]\nName=Old\nTotal=2");
    const std::string path = PathOf("plg1.ini");
    WriteRaw(path, "[PLG1]\r\nName=New\r\n");
    ASSERT_TRUE(store.LoadFile(path));
    EXPECT_EQ(Dump(store), "[Keep]a=1|[PLG1]Name=New|");
}

TEST_F(IniFileOnDiskTest, UnreadableFileLeavesStoreUnchanged)
{
    CIniFile store;
    store.LoadText("[S]\na=1");
    // An empty path, a missing file and a folder all count as unreadable. The folder is a case of
    // its own, as some platforms let a stream open one and fail only at the first read.
    EXPECT_FALSE(store.LoadFile(""));
    EXPECT_FALSE(store.LoadFile(PathOf("missing.ini")));
    EXPECT_FALSE(store.LoadFile(m_folder.string()));
    EXPECT_EQ(Dump(store), "[S]a=1|");
}

TEST_F(IniFileOnDiskTest, FailedWriteIntoFolderLeavesOldFile)
{
    const std::string path = PathOf("3F08.ini");
    WriteRaw(path, "old content");
    // The folder loses write permission, but the old file keeps its own. Overwriting in place
    // could still work, so the expected false means that Write has to create a file beside the
    // target, even when it appends.
    std::filesystem::permissions(
        m_folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec,
        std::filesystem::perm_options::replace);
    // An administrator account is not bound by these permissions. If the probe file can be
    // created, the test would prove nothing and is skipped.
    if (std::ofstream(PathOf("probe")).is_open()) {
        GTEST_SKIP() << "folder permissions do not bind this user";
    }
    CIniSection section("USER1");
    section.SetLine("0", "New");
    EXPECT_FALSE(section.Write(path, false));
    EXPECT_FALSE(section.Write(path, true));
    EXPECT_EQ(Read(path), "old content");
}

TEST_F(IniFileOnDiskTest, FailedTemporaryLeavesOldFile)
{
    // A name that only just fits the file system: no temporary name beside it fits, so the
    // write fails before the file is touched, for any user.
    const std::string path = PathOf(std::string(250, 'n'));
    WriteRaw(path, "old content");
    // Makes sure the long name itself was accepted; otherwise the writes below would fail for
    // another reason.
    ASSERT_EQ(Read(path), "old content");
    CIniSection section("USER1");
    section.SetLine("0", "New");
    EXPECT_FALSE(section.Write(path, false));
    EXPECT_FALSE(section.Write(path, true));
    EXPECT_EQ(Read(path), "old content");
    EXPECT_EQ(EntriesInFolder(), 1U);
}

TEST_F(IniFileOnDiskTest, FailedReplaceLeavesTargetAndNoTemporary)
{
    // The target is a folder that holds a file: the final rename cannot replace it.
    const std::string path = PathOf("busy");
    std::filesystem::create_directory(path);
    WriteRaw(path + "/inside", "keep");
    // Here the temporary file can be created and the failure comes at the rename, so Write has to
    // remove it again. The one entry counted below is the folder "busy" itself.
    CIniSection section("S");
    section.SetLine("a", "1");
    EXPECT_FALSE(section.Write(path, false));
    EXPECT_EQ(Read(path + "/inside"), "keep");
    EXPECT_EQ(EntriesInFolder(), 1U) << "temporary file left behind";

    // Write does not create missing folders, and it refuses an empty path.
    EXPECT_FALSE(section.Write(PathOf("no-such-folder/file.ini"), false));
    EXPECT_FALSE(section.Write("", false));
}

} // namespace

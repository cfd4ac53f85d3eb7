/*
 * Checks that settings survive the way through their file, not just the store's memory. Tests
 * write through a store, or put raw lines into the file, then start a helper process that reads
 * the values with a fresh store and prints one per line for comparison. Each test derives its
 * application name from its own name, so writer and helper must be given the same one. Sentinel
 * defaults tell a missing or unusable value from a stored one.
 */
#include "platform/QtSettingsStore.h"

#include "TestHelpers.h"
#include "device/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {
const QString kOrganisation = QStringLiteral("Orbweave");
// This and kMissingText are passed as defaults. No table row stores either of them, so seeing one
// in a result means the store fell back to its default.
constexpr int kMissingInt = -12345;
constexpr const char *kMissingText = "<missing>";

// read-settings <application> (int|text <section> <name>)…: reads each value from a fresh
// store in this new process and prints it on a line of its own, so the values must have
// survived the trip through the settings file.
int ReadSettings(const QStringList &args)
{
    // One application name and then whole triples: 4 or 7 arguments pass, 3 do not. The non-zero
    // result makes ReadInOtherProcess return an empty list.
    if (args.isEmpty() || (args.size() - 1) % 3 != 0)
        return 2;
    const CQtSettingsStore store(kOrganisation, args.at(0));
    for (qsizetype i = 1; i < args.size(); i += 3) {
        const std::string section = args.at(i + 1).toStdString();
        const std::string name = args.at(i + 2).toStdString();
        if (args.at(i) == QLatin1String("int"))
            std::printf("%d\n", store.GetInt(section, name, kMissingInt));
        else
            std::printf("%s\n", store.GetString(section, name, kMissingText).c_str());
    }
    return 0;
}

// Constructed during static initialisation, before any test runs. The name must stay the same as
// the one ReadInOtherProcess asks for.
const TestHelperRegistration kReadSettings("read-settings", ReadSettings);

struct Read
{
    bool isInt;
    std::string section;
    std::string name;
};

// Reads the values in another process; one line per value.
std::vector<std::string> ReadInOtherProcess(const QString &application,
                                            const std::vector<Read> &reads)
{
    // The order must match what ReadSettings parses. Reading the integer Delay at the top level
    // gives: application, "int", "", "Delay".
    QStringList args{application};
    for (const Read &r : reads)
        args << QLatin1String(r.isInt ? "int" : "text") << QString::fromStdString(r.section)
             << QString::fromStdString(r.name);
    QByteArray output;
    // A failed helper yields no lines, so the callers' size or list comparison fails instead of
    // judging partial output.
    if (RunTestHelper(QStringLiteral("read-settings"), args, &output) != 0)
        return {};
    std::vector<std::string> lines;
    for (const QByteArray &line : output.split('\n'))
        lines.push_back(line.toStdString());
    // Every value ends with a newline, so splitting "10\n" gives "10" and an empty piece, which is
    // removed. Just one piece goes: an empty value prints "\n", splits into two empty pieces and
    // still counts as one line.
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// Each test uses its own application name, so its own settings file.
QString ApplicationForThisTest()
{
    // GoogleTest gives the current test only while one is running, so this must be called from
    // within a test.
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.') +
                   QString::fromLatin1(info->name());
    // Names of parameterised tests contain slashes, which would act as folders in a file path.
    // "Values/QtSettingsRoundTripTest" becomes "Values_QtSettingsRoundTripTest", and the row name
    // at the end keeps the rows apart.
    return name.replace(QLatin1Char('/'), QLatin1Char('_'));
}

TEST(QtSettingsStoreTest, EmptyStoreGivesTheDefaults)
{
    CQtSettingsStore store(kOrganisation, ApplicationForThisTest());
    // The defaults can be judged only without a file; one left from an earlier run stops the test
    // here.
    ASSERT_FALSE(QFile::exists(store.FileName()));
    const CAppSettings settings(store);

    EXPECT_EQ(settings.MidiIn(), "");
    EXPECT_EQ(settings.MidiOut(), "");
    EXPECT_EQ(settings.Aux1In(), "(none)");
    EXPECT_EQ(settings.Aux2In(), "(none)");
    EXPECT_EQ(settings.DelayMs(), 10);
    // Colours have no default of their own in the settings: the caller's fallback must come back
    // unchanged for each role.
    for (int role = 0; role < CAppSettings::kColorRoleCount; ++role)
        EXPECT_EQ(settings.Color(role, kMissingInt), kMissingInt) << "role " << role;
    EXPECT_TRUE(settings.History(CAppSettings::kPatchesSection).empty());
}

TEST(QtSettingsStoreTest, ProgramStoreLivesBelowTheCompanyKeyInTheExecutablesName)
{
    const CQtSettingsStore store;
    const QFileInfo file(store.FileName());
    // The store built without arguments must use the same organisation as the other tests name
    // explicitly, with the file called after the running program.
    EXPECT_EQ(file.dir().dirName(), kOrganisation);
    EXPECT_EQ(file.completeBaseName(),
              QFileInfo(QCoreApplication::applicationFilePath()).baseName());
    EXPECT_TRUE(file.absoluteFilePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")))
        << "tests must not write into the user's own settings";
}

// isInt selects which of intValue and text is written and compared; the other is only a filler in
// the table.
struct RoundTripCase
{
    const char *name;
    std::string section;
    std::string valueName;
    bool isInt;
    int intValue;
    std::string text;
};

void PrintTo(const RoundTripCase &row, std::ostream *os)
{
    *os << row.name;
}

class QtSettingsRoundTripTest : public ::testing::TestWithParam<RoundTripCase>
{};

TEST_P(QtSettingsRoundTripTest, ValueReadsBackInAnotherProcess)
{
    const RoundTripCase &c = GetParam();
    const QString application = ApplicationForThisTest();
    {
        CQtSettingsStore store(kOrganisation, application);
        if (c.isInt) {
            ASSERT_TRUE(store.WriteInt(c.section, c.valueName, c.intValue));
            // Reading from the same store first separates a failed write or lookup from a value
            // that is lost or altered in the file.
            EXPECT_EQ(store.GetInt(c.section, c.valueName, kMissingInt), c.intValue);
        } else {
            ASSERT_TRUE(store.WriteString(c.section, c.valueName, c.text));
            EXPECT_EQ(store.GetString(c.section, c.valueName, kMissingText), c.text);
        }
    }
    // The helper prints integers in decimal, so 0x00FFFFFF is expected as "16777215".
    const std::string expected = c.isInt ? std::to_string(c.intValue) : c.text;
    const std::vector<std::string> lines =
        ReadInOtherProcess(application, {{c.isInt, c.section, c.valueName}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], expected);
}

// The texts include characters with a meaning in INI files, such as commas, quotes, backslashes
// and semicolons, as well as outer blanks and UTF-8 bytes. Zero, -1 and the empty text make sure
// that such values are not taken for missing ones.
const RoundTripCase kRoundTripCases[] = {
    {"PortName", "", "MidiOut", false, 0, "Motif ES:Port 1"},
    {"PortNameWithCommaQuotesBackslash", "", "MidiIn", false, 0, "USB MIDI, \"A\" \\ B;#x"},
    {"PortNameNonAscii", "", "Aux1In", false, 0, "Ger\xc3\xa4t \xe2\x99\xab"},
    {"PortNameWithOuterBlanks", "", "Aux2In", false, 0, "  padded  "},
    {"EmptyTextIsNotMissing", "", "Aux1In", false, 0, ""},
    {"Delay", "", "Delay", true, 250, ""},
    {"DelayZero", "", "Delay", true, 0, ""},
    {"NegativeInt", "", "Delay", true, -1, ""},
    {"Colour", "Colors", "color09", true, 0x00FFFFFF, ""},
    {"PatchHistory", "Patches", "History10", false, 0, "pad"},
    {"HistoryOfTitleWithBlanks", "Insertion Effect Type", "History0", false, 0, "Hall"},
    {"SectionNamedGeneral", "General", "History0", false, 0, "strings"},
};

INSTANTIATE_TEST_SUITE_P(Values, QtSettingsRoundTripTest, ::testing::ValuesIn(kRoundTripCases),
                         [](const ::testing::TestParamInfo<RoundTripCase> &row) {
                             return std::string(row.param.name);
                         });

TEST(QtSettingsStoreTest, SameNameInDifferentSectionsStaysApart)
{
    const QString application = ApplicationForThisTest();
    {
        CQtSettingsStore store(kOrganisation, application);
        // "General" is the name QSettings itself gives the top-level values in its file.
        ASSERT_TRUE(store.WriteString("", "History0", "top"));
        ASSERT_TRUE(store.WriteString("General", "History0", "general"));
        ASSERT_TRUE(store.WriteString("Patches", "History0", "patches"));
    }
    // All three values share one name, so if the section were ignored, each read would give the
    // last one written, "patches".
    const std::vector<std::string> lines = ReadInOtherProcess(
        application,
        {{false, "", "History0"}, {false, "General", "History0"}, {false, "Patches", "History0"}});
    EXPECT_EQ(lines, (std::vector<std::string>{"top", "general", "patches"}));
}

// expected is text for integer rows too, since it is compared with the line the helper prints.
struct StoredTextCase
{
    const char *name;
    const char *line; // as it stands in the settings file, among the top-level values
    bool isInt;
    const char *valueName;
    std::string expected;
};

void PrintTo(const StoredTextCase &row, std::ostream *os)
{
    *os << row.name;
}

class QtSettingsStoredTextTest : public ::testing::TestWithParam<StoredTextCase>
{};

// The file may have been edited by hand or written by an older version.
TEST_P(QtSettingsStoredTextTest, ValueFromFileOrItsDefault)
{
    const StoredTextCase &c = GetParam();
    const QString application = ApplicationForThisTest();
    // This store serves only to learn the path and is gone at the end of the statement, before the
    // file is written by hand.
    const QString path = CQtSettingsStore(kOrganisation, application).FileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The group [General] is where QSettings keeps top-level values, so the line is found by
        // reading with an empty section.
        file.write(QByteArray("[General]\n") + c.line + "\n");
    }
    const std::vector<std::string> lines =
        ReadInOtherProcess(application, {{c.isInt, "", c.valueName}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.expected);
}

// The integer sentinel as the helper prints it, "-12345". It stands before the table because
// objects in one source file are initialised in order and the rows copy it.
const std::string kMissing = std::to_string(kMissingInt);

// An integer must be a whole number that fits an int: 12ms, 10.5 and 99999999999 (above
// 2147483647) all give the default. QSettings reads an unquoted comma as a list and @Invalid() as
// an invalid value, so neither counts as text.
const StoredTextCase kStoredTextCases[] = {
    {"IntNumber", "Delay=25", true, "Delay", "25"},
    {"IntNegative", "Delay=-3", true, "Delay", "-3"},
    {"IntWord", "Delay=abc", true, "Delay", kMissing},
    {"IntEmpty", "Delay=", true, "Delay", kMissing},
    {"IntTrailingGarbage", "Delay=12ms", true, "Delay", kMissing},
    {"IntFraction", "Delay=10.5", true, "Delay", kMissing},
    {"IntTooLarge", "Delay=99999999999", true, "Delay", kMissing},
    {"IntOtherNameOnly", "Delay2=7", true, "Delay", kMissing},
    {"TextPlain", "Aux1In=USB Port", false, "Aux1In", "USB Port"},
    {"TextNumber", "Aux1In=12", false, "Aux1In", "12"},
    {"TextUnquotedComma", "Aux1In=a, b", false, "Aux1In", kMissingText},
    {"TextInvalidMarker", "Aux1In=@Invalid()", false, "Aux1In", kMissingText},
};

INSTANTIATE_TEST_SUITE_P(Lines, QtSettingsStoredTextTest, ::testing::ValuesIn(kStoredTextCases),
                         [](const ::testing::TestParamInfo<StoredTextCase> &row) {
                             return std::string(row.param.name);
                         });
} // namespace

// The resources compiled into the program: each number reaches the file the program needs.

#include "platform/QtResources.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

// The resources live in a static library; registering them once pulls them into the test program,
// as the program's start-up does.
static bool RegisterProgramResources()
{
    Q_INIT_RESOURCE(caldera);
    return true;
}

namespace {
struct ProgramResourceCase
{
    const char *name;
    std::string type;
    int number;
    const char *sourceFile; // relative to the source tree
};

void PrintTo(const ProgramResourceCase &row, std::ostream *os)
{
    *os << row.name;
}

std::optional<std::string> ReadSourceFile(const char *relative)
{
    QFile file(QStringLiteral(CALDERA_SOURCE_DIR "/") + QLatin1String(relative));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll().toStdString();
}

class ProgramResourcesTest : public ::testing::TestWithParam<ProgramResourceCase>
{
  protected:
    static void SetUpTestSuite()
    {
        [[maybe_unused]] static const bool registered = RegisterProgramResources();
    }
};

TEST_P(ProgramResourcesTest, NumberReadsItsFile)
{
    const ProgramResourceCase &c = GetParam();
    const std::optional<std::string> expected = ReadSourceFile(c.sourceFile);
    ASSERT_TRUE(expected.has_value()) << c.sourceFile;
    EXPECT_EQ(CQtResources().GetText(c.type, c.number), expected);
}

const ProgramResourceCase kProgramResources[] = {
    {"ValueLists", "INI", 150, "resources/lists/values.ini"},
    {"EditorTemplate", "XML", 181, "resources/templates/editor.xml"},
    {"EffectPages", "XML", 174, "resources/templates/effects.xml"},
};

INSTANTIATE_TEST_SUITE_P(Program, ProgramResourcesTest, ::testing::ValuesIn(kProgramResources),
                         [](const ::testing::TestParamInfo<ProgramResourceCase> &row) {
                             return std::string(row.param.name);
                         });

} // namespace

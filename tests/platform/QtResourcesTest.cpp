/*
 * Checks that resources are looked up as a folder named by type holding a file named by number,
 * and that their bytes come back unchanged. The table-driven tests build such a tree in a
 * temporary folder for each row, while the last test uses the default root inside Qt's resource
 * system.
 */
#include "platform/QtResources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {
struct ResourceCase
{
    const char *name;
    std::string type;
    int number;
    std::optional<std::string> expected;
};

// GoogleTest calls this to describe a parameter, so output shows the row's name.
void PrintTo(const ResourceCase &row, std::ostream *os)
{
    *os << row.name;
}

// Bytes come back exactly as stored: CR LF kept, no decoding of non-UTF-8 bytes, NUL kept.
constexpr char kTemplateBytes[] = "<?xml version=\"1.0\"?>\r\n<a b=\"\xe9\"/>\0x";
// The explicit length keeps the NUL in the middle and drops only the literal's terminator;
// building from the pointer alone would stop at that NUL.
const std::string kTemplate(kTemplateBytes, sizeof kTemplateBytes - 1);

class QtResourcesTest : public ::testing::TestWithParam<ResourceCase>
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        Write("XML/181", kTemplate);
        Write("INI/150", "");
        // A directory at the place of resource 5, for the row that expects no text from it.
        ASSERT_TRUE(QDir().mkpath(m_root.filePath(QStringLiteral("XML/5"))));
    }

    void Write(const QString &relative, const std::string &bytes)
    {
        const QString path = m_root.filePath(relative);
        // Opening a file for writing does not create its parent, so the type's folder is made
        // first.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    QTemporaryDir m_root;
};

TEST_P(QtResourcesTest, TextByTypeAndNumber)
{
    const ResourceCase &c = GetParam();
    const CQtResources resources(m_root.path());
    EXPECT_EQ(resources.GetText(c.type, c.number), c.expected);
}

// An empty file gives an empty string, a missing one nullopt. Number 18 must not match the file
// 181, although its name begins the same way.
const ResourceCase kResourceCases[] = {
    {"Template", "XML", 181, kTemplate},
    {"EmptyResourceIsNotMissing", "INI", 150, std::string()},
    {"OtherNumber", "XML", 174, std::nullopt},
    {"NumberPrefix", "XML", 18, std::nullopt},
    {"TypeIsCaseSensitive", "xml", 181, std::nullopt},
    {"FolderIsNotAResource", "XML", 5, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Resources, QtResourcesTest, ::testing::ValuesIn(kResourceCases),
                         [](const ::testing::TestParamInfo<ResourceCase> &row) {
                             return std::string(row.param.name);
                         });

TEST(QtResourcesPathTest, ProgramResourcesAreInQtsResourceSystem)
{
    const CQtResources resources;
    EXPECT_EQ(resources.Path("XML", 181), QStringLiteral(":/XML/181"));
    EXPECT_EQ(resources.Path("INI", 150), QStringLiteral(":/INI/150"));
    EXPECT_EQ(resources.GetText("XML", 999999), std::nullopt);
}
} // namespace

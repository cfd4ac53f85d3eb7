/*
 * Checks where the device and program folders lie and what comes back when a folder cannot be
 * made. DeviceFolder() creates the nested folder below the given data folder, or below the user's
 * own when none is passed, and returns its path or nothing. The first two tests work in temporary
 * folders of their own.
 */
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
TEST(FoldersTest, DeviceFolderIsMadeBelowTheDataFolderAndReused)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString expected = data.path() + QStringLiteral("/Orbweave/CMidiDevice/Motif ES");

    const std::optional<QString> made = DeviceFolder(QStringLiteral("Motif ES"), data.path());
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(*made, expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());

    QFile keep(expected + QStringLiteral("/7F7F.ini"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    // The second call finds the folder already there and must give the same path.
    EXPECT_EQ(DeviceFolder(QStringLiteral("Motif ES"), data.path()), expected);
    EXPECT_TRUE(keep.exists()) << "an existing device folder keeps its files";
}

TEST(FoldersTest, DeviceFolderThatCannotBeMadeGivesNothing)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // A plain file where the company folder should be.
    QFile blocker(data.filePath(QStringLiteral("Orbweave")));
    // Opening for writing creates the file, which then blocks a directory of that name.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_EQ(DeviceFolder(QStringLiteral("Motif ES"), data.path()), std::nullopt);
    // An empty data folder passed explicitly also gives nothing; it does not fall back on the
    // user's folder.
    EXPECT_EQ(DeviceFolder(QStringLiteral("Motif ES"), QString()), std::nullopt);
}

TEST(FoldersTest, DefaultDataFolderIsThePerUserOne)
{
    // main() points XDG_DATA_HOME at a scratch folder for the tests.
    EXPECT_EQ(QDir(UserDataFolder()), QDir(qEnvironmentVariable("XDG_DATA_HOME")));
    const std::optional<QString> folder = DeviceFolder(QStringLiteral("Motif ES"));
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(folder->startsWith(UserDataFolder()));
}

TEST(FoldersTest, ProgramFolderHasNoTrailingSeparator)
{
    const QString folder = ProgramFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_FALSE(folder.endsWith(QLatin1Char('/')));
    // Finding the running program's own file there shows that it is the right folder.
    EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') +
                                  QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
}
} // namespace

#include "platform/SingleInstance.h"

#include "TestHelpers.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>

namespace {
const QString kCode = QStringLiteral("cdx");

const char *StatusText(CSingleInstance::Status status)
{
    switch (status) {
    case CSingleInstance::Status::Acquired:
        return "acquired";
    case CSingleInstance::Status::HeldByOther:
        return "held";
    case CSingleInstance::Status::Unavailable:
        return "unavailable";
    }
    return "?";
}

// hold-lock <folder> <code>: takes the lock, prints the outcome and keeps the lock until its
// standard input closes (or it is killed).
int HoldLock(const QStringList &args)
{
    if (args.size() != 2)
        return 2;
    CSingleInstance lock(args.at(1), args.at(0));
    const CSingleInstance::Status status = lock.TryAcquire();
    std::printf("%s\n", StatusText(status));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

// try-lock <folder> <code>: exit code 0 acquired, 1 held by another instance, 2 unavailable.
int TryLock(const QStringList &args)
{
    if (args.size() != 2)
        return 3;
    CSingleInstance lock(args.at(1), args.at(0));
    return static_cast<int>(lock.TryAcquire());
}

const TestHelperRegistration kHoldLock("hold-lock", HoldLock);
const TestHelperRegistration kTryLock("try-lock", TryLock);

enum class Holder
{
    None,
    LiveProcess,
    LiveProcessOldLockFile,
    KilledProcess,
    NoLockFolder,
};

struct LockCase
{
    const char *name;
    Holder holder;
    CSingleInstance::Status expected;
};

void PrintTo(const LockCase &row, std::ostream *os)
{
    *os << row.name;
}

class SingleInstanceTest : public ::testing::TestWithParam<LockCase>
{
  protected:
    void TearDown() override
    {
        if (m_holder.state() != QProcess::NotRunning) {
            m_holder.closeWriteChannel();
            if (!m_holder.waitForFinished(10000)) {
                m_holder.kill();
                m_holder.waitForFinished();
            }
        }
    }

    // Starts a second process that takes the lock and keeps it.
    void StartHolder()
    {
        ASSERT_TRUE(
            StartTestHelper(m_holder, QStringLiteral("hold-lock"), {m_folder.path(), kCode}));
        ASSERT_TRUE(m_holder.waitForReadyRead(30000));
        ASSERT_EQ(m_holder.readLine().trimmed(), "acquired");
    }

    QString LockPath() const { return m_folder.filePath(CSingleInstance::LockFileName(kCode)); }

    QTemporaryDir m_folder;
    QProcess m_holder;
};

TEST_P(SingleInstanceTest, TakesTheLockUnlessAnotherRunningInstanceHoldsIt)
{
    const LockCase &c = GetParam();
    ASSERT_TRUE(m_folder.isValid());
    QString folder = m_folder.path();

    switch (c.holder) {
    case Holder::None:
        break;
    case Holder::LiveProcess:
        ASSERT_NO_FATAL_FAILURE(StartHolder());
        break;
    case Holder::LiveProcessOldLockFile: {
        // A running instance's lock must hold however long it has been running.
        ASSERT_NO_FATAL_FAILURE(StartHolder());
        QFile file(LockPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-2),
                                     QFileDevice::FileModificationTime));
        break;
    }
    case Holder::KilledProcess:
        ASSERT_NO_FATAL_FAILURE(StartHolder());
        m_holder.kill();
        ASSERT_TRUE(m_holder.waitForFinished(30000));
        ASSERT_TRUE(QFile::exists(LockPath())) << "the killed holder should leave its lock file";
        break;
    case Holder::NoLockFolder:
        folder = m_folder.filePath(QStringLiteral("missing"));
        break;
    }

    CSingleInstance instance(kCode, folder);
    EXPECT_EQ(StatusText(instance.TryAcquire()), std::string(StatusText(c.expected)));
    EXPECT_EQ(instance.IsHeld(), c.expected == CSingleInstance::Status::Acquired);

    if (c.holder == Holder::LiveProcess || c.holder == Holder::LiveProcessOldLockFile) {
        // The first instance is left undisturbed.
        EXPECT_EQ(m_holder.state(), QProcess::Running);
        EXPECT_TRUE(QFile::exists(LockPath()));
    }
}

const LockCase kLockCases[] = {
    {"NoOtherInstance", Holder::None, CSingleInstance::Status::Acquired},
    {"RunningInstanceHoldsIt", Holder::LiveProcess, CSingleInstance::Status::HeldByOther},
    {"RunningInstanceWithOldLockFile", Holder::LiveProcessOldLockFile,
     CSingleInstance::Status::HeldByOther},
    {"StaleLockOfKilledInstance", Holder::KilledProcess, CSingleInstance::Status::Acquired},
    {"LockFolderMissing", Holder::NoLockFolder, CSingleInstance::Status::Unavailable},
};

INSTANTIATE_TEST_SUITE_P(Holders, SingleInstanceTest, ::testing::ValuesIn(kLockCases),
                         [](const ::testing::TestParamInfo<LockCase> &row) {
                             return std::string(row.param.name);
                         });

TEST(SingleInstanceProcessTest, SecondProcessIsRefusedUntilTheFirstReleases)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const int acquired = static_cast<int>(CSingleInstance::Status::Acquired);
    const int held = static_cast<int>(CSingleInstance::Status::HeldByOther);

    std::optional<CSingleInstance> first;
    first.emplace(kCode, folder.path());
    ASSERT_EQ(first->TryAcquire(), CSingleInstance::Status::Acquired);
    EXPECT_EQ(RunTestHelper(QStringLiteral("try-lock"), {folder.path(), kCode}), held);
    // A second object in the same process is a second instance too.
    EXPECT_EQ(CSingleInstance(kCode, folder.path()).TryAcquire(),
              CSingleInstance::Status::HeldByOther);
    EXPECT_TRUE(first->IsHeld());

    first.reset();
    EXPECT_EQ(RunTestHelper(QStringLiteral("try-lock"), {folder.path(), kCode}), acquired);
}

TEST(SingleInstanceNameTest, LockFileNameIsASafeFormOfTheLockName)
{
    EXPECT_EQ(CSingleInstance::LockName(QStringLiteral("cdx")), QStringLiteral("Orbweave : cdx"));
    EXPECT_EQ(CSingleInstance::LockFileName(QStringLiteral("cdx")),
              QStringLiteral("Orbweave-cdx.lock"));
    // Separators and blanks in a product code cannot lead out of the lock folder.
    EXPECT_EQ(CSingleInstance::LockFileName(QStringLiteral("a/b\\c d")),
              QStringLiteral("Orbweave-a-b-c-d.lock"));
}
} // namespace

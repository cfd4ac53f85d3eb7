/*
 * Checks that a product code's lock admits one instance at a time, and that users and login
 * sessions do not block each other. Real second processes take part: the hold-lock helper prints
 * its outcome and keeps the lock until its input closes, while try-lock reports through its exit
 * code. Tests must read the holder's "acquired" line before they go on, otherwise the second
 * attempt could come first. The last tests cover waking the holder through the event loop and the
 * form of the lock file name.
 */
#include "platform/SingleInstance.h"

#include "TestHelpers.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>

namespace {
const QString kCode = QStringLiteral("cdx");

// The words are also what hold-lock prints, and the tests wait for "acquired", so changing one
// here breaks that exchange.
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
    // Reached for a number outside the enum, such as a cast exit code of 3; it matches no expected
    // text, so the comparison fails.
    return "?";
}

// hold-lock <folder> <code>: takes the lock, prints the outcome and keeps the lock until its
// standard input closes (or it is killed).
int HoldLock(const QStringList &args)
{
    if (args.size() != 2)
        return 2;
    // The helper gets the folder first and the code second, while the constructor takes them the
    // other way round.
    CSingleInstance lock(args.at(1), args.at(0));
    const CSingleInstance::Status status = lock.TryAcquire();
    std::printf("%s\n", StatusText(status));
    // Output to a pipe is buffered, so without the flush the parent would not see the line while
    // this process waits below.
    std::fflush(stdout);
    std::string line;
    // Discards input until end of file. The lock lives in this function, so it is given up on
    // return.
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

// try-lock <folder> <code>: exit code 0 acquired, 1 held by another instance, 2 unavailable.
int TryLock(const QStringList &args)
{
    // Lies outside the three status values, so wrong arguments cannot pass for an outcome.
    if (args.size() != 2)
        return 3;
    CSingleInstance lock(args.at(1), args.at(0));
    // The number of the status is the exit code; the tests compare it with the enum or cast it
    // back, so the order of the enum values matters here.
    return static_cast<int>(lock.TryAcquire());
}

// The names must match the strings the tests pass when they start a helper.
const TestHelperRegistration kHoldLock("hold-lock", HoldLock);
const TestHelperRegistration kTryLock("try-lock", TryLock);

// What the lock folder looks like when the instance under test makes its attempt.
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

// GoogleTest builds a new fixture for each row, so every case has its own folder and no lock file
// is carried over.
class SingleInstanceTest : public ::testing::TestWithParam<LockCase>
{
  protected:
    // Runs after a failed assertion too. Closing the input ends the helper's read loop in the
    // normal way, and kill is the last resort after 10 seconds. A holder that was already killed
    // is not running and is passed over.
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
        // A fatal assertion leaves only this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(
            StartTestHelper(m_holder, QStringLiteral("hold-lock"), {m_folder.path(), kCode}));
        ASSERT_TRUE(m_holder.waitForReadyRead(30000));
        // Once this line has been read the lock is known to be held, so the attempt that follows
        // cannot overtake the holder.
        ASSERT_EQ(m_holder.readLine().trimmed(), "acquired");
    }

    QString LockPath() const { return m_folder.filePath(CSingleInstance::LockFileName(kCode)); }

    // Declared before the process and therefore destroyed after it, so the folder is removed only
    // when the holder is gone.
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
        // Opened only because setFileTime needs an open file; the content stays as it is. With a
        // date two days back, a lock that judged by age alone would take the file for a leftover.
        QFile file(LockPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-2),
                                     QFileDevice::FileModificationTime));
        break;
    }
    case Holder::KilledProcess:
        ASSERT_NO_FATAL_FAILURE(StartHolder());
        // Kill gives the process no chance to clean up, so the lock file stays behind as it would
        // after a crash.
        m_holder.kill();
        ASSERT_TRUE(m_holder.waitForFinished(30000));
        ASSERT_TRUE(QFile::exists(LockPath())) << "the killed holder should leave its lock file";
        break;
    case Holder::NoLockFolder:
        // This subfolder is never created, so there is no place to put a lock file.
        folder = m_folder.filePath(QStringLiteral("missing"));
        break;
    }

    CSingleInstance instance(kCode, folder);
    // One side is made a std::string so that the texts are compared; two char pointers would be
    // compared by address.
    EXPECT_EQ(StatusText(instance.TryAcquire()), std::string(StatusText(c.expected)));
    EXPECT_EQ(instance.IsHeld(), c.expected == CSingleInstance::Status::Acquired);

    // A refused attempt must neither end the holder nor remove its file.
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
                             // The row name becomes part of the test name, so it may contain only
                             // letters, digits and underscores and must be unique in the table.
                             return std::string(row.param.name);
                         });

TEST(SingleInstanceProcessTest, SecondProcessIsRefusedUntilTheFirstReleases)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const int acquired = static_cast<int>(CSingleInstance::Status::Acquired);
    const int held = static_cast<int>(CSingleInstance::Status::HeldByOther);

    // The optional lets the test destroy the first instance, and so release the lock, in the
    // middle of the test.
    std::optional<CSingleInstance> first;
    first.emplace(kCode, folder.path());
    ASSERT_EQ(first->TryAcquire(), CSingleInstance::Status::Acquired);
    EXPECT_EQ(RunTestHelper(QStringLiteral("try-lock"), {folder.path(), kCode}), held);
    // A second object in the same process is a second instance too.
    EXPECT_EQ(CSingleInstance(kCode, folder.path()).TryAcquire(),
              CSingleInstance::Status::HeldByOther);
    EXPECT_TRUE(first->IsHeld());

    first.reset();
    // The same attempt that was refused above now succeeds, which shows that destroying the object
    // is enough to free the lock.
    EXPECT_EQ(RunTestHelper(QStringLiteral("try-lock"), {folder.path(), kCode}), acquired);
}

/// Who starts the second instance, as seen from the first one's user and login session.
struct SessionCase
{
    const char *name;
    bool sameUser;    ///< the same runtime folder
    bool sameSession; ///< the same login session
    CSingleInstance::Status expected;
};

// A difference in either user or session is enough for a separate lock; only the row that shares
// both is refused.
const SessionCase kSessionCases[] = {
    {"SameUserSameSession", true, true, CSingleInstance::Status::HeldByOther},
    {"SameUserOtherSession", true, false, CSingleInstance::Status::Acquired},
    {"OtherUser", false, true, CSingleInstance::Status::Acquired},
};

class SingleInstanceSessionTest : public ::testing::TestWithParam<SessionCase>
{};

TEST_P(SingleInstanceSessionTest, EachUserAndSessionHasItsOwnLock)
{
    const SessionCase &c = GetParam();
    QTemporaryDir firstUser;
    // Two temporary folders play the runtime folders of two users, so no second account is needed.
    QTemporaryDir secondUser;
    ASSERT_TRUE(firstUser.isValid() && secondUser.isValid());
    const auto environment = [](const QString &runtime, const QString &session) {
        // Starts from the full current environment, because setting one on a process replaces
        // everything it would inherit.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_SESSION_ID"), session);
        return env;
    };

    // The first instance takes the lock in its default place (folder "").
    QProcess holder;
    holder.setProcessEnvironment(environment(firstUser.path(), QStringLiteral("1")));
    ASSERT_TRUE(StartTestHelper(holder, QStringLiteral("hold-lock"), {QString(), kCode}));
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    ASSERT_EQ(holder.readLine().trimmed(), "acquired");

    QProcess second;
    // For OtherUser this gives the second folder with session "1", so only the runtime folder
    // differs from the holder's.
    second.setProcessEnvironment(
        environment(c.sameUser ? firstUser.path() : secondUser.path(),
                    c.sameSession ? QStringLiteral("1") : QStringLiteral("2")));
    ASSERT_TRUE(StartTestHelper(second, QStringLiteral("try-lock"), {QString(), kCode}));
    second.closeWriteChannel();
    ASSERT_TRUE(second.waitForFinished(30000));
    // A value other than 0, 1 or 2 becomes "?" and fails the comparison.
    EXPECT_EQ(StatusText(static_cast<CSingleInstance::Status>(second.exitCode())),
              std::string(StatusText(c.expected)));
    // Nothing of it lands in the shared temporary folder.
    EXPECT_TRUE(QFile::exists(
        firstUser.filePath(CSingleInstance::LockFileName(kCode, QStringLiteral("1")))));

    // Ends the helper's read loop, so it leaves normally and before the folders are removed.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
}

INSTANTIATE_TEST_SUITE_P(Sessions, SingleInstanceSessionTest, ::testing::ValuesIn(kSessionCases),
                         [](const ::testing::TestParamInfo<SessionCase> &row) {
                             return std::string(row.param.name);
                         });

TEST(SingleInstanceActivationTest, SecondStartBringsTheHolderToTheFront)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CSingleInstance second(kCode, folder.path());
    EXPECT_FALSE(second.ActivateHolder(200)) << "nobody listens yet";

    CSingleInstance first(kCode, folder.path());
    // The lock has not been taken at this point, so the request to listen is refused.
    EXPECT_FALSE(first.ListenForActivation([] {})) << "only the holder listens";
    ASSERT_EQ(first.TryAcquire(), CSingleInstance::Status::Acquired);
    int activations = 0;
    ASSERT_TRUE(first.ListenForActivation([&activations] { ++activations; }));

    EXPECT_EQ(second.TryAcquire(), CSingleInstance::Status::HeldByOther);
    EXPECT_TRUE(second.ActivateHolder());
    // The callback is delivered while events run, so the count is awaited and not read straight
    // after the call.
    EXPECT_TRUE(ProcessEventsUntil([&] { return activations == 1; }, 10000));
    // A second request shows that the listener stays active after it has served one.
    EXPECT_TRUE(second.ActivateHolder());
    EXPECT_TRUE(ProcessEventsUntil([&] { return activations == 2; }, 10000));

    first.StopListening();
    // The first instance still exists but no longer answers, so the caller learns that nobody was
    // brought to the front.
    EXPECT_FALSE(second.ActivateHolder(200));
}

TEST(SingleInstanceNameTest, LockFileNameIsASafeFormOfTheLockName)
{
    EXPECT_EQ(CSingleInstance::LockName(QStringLiteral("cdx")), QStringLiteral("Orbweave : cdx"));
    EXPECT_EQ(CSingleInstance::LockFileName(QStringLiteral("cdx")),
              QStringLiteral("Orbweave-cdx.lock"));
    // Separators and blanks in a product code cannot lead out of the lock folder.
    EXPECT_EQ(CSingleInstance::LockFileName(QStringLiteral("a/b\\c d")),
              QStringLiteral("Orbweave-a-b-c-d.lock"));
    // The dots are kept, but with each slash turned into a dash the ".." is only part of a file
    // name and no longer a step up.
    EXPECT_EQ(CSingleInstance::LockFileName(QStringLiteral("cdx"), QStringLiteral("c2/../x")),
              QStringLiteral("Orbweave-cdx-c2-..-x.lock"));
}
} // namespace

// Entry point of the platform tests. Every run gets private settings, data and temporary
// folders so no test touches the user's own; helper processes started by a test share them.

#include "TestHelpers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {
constexpr const char *kHelperSwitch = "--test-helper";
constexpr const char *kScratchVariable = "CALDERA_TEST_SCRATCH";

std::map<std::string, TestHelperFunction> &Helpers()
{
    // Built on first use, so static registrations in other source files work whatever order those
    // files are initialised in.
    static std::map<std::string, TestHelperFunction> helpers;
    return helpers;
}

// Points the per-user folders at a scratch folder. A helper process finds the variables
// already set by its parent and keeps them.
std::unique_ptr<QTemporaryDir> MakeScratchFolders()
{
    // A null result also means the helper owns no folder and cannot delete its parent's when it
    // exits.
    if (qEnvironmentVariableIsSet(kScratchVariable))
        return nullptr;
    auto scratch = std::make_unique<QTemporaryDir>();
    if (!scratch->isValid()) {
        std::fprintf(stderr, "cannot create a scratch folder\n");
        std::exit(1);
    }
    const QDir root(scratch->path());
    for (const char *sub : {"config", "data", "tmp", "runtime"})
        root.mkpath(QLatin1String(sub));
    // The XDG rules ask for a runtime folder that its owner alone can access, mode 0700.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv(kScratchVariable, root.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", root.filePath(QStringLiteral("runtime")).toLocal8Bit());
    qputenv("TMPDIR", root.filePath(QStringLiteral("tmp")).toLocal8Bit());
    return scratch;
}
} // namespace

TestHelperRegistration::TestHelperRegistration(const char *name, TestHelperFunction run)
{
    // A second registration under the same name replaces the first.
    Helpers()[name] = run;
}

bool ProcessEventsUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool StartTestHelper(QProcess &process, const QString &name, const QStringList &args)
{
    // Errors show up in the test's own output; standard output stays readable for RunTestHelper.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  QStringList{QLatin1String(kHelperSwitch), name} + args);
    return process.waitForStarted(30000);
}

int RunTestHelper(const QString &name, const QStringList &args, QByteArray *output, int timeoutMs)
{
    QProcess process;
    if (!StartTestHelper(process, name, args))
        return -1;
    // Gives the helper end-of-file on its standard input, so one that reads to the end can finish.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed process to go before the QProcess is destroyed.
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = process.readAllStandardOutput();
    // The exit code means nothing after a crash, hence -1.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

int main(int argc, char **argv)
{
    // Comes before the application and the tests so that they see the new variables; declared
    // first, the folder is also removed last.
    const std::unique_ptr<QTemporaryDir> scratch = MakeScratchFolders();
    QCoreApplication app(argc, argv);

    const QStringList args = QCoreApplication::arguments();
    // Program, switch and name make three; mid(3) leaves the helper its own arguments, so
    // "--test-helper echo a" passes just "a".
    if (args.size() >= 3 && args.at(1) == QLatin1String(kHelperSwitch)) {
        const auto it = Helpers().find(args.at(2).toStdString());
        if (it == Helpers().end()) {
            std::fprintf(stderr, "unknown test helper %s\n", qPrintable(args.at(2)));
            return 2;
        }
        return it->second(args.mid(3));
    }

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

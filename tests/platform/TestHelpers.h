#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

/// Helper processes for tests that need a second process: the test program started again with
/// "--test-helper <name> <args…>" runs the registered helper instead of the tests and exits
/// with its result. Register a helper in a test file with a static TestHelperRegistration.
using TestHelperFunction = int (*)(const QStringList &args);

struct TestHelperRegistration
{
    TestHelperRegistration(const char *name, TestHelperFunction run);
};

/// Starts helper `name` of this test program in `process` and waits until it has started.
/// The helper inherits the test's environment (its private settings, data and temp folders).
bool StartTestHelper(QProcess &process, const QString &name, const QStringList &args);

/// Runs helper `name` to its end; returns its exit code, or -1 when it did not end normally
/// within `timeoutMs`. Its standard output goes to `output` when given.
int RunTestHelper(const QString &name, const QStringList &args, QByteArray *output = nullptr,
                  int timeoutMs = 30000);

/// Runs the Qt event loop (the UI thread) until done() holds or timeoutMs have passed; false
/// when the time ran out.
bool ProcessEventsUntil(const std::function<bool()> &done, int timeoutMs);

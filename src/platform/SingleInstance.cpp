#include "platform/SingleInstance.h"

#include "platform/AppIdentity.h"

#include <QDir>

namespace {
// Long enough for a first instance that is just closing to let go; short enough that a second
// instance ends at once.
constexpr int kTryLockTimeoutMs = 100;

QString LockPath(const QString &productCode, const QString &lockFolder)
{
    const QString folder = lockFolder.isEmpty() ? QDir::tempPath() : lockFolder;
    return QDir(folder).filePath(CSingleInstance::LockFileName(productCode));
}

bool IsFileNameCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
           c == QLatin1Char('.');
}
} // namespace

CSingleInstance::CSingleInstance(const QString &productCode, const QString &lockFolder)
    : m_path(LockPath(productCode, lockFolder)), m_lock(m_path)
{
    // Age alone never makes the lock stale: only a holder that no longer runs (checked by
    // process id and name) gives it up. QLockFile's default of 30 s would break a running
    // instance's lock.
    m_lock.setStaleLockTime(0);
}

QString CSingleInstance::LockName(const QString &productCode)
{
    return QLatin1String(AppIdentity::kCompany) + QLatin1String(" : ") + productCode;
}

QString CSingleInstance::LockFileName(const QString &productCode)
{
    QString fileName;
    bool inRun = false;
    for (const QChar c : LockName(productCode)) {
        if (IsFileNameCharacter(c)) {
            fileName += c;
            inRun = false;
        } else if (!inRun) {
            fileName += QLatin1Char('-');
            inRun = true;
        }
    }
    return fileName + QLatin1String(".lock");
}

CSingleInstance::Status CSingleInstance::TryAcquire()
{
    if (m_lock.isLocked())
        return Status::Acquired;
    if (m_lock.tryLock(kTryLockTimeoutMs))
        return Status::Acquired;
    return m_lock.error() == QLockFile::LockFailedError ? Status::HeldByOther : Status::Unavailable;
}

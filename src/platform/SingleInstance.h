#pragma once

#include <QLockFile>
#include <QString>

/// The single-instance rule: a lock named "Orbweave : <product code>", held for the life of
/// the object (the program keeps it for the life of the process). It is realised as a lock
/// file in the temporary folder; a lock left behind by a process that no longer runs is taken
/// over, and a lock whose holder still runs is never broken, however old it is.
class CSingleInstance
{
  public:
    enum class Status
    {
        Acquired,    ///< this process is the only instance
        HeldByOther, ///< another instance runs: end silently
        Unavailable, ///< the lock file could not be made (no such folder, no permission)
    };

    /// `lockFolder` defaults to the system's temporary folder.
    explicit CSingleInstance(const QString &productCode, const QString &lockFolder = QString());
    CSingleInstance(const CSingleInstance &) = delete;
    CSingleInstance &operator=(const CSingleInstance &) = delete;

    /// "Orbweave : <productCode>".
    static QString LockName(const QString &productCode);
    /// A file name made from the lock name: every run of characters other than letters,
    /// digits, '_' and '.' becomes one '-', then ".lock" ("Orbweave-cdx.lock").
    static QString LockFileName(const QString &productCode);

    QString LockFilePath() const { return m_path; }

    /// Takes the lock, waiting at most a moment for a holder that is just ending.
    Status TryAcquire();
    bool IsHeld() const { return m_lock.isLocked(); }

  private:
    QString m_path;
    QLockFile m_lock;
};

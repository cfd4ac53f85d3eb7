#pragma once

#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

/// The single-instance rule: a lock named "Orbweave : <product code>", held for the life of
/// the object (the program keeps it for the life of the process). It is realised as a lock
/// file in the user's runtime folder (XDG_RUNTIME_DIR), so every user, and every login session
/// of a user when the session is known (XDG_SESSION_ID), may run one instance; a lock left behind
/// by a process that no longer runs is taken over, and a lock whose holder still runs is never
/// broken, however old it is. The holder listens on a local socket next to the lock file, so a
/// second start can ask it to bring its window to the front.
class CSingleInstance
{
  public:
    enum class Status
    {
        Acquired,    ///< this process is the only instance
        HeldByOther, ///< another instance runs: ask it to come to the front and end
        Unavailable, ///< the lock file could not be made (no such folder, no permission)
    };

    /// `lockFolder` defaults to the user's runtime folder (the temporary folder when there is
    /// none).
    explicit CSingleInstance(const QString &productCode, const QString &lockFolder = QString());
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance &) = delete;
    CSingleInstance &operator=(const CSingleInstance &) = delete;

    /// "Orbweave : <productCode>".
    static QString LockName(const QString &productCode);
    /// A file name made from the lock name: every run of characters other than letters,
    /// digits, '_' and '.' becomes one '-', then ".lock" ("Orbweave-cdx.lock"). With a session
    /// its name goes before the extension, made the same way ("Orbweave-cdx-3.lock").
    static QString LockFileName(const QString &productCode, const QString &session = QString());
    /// The folder the lock goes to by default: the user's runtime folder.
    static QString DefaultLockFolder();

    QString LockFilePath() const { return m_path; }
    /// The local socket the holder listens on: the lock file's path with ".socket".
    QString SocketPath() const;

    /// Takes the lock, waiting at most a moment for a holder that is just ending.
    Status TryAcquire();
    bool IsHeld() const { return m_lock.isLocked(); }

    /// While the lock is held: calls activate (on this thread's event loop) whenever a second
    /// start asks for the running window. False when the socket could not be made.
    bool ListenForActivation(std::function<void()> activate);
    /// Stops listening (before what activate uses goes away).
    void StopListening();
    /// Asks the holder to bring its window to the front; false when it could not be reached
    /// within waitMs.
    bool ActivateHolder(int waitMs = 2000) const;

  private:
    QString m_path;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

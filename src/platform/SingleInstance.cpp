/*
 * Lets one process hold a lock file and lets later starts reach that process. The constructor
 * fixes the path, TryAcquire takes the lock, and the winner calls ListenForActivation; a process
 * told HeldByOther calls ActivateHolder instead. Both sides derive the socket path from m_path, so
 * they meet only when product code, folder and session agree.
 */
#include "platform/SingleInstance.h"

#include "platform/AppIdentity.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
// Long enough for a first instance that is just closing to let go; short enough that a second
// instance ends at once.
constexpr int kTryLockTimeoutMs = 100;

constexpr const char kActivateRequest[] = "activate\n";

QString LockPath(const QString &productCode, const QString &lockFolder)
{
    const QString folder = lockFolder.isEmpty() ? CSingleInstance::DefaultLockFolder() : lockFolder;
    return QDir(folder).filePath(
        CSingleInstance::LockFileName(productCode, qEnvironmentVariable("XDG_SESSION_ID")));
}

bool IsFileNameCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
           c == QLatin1Char('.');
}
} // namespace

// m_path is declared before m_lock, so it is ready when the lock is built from it.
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

// Defined here because destroying the unique_ptr needs the complete QLocalServer, which the header
// only declares.
CSingleInstance::~CSingleInstance() = default;

QString CSingleInstance::DefaultLockFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

QString CSingleInstance::SocketPath() const
{
    QString path = m_path;
    // m_path ends in ".lock" because LockFileName appends it, so cutting five characters leaves
    // the stem that both files share.
    path.chop(static_cast<int>(qstrlen(".lock")));
    return path + QLatin1String(".socket");
}

// inRun remembers that the '-' for the current run is already written. A '-' in the input belongs
// to such a run too: product code "a-b" in session "3" gives "Orbweave-a-b-3.lock".
QString CSingleInstance::LockFileName(const QString &productCode, const QString &session)
{
    QString fileName;
    bool inRun = false;
    const QString name = session.isEmpty() ? LockName(productCode)
                                           : LockName(productCode) + QLatin1Char(' ') + session;
    for (const QChar c : name) {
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

bool CSingleInstance::ListenForActivation(std::function<void()> activate)
{
    // Only the holder may go on to remove the socket file; without this test a second start would
    // delete the one the running instance listens on.
    if (!m_lock.isLocked()) {
        return false;
    }
    // A socket file left by a holder that ended without closing would refuse the name.
    QLocalServer::removeServer(SocketPath());
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(SocketPath())) {
        m_server.reset();
        return false;
    }
    QLocalServer *server = m_server.get();
    // The server is the context of this connection and the parent of the sockets it hands out, so
    // resetting m_server in StopListening also ends the callbacks that hold activate.
    QObject::connect(server, &QLocalServer::newConnection, server, [server, activate] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, activate] {
                if (socket->readAll().contains("activate") && activate) {
                    activate();
                }
            });
        }
    });
    return true;
}

void CSingleInstance::StopListening()
{
    m_server.reset();
}

bool CSingleInstance::ActivateHolder(int waitMs) const
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(waitMs)) {
        return false;
    }
    socket.write(kActivateRequest);
    // Blocks until the bytes are out, so no running event loop is needed. Connecting and writing
    // each get the full waitMs: with 2000 the call can take up to about 4000 ms.
    const bool written = socket.waitForBytesWritten(waitMs);
    socket.disconnectFromServer();
    return written;
}

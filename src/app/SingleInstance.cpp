/*
 * Decides at start whether this process stays, by a file lock first and a bus name second, and
 * turns the requests of later starts into showRequested. claim() leads the way: a start that finds
 * the lock held asks the holder to show itself and gets false, while one that may stay goes on to
 * open the socket. Requests over the socket and over the bus end in the same signal.
 */
#include "app/SingleInstance.h"

#include "common/Diagnostics.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int answerTimeoutMs = 3000;
// The instance may hold the lock a moment before it answers; a later start tries again for this long.
constexpr int handOverTimeoutMs = 3000;
constexpr int handOverRetryMs = 50;
const QByteArray showRequest = QByteArrayLiteral("show\n");

} // namespace

SingleInstance::SingleInstance(QString runtimeFolder, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_runtimeFolder(std::move(runtimeFolder))
    , m_bus(std::move(bus))
{}

SingleInstance::~SingleInstance()
{
    // Closing the descriptor gives up the lock.
    if (m_lock >= 0)
        ::close(m_lock);
}

QString SingleInstance::socketPath() const
{
    return m_runtimeFolder + QStringLiteral("/bonkly.socket");
}

QString SingleInstance::lockPath() const
{
    return m_runtimeFolder + QStringLiteral("/bonkly.lock");
}

bool SingleInstance::claim()
{
    const Lock lock = takeLock();
    if (lock == Lock::heldByAnother) {
        askInstanceToShow();
        return false;
    }
    // A start whose lock was unavailable gets here too; with a bus, the name can still turn it
    // away.
    if (m_bus.isConnected() && !claimBusName())
        return false;
    listen();
    return true;
}

SingleInstance::Lock SingleInstance::takeLock()
{
    // Close-on-exec: a program started from the menu must not keep the lock after this one has quit.
    m_lock = ::open(QFile::encodeName(lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for the other
    // process to end.
    if (m_lock >= 0 && ::flock(m_lock, LOCK_EX | LOCK_NB) == 0)
        return Lock::taken;
    // Saved before close(), which may overwrite errno.
    const int error = errno;
    if (m_lock >= 0) {
        ::close(m_lock);
        // Keeps the destructor from closing the same number again.
        m_lock = -1;
    }
    if (error == EWOULDBLOCK)
        return Lock::heldByAnother;
    Diagnostics::log("Single-instance lock unavailable: " + std::string(std::strerror(error)));
    return Lock::unavailable;
}

// False when another process owns the name: it may be this program run with another runtime folder.
bool SingleInstance::claimBusName()
{
    const QString name = QString::fromLatin1(serviceName);
    if (m_bus.registerService(name)) {
        // Activate is the one slot marked Q_SCRIPTABLE, so nothing else is exported.
        m_bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportScriptableSlots);
        return true;
    }
    // Refused for another reason than an owner (a bus policy, say): the socket still serves.
    const QDBusReply<uint> owner = m_bus.interface()->servicePid(name);
    if (!owner.isValid())
        return true;
    Diagnostics::log("Not starting: another process (pid " + std::to_string(owner.value()) + ") holds the bus name " +
                     serviceName);
    askBusOwnerToShow();
    return false;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::serveConnection);
    // Holding the lock, this is the only instance: a socket found here was left by a run that crashed.
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath()))
        Diagnostics::log("Single-instance socket unavailable: " + m_server->errorString().toStdString());
}

void SingleInstance::askInstanceToShow()
{
    const QDeadlineTimer deadline(handOverTimeoutMs);
    // The socket is tried first and the bus only when that fails. The deadline is looked at after
    // a failed try, so there is at least one.
    while (!askSocketOwnerToShow() && !(m_bus.isConnected() && askBusOwnerToShow()) && !deadline.hasExpired())
        QThread::msleep(handOverRetryMs);
}

bool SingleInstance::askSocketOwnerToShow() const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(answerTimeoutMs))
        return false;
    socket.write(showRequest);
    socket.waitForBytesWritten(answerTimeoutMs);
    socket.disconnectFromServer();
    // True means that a connection was made; no answer is read back.
    return true;
}

bool SingleInstance::askBusOwnerToShow()
{
    QDBusMessage activate = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName),
                                                           QString::fromLatin1(objectPath),
                                                           QStringLiteral("org.freedesktop.Application"),
                                                           QStringLiteral("Activate"));
    activate << QVariantMap();
    // Blocks for up to 3 seconds; an error reply or a timeout gives false.
    return m_bus.call(activate, QDBus::Block, answerTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

void SingleInstance::serveConnection()
{
    while (QLocalSocket* connection = m_server->nextPendingConnection()) {
        // The socket is freed when its connection ends; until then the server owns it as its
        // parent.
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        connect(connection, &QLocalSocket::readyRead, this, [this, connection] {
            // The request is 5 bytes long. After only "sho" the handler waits for the next
            // readyRead; 6 bytes or more end the connection unread.
            if (connection->bytesAvailable() > showRequest.size()) {
                connection->abort();
                return;
            }
            if (!connection->canReadLine())
                return;
            // Another line raises no signal and only gets the disconnect below.
            if (connection->readLine() == showRequest)
                emit showRequested();
            connection->disconnectFromServer();
        });
    }
}

void SingleInstance::Activate(const QVariantMap&)
{
    emit showRequested();
}

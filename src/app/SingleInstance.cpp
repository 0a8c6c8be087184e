#include "app/SingleInstance.h"

#include "common/Diagnostics.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

constexpr int answerTimeoutMs = 3000;
const QByteArray showRequest = QByteArrayLiteral("show\n");

} // namespace

SingleInstance::SingleInstance(QString runtimeFolder, QObject* parent)
    : QObject(parent)
    , m_runtimeFolder(std::move(runtimeFolder))
{}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() const
{
    return m_runtimeFolder + QStringLiteral("/bonkly.socket");
}

bool SingleInstance::claim()
{
    if (QDBusConnection::sessionBus().isConnected())
        return claimBusName();
    return claimSocket();
}

bool SingleInstance::claimBusName()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.registerService(QString::fromLatin1(serviceName))) {
        bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportScriptableSlots);
        return true;
    }
    // Refused for another reason than an owner (a bus policy, say): fall back on the socket.
    if (!bus.interface()->isServiceRegistered(QString::fromLatin1(serviceName)))
        return claimSocket();
    QDBusMessage activate = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName),
                                                           QString::fromLatin1(objectPath),
                                                           QStringLiteral("org.freedesktop.Application"),
                                                           QStringLiteral("Activate"));
    activate << QVariantMap();
    bus.call(activate, QDBus::Block, answerTimeoutMs);
    return false;
}

bool SingleInstance::claimSocket()
{
    m_server = new QLocalServer(this);
    // No socket options: with them Qt binds elsewhere and renames over an existing socket, so a second
    // instance would take the name instead of failing. The runtime folder is the user's alone.
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::serveConnection);
    if (m_server->listen(socketPath()))
        return true;
    if (askSocketOwnerToShow())
        return false;
    // Nobody answers on the socket: a crashed run left it behind.
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath()))
        Diagnostics::log("Single-instance socket unavailable: " + m_server->errorString().toStdString());
    return true;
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
    return true;
}

void SingleInstance::serveConnection()
{
    while (QLocalSocket* connection = m_server->nextPendingConnection()) {
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        connect(connection, &QLocalSocket::readyRead, this, [this, connection] {
            if (connection->bytesAvailable() > showRequest.size()) {
                connection->abort();
                return;
            }
            if (!connection->canReadLine())
                return;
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

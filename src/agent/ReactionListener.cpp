#include "agent/ReactionListener.h"

#include "agent/ReactionConnection.h"
#include "common/Diagnostics.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

ReactionListener::ReactionListener(CodexReactionServer::ReactionHandler onReaction, int requestDeadlineMs)
    : m_onReaction(std::move(onReaction))
    , m_requestDeadlineMs(requestDeadlineMs)
{}

quint16 ReactionListener::listen(quint16 port, QString& error)
{
    close();
    m_failed = false;
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        error = m_server->errorString();
        close();
        return 0;
    }
    QObject::connect(m_server, &QTcpServer::newConnection, this, [this] { acceptPending(); });
    QObject::connect(m_server, &QTcpServer::acceptError, this, [this] {
        Diagnostics::log("Codex reaction server failed: " + m_server->errorString().toStdString());
        m_failed = true;
    });
    return m_server->serverPort();
}

void ReactionListener::close()
{
    delete m_server;
    m_server = nullptr;
}

void ReactionListener::acceptPending()
{
    while (m_server && m_openConnections < CodexReactionServer::maxOpenConnections) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        auto* connection =
            new ReactionConnection(socket, m_server->serverPort(), m_onReaction, m_requestDeadlineMs, this);
        ++m_openConnections;
        QObject::connect(connection, &QObject::destroyed, this, [this] { connectionEnded(); });
    }
    // Connections beyond the bound stay queued, first in the server and then in the kernel's backlog.
    if (m_server && m_openConnections >= CodexReactionServer::maxOpenConnections)
        m_server->pauseAccepting();
}

void ReactionListener::connectionEnded()
{
    --m_openConnections;
    if (m_server && m_openConnections < CodexReactionServer::maxOpenConnections) {
        m_server->resumeAccepting();
        acceptPending();
    }
}

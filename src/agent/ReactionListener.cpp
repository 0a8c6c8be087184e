/*
 * Accepts connections on the local host and hands each socket to a ReactionConnection that is a
 * child of the listener. The list of connections serves to bound their number; an entry leaves it
 * when its object is destroyed, or earlier when makeRoom evicts it.
 */
#include "agent/ReactionListener.h"

#include "agent/ReactionConnection.h"
#include "common/Diagnostics.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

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
        // The text must be copied before close() deletes the server that holds it.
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
    // Accepted sockets were reparented to their ReactionConnection, so deleting the server does
    // not take them along.
    delete m_server;
    m_server = nullptr;
}

void ReactionListener::acceptPending()
{
    // Drains all waiting connections. The server is checked again each round because constructing
    // a connection can already run the reaction handler.
    while (m_server) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        makeRoom();
        auto* connection =
            new ReactionConnection(socket, m_server->serverPort(), m_onReaction, m_requestDeadlineMs, this);
        // A connection that ended inside its constructor is still alive here, since end() deletes
        // through deleteLater().
        m_connections.append(connection);
        QObject::connect(
            connection, &QObject::destroyed, this, [this, connection] { m_connections.removeOne(connection); });
    }
}

// At the bound, the connection that has been idle longest is closed for the new one.
void ReactionListener::makeRoom()
{
    if (m_connections.size() < CodexReactionServer::maxOpenConnections)
        return;
    const auto longestIdle = std::max_element(m_connections.cbegin(),
                                              m_connections.cend(),
                                              [](const auto* a, const auto* b) { return a->idleMs() < b->idleMs(); });
    ReactionConnection* evicted = *longestIdle;
    // Removed at once because end() only schedules the deletion; until then the entry would still
    // count towards the bound. The later removeOne finds nothing.
    m_connections.erase(longestIdle);
    evicted->end();
}

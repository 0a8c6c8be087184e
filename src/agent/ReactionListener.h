#pragma once

#include "agent/CodexReactionServer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <atomic>

class QTcpServer;
class ReactionConnection;

// The reaction server's listening socket and its connections. Lives on the server thread; only
// hasFailed() may be called from another thread.
class ReactionListener : public QObject
{
public:
    ReactionListener(CodexReactionServer::ReactionHandler onReaction, int requestDeadlineMs);

    // Listens on 127.0.0.1, replacing an earlier listener; the port listened on, or 0 with `error` set.
    quint16 listen(quint16 port, QString& error);
    // Stops listening; open connections are served to their end.
    void close();
    // Whether the listener stopped accepting after an error, so that the next start replaces it.
    bool hasFailed() const { return m_failed; }

private:
    void acceptPending();
    void makeRoom();

    const CodexReactionServer::ReactionHandler m_onReaction;
    const int m_requestDeadlineMs;
    QTcpServer* m_server = nullptr;
    QList<ReactionConnection*> m_connections;
    std::atomic<bool> m_failed = false;
};

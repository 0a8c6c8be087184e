#pragma once

#include "agent/CodexReactionServer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QTcpSocket;

// One request on one connection: collects the bytes until the request is complete, calls the handler,
// answers and closes. Lives on the server thread and deletes itself when the connection is over. A peer
// that closes early or stalls past the deadline is dropped; an oversized request is answered 400 at once.
class ReactionConnection : public QObject
{
public:
    ReactionConnection(QTcpSocket* socket,
                       quint16 port,
                       const CodexReactionServer::ReactionHandler& onReaction,
                       int requestDeadlineMs,
                       QObject* parent);

    // How long since the peer last sent something, or since the answer went out.
    qint64 idleMs() const { return m_lastActivity.elapsed(); }
    // Closes the connection without an answer; the object deletes itself later.
    void end();

private:
    void receive();
    void answer(const std::optional<AgentReaction>& reaction);
    void endAfterWriting();

    QTcpSocket* m_socket;
    const quint16 m_port;
    const CodexReactionServer::ReactionHandler m_onReaction;
    QByteArray m_buffer;
    QTimer m_deadline;
    QElapsedTimer m_lastActivity;
    bool m_answered = false;
    bool m_ending = false;
};

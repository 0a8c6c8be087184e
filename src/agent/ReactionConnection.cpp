#include "agent/ReactionConnection.h"

#include <QTcpSocket>
#include <sys/socket.h>

namespace {

// How long an answered peer may take to read the answer and close its end.
constexpr int lingerMs = 2000;

} // namespace

ReactionConnection::ReactionConnection(QTcpSocket* socket,
                                       quint16 port,
                                       const CodexReactionServer::ReactionHandler& onReaction,
                                       int requestDeadlineMs,
                                       QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_port(port)
    , m_onReaction(onReaction)
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(CodexReactionServer::maxRequestBytes + 1);
    QObject::connect(m_socket, &QTcpSocket::readyRead, this, [this] { receive(); });
    QObject::connect(m_socket, &QTcpSocket::disconnected, this, [this] { end(); });
    QObject::connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A peer that closed its end is handled by `disconnected` once our answer, if any, is out.
        if (error != QAbstractSocket::RemoteHostClosedError)
            end();
    });
    QObject::connect(m_socket, &QTcpSocket::bytesWritten, this, [this] { endAfterWriting(); });
    m_deadline.setSingleShot(true);
    QObject::connect(&m_deadline, &QTimer::timeout, this, [this] { end(); });
    m_deadline.start(requestDeadlineMs);
    m_lastActivity.start();
    receive();
}

void ReactionConnection::receive()
{
    const QByteArray chunk = m_socket->readAll();
    if (m_answered)
        return; // drained, so that closing sends no reset over the answer
    if (!chunk.isEmpty())
        m_lastActivity.start();
    m_buffer += chunk;
    if (CodexReactionServer::exceedsRequestLimit(m_buffer))
        answer(std::nullopt);
    else if (CodexReactionServer::isCompleteRequest(m_buffer))
        answer(CodexReactionServer::acceptedReaction(m_buffer, m_port));
}

void ReactionConnection::answer(const std::optional<AgentReaction>& reaction)
{
    m_answered = true;
    m_buffer.clear();
    if (reaction && m_onReaction)
        m_onReaction(*reaction);
    m_socket->write(CodexReactionServer::response(reaction.has_value()));
    m_socket->flush();
    m_lastActivity.start();
    m_deadline.start(lingerMs);
    endAfterWriting();
}

// Once the answer is out, our side is shut for writing; the peer reads it and closes its end.
void ReactionConnection::endAfterWriting()
{
    if (!m_answered || m_socket->bytesToWrite() > 0 || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
}

void ReactionConnection::end()
{
    if (m_ending)
        return;
    m_ending = true;
    m_socket->abort();
    deleteLater();
}

#pragma once

#include "agent/AgentReaction.h"

#include <QByteArray>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <optional>

class ReactionListener;

// A very small HTTP/1.1 server on 127.0.0.1 that turns each request into one AgentReaction, hands it to
// `onReaction`, answers {"ok":true} or {"ok":false} and closes the connection. `start()` and `stop()` are
// called on the main thread; listening, every connection, parsing and `onReaction` run on the server's
// own thread, one callback at a time, so the owner must move reactions to its thread itself.
class CodexReactionServer
{
public:
    using ReactionHandler = std::function<void(const AgentReaction&)>;

    static constexpr quint16 defaultPort = 47777;
    // The whole request, header block and body, is held in memory up to this size.
    static constexpr qsizetype maxRequestBytes = 64 * 1024;
    // Connections served at once; a further one takes the place of the one idle longest, so that idle
    // connections held open by some local process never keep the hook script out.
    static constexpr int maxOpenConnections = 64;
    static constexpr int defaultRequestDeadlineMs = 2000;

    // Port 0 picks a free one (see port()). A connection that has not delivered a whole request within
    // `requestDeadlineMs` is closed.
    explicit CodexReactionServer(ReactionHandler onReaction,
                                 quint16 port = defaultPort,
                                 int requestDeadlineMs = defaultRequestDeadlineMs);
    ~CodexReactionServer();
    CodexReactionServer(const CodexReactionServer&) = delete;
    CodexReactionServer& operator=(const CodexReactionServer&) = delete;

    // Listens unless already listening; a listener that failed is replaced by a new one.
    void start();
    // Stops listening; requests already being served are still answered.
    void stop();
    // The port listened on (the chosen one when constructed with 0), else the configured port.
    quint16 port() const;

    static bool isCompleteRequest(const QByteArray& buffer);
    static std::optional<AgentReaction> parseRequest(const QByteArray& buffer);
    static std::optional<AgentReaction> reactionFromQuery(const QString& requestLine);
    static std::optional<AgentReaction> reactionFromJSON(const QString& body);

    // Whether a request may come from a web page rather than a local program: an Origin header, a
    // Sec-Fetch-Site other than "none", or a Host that is not 127.0.0.1 or localhost with `port`.
    static bool isCrossSiteRequest(const QByteArray& buffer, quint16 port);
    // Whether the request cannot fit the buffer bound: the buffer is full, or the header block declares
    // a body that would not fit.
    static bool exceedsRequestLimit(const QByteArray& buffer);
    // The reaction of a complete request that a local program sent, else nothing.
    static std::optional<AgentReaction> acceptedReaction(const QByteArray& buffer, quint16 port);
    // The whole answer: the status line, the four header fields and {"ok":...} with a line feed.
    static QByteArray response(bool accepted);

private:
    QThread m_thread;
    ReactionListener* m_listener; // lives on m_thread
    bool m_isStarted = false;
    std::atomic<quint16> m_listeningPort = 0;
    quint16 m_port;
};

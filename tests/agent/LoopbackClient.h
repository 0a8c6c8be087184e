#pragma once

#include <QByteArray>

// A plain blocking TCP client on 127.0.0.1 for driving a server byte by byte: every wait is bounded by a
// time-out, so a test fails instead of hanging.
class LoopbackClient
{
public:
    explicit LoopbackClient(quint16 port);
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool isConnected() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    void send(const QByteArray& bytes);
    // Ends our side of the stream; the server can still answer.
    void shutdownWrite();
    // Whether the server sent something or closed within `timeoutMs`.
    bool isReadableWithin(int timeoutMs) const;
    // Everything the server sends until it closes; stops at the time-out.
    QByteArray readUntilClosed(int timeoutMs = 10000);
    // Whether the server closed the connection (end of stream or reset) within the time-out.
    bool isClosedWithin(int timeoutMs);

private:
    int m_fd = -1;
};

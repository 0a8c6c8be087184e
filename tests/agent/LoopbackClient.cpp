/*
 * Drives one TCP connection through a single descriptor, where -1 stands for no connection.
 * Sending blocks, while both reading methods poll first, each time with what is left of one
 * deadline.
 */
#include "LoopbackClient.h"

#include <QDeadlineTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackClient::LoopbackClient(quint16 port)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On failure the descriptor goes back to -1, so isConnected() is false and the destructor
    // closes nothing twice.
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    // Each send() leaves as its own segment, so split requests really arrive split.
    const int on = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

LoopbackClient::~LoopbackClient()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void LoopbackClient::send(const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (m_fd >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test process. A partial write continues at the offset.
        const ssize_t n = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

void LoopbackClient::shutdownWrite()
{
    ::shutdown(m_fd, SHUT_WR);
}

bool LoopbackClient::isReadableWithin(int timeoutMs) const
{
    pollfd descriptor{m_fd, POLLIN, 0};
    return ::poll(&descriptor, 1, timeoutMs) > 0;
}

QByteArray LoopbackClient::readUntilClosed(int timeoutMs)
{
    QByteArray received;
    QDeadlineTimer deadline(timeoutMs);
    char chunk[4096];
    // After expiry the remaining time is 0, so poll only reports what is already there.
    while (isReadableWithin(int(deadline.remainingTime()))) {
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        received.append(chunk, n);
    }
    return received;
}

bool LoopbackClient::isClosedWithin(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    char chunk[4096];
    while (isReadableWithin(int(deadline.remainingTime()))) {
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        // End of stream shows up only after pending data, which is read and dropped.
        if (n <= 0)
            return true;
    }
    return false;
}

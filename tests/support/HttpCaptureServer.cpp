/*
 * Serves HTTP or HTTPS on a loopback port through a worker object that lives on its own thread.
 * Each connection gathers bytes in its own buffer until takeRequest() finds a whole request; the
 * worker then picks a response, records the request and writes the reply. The request and response
 * lists are shared between the threads under m_mutex, and m_arrived wakes a test that waits for
 * requests.
 */
#include "support/HttpCaptureServer.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QMetaObject>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 307:
        return "Temporary Redirect";
    case 500:
        return "Internal Server Error";
    // Other codes still get a well-formed status line: 404 is sent as "HTTP/1.1 404 Status".
    default:
        return "Status";
    }
}

// Parses one complete request from the front of `buffer`; false while it is still incomplete.
bool takeRequest(QByteArray& buffer, HttpCaptureServer::Request& request)
{
    // Neither false return removes anything from `buffer`, so the caller can append more bytes and
    // parse again from the front.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    // Splitting at '\n' leaves a '\r' at the line ends, which the trimmed() calls below remove.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // value() gives an empty array for an index that does not exist, so a short request line
    // leaves fields empty instead of reading out of range.
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    // The caller reuses one Request in its loop, so the fields of the previous request have to go.
    request.headers.clear();
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Only the first colon separates: "Host: localhost:8080" keeps the port in its value.
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // The 4 is the blank-line separator: with headerEnd at 60 and a 10-byte body, the request is
    // complete at 74 bytes.
    const qsizetype total = headerEnd + 4 + contentLength;
    if (buffer.size() < total)
        return false;
    request.body = buffer.mid(headerEnd + 4, contentLength);
    // Bytes behind this request stay in the buffer for the caller's next round.
    buffer.remove(0, total);
    return true;
}

} // namespace

// Must be moved to the server thread before listen() runs there, because the QTcpServer and its
// sockets belong to the thread that creates them.
class HttpCaptureServer::Worker : public QObject
{
public:
    explicit Worker(HttpCaptureServer& owner)
        : m_owner(owner)
    {}

    quint16 listen(const std::optional<QSslConfiguration>& tls)
    {
        if (tls) {
            auto* server = new QSslServer(this);
            server->setSslConfiguration(*tls);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        // Port 0 lets the system pick a free one, which serverPort() then reports; it is 0 if
        // listening failed.
        m_server->listen(QHostAddress::LocalHost, 0);
        // A TLS connection becomes pending only once its handshake is done.
        QObject::connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] { acceptAll(); });
        return m_server->serverPort();
    }

private:
    void acceptAll()
    {
        // Takes all waiting connections, until the call returns null.
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            // The lambda holds the buffer, so it lasts as long as the connection and joins
            // requests that arrive in pieces.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                Request request;
                while (takeRequest(*buffer, request)) {
                    // Chosen before the request is recorded: a test woken by record() may call
                    // setResponses() without changing the answer to the request it waited for.
                    const Response response = m_owner.nextResponse();
                    m_owner.record(request);
                    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " " +
                                      reasonPhrase(response.status) + "\r\nContent-Type: " + response.contentType +
                                      "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                                      "\r\nConnection: close\r\n";
                    for (const auto& [name, value] : response.headers)
                        head += name + ": " + value + "\r\n";
                    socket->write(head + "\r\n" + response.body);
                    // Pending data is still sent before the socket closes, as announced by
                    // "Connection: close".
                    socket->disconnectFromHost();
                }
            });
            // Deferred deletion, because the socket is still emitting this signal.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    HttpCaptureServer& m_owner;
    QTcpServer* m_server = nullptr;
};

QByteArray HttpCaptureServer::Request::header(const QByteArray& name) const
{
    // When a field occurs more than once, the first one received wins.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpCaptureServer::HttpCaptureServer()
    : HttpCaptureServer(std::nullopt)
{}

HttpCaptureServer::HttpCaptureServer(const QSslConfiguration& tls)
    : HttpCaptureServer(std::optional<QSslConfiguration>(tls))
{}

HttpCaptureServer::HttpCaptureServer(const std::optional<QSslConfiguration>& tls)
    : m_worker(std::make_unique<Worker>(*this))
{
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    // The blocking call makes the reference to `tls` valid for the whole of listen(), and m_port
    // is set before the constructor returns.
    QMetaObject::invokeMethod(
        m_worker.get(), [this, &tls] { m_port = m_worker->listen(tls); }, Qt::BlockingQueuedConnection);
}

HttpCaptureServer::~HttpCaptureServer()
{
    // The server and its sockets are deleted on the thread they belong to. The worker is then
    // detached from that thread, which only code running there may do, so that it can be destroyed
    // from here once the thread has ended.
    QMetaObject::invokeMethod(
        m_worker.get(),
        [this] {
            qDeleteAll(m_worker->children());
            m_worker->moveToThread(nullptr);
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

quint16 HttpCaptureServer::port() const
{
    return m_port;
}

void HttpCaptureServer::setResponses(QList<Response> responses)
{
    QMutexLocker lock(&m_mutex);
    m_responses = std::move(responses);
}

QList<HttpCaptureServer::Request> HttpCaptureServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

bool HttpCaptureServer::waitForRequests(int count, int timeoutMs) const
{
    // One deadline covers all waits, so requests that trickle in do not extend it.
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (m_requests.size() < count) {
        // The count is checked again on a time-out, since a request may have been recorded before
        // the mutex was regained.
        if (!m_arrived.wait(&m_mutex, deadline))
            return m_requests.size() >= count;
    }
    return true;
}

HttpCaptureServer::Response HttpCaptureServer::nextResponse()
{
    QMutexLocker lock(&m_mutex);
    // With nothing configured, the default Response goes out: status 200 with "{}".
    if (m_responses.isEmpty())
        return {};
    // The last entry is copied and not taken: with A and B configured, three requests get A, B, B.
    if (m_responses.size() == 1)
        return m_responses.first();
    return m_responses.takeFirst();
}

void HttpCaptureServer::record(Request request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(std::move(request));
    m_arrived.wakeAll();
}

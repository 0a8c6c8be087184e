#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSslConfiguration>
#include <QThread>
#include <QWaitCondition>
#include <memory>
#include <optional>

class QTcpServer;

// A loopback HTTP/1.1 server on its own thread that records every request and answers each with the next
// configured response (the last one repeats). Tests may block their own thread while a client talks to it.
// Given a server TLS configuration it speaks HTTPS instead (see SelfSignedCertificate).
class HttpCaptureServer
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray target;
        QList<QPair<QByteArray, QByteArray>> headers; // as received, in order
        QByteArray body;

        QByteArray header(const QByteArray& name) const; // case-insensitive, empty when absent
    };

    struct Response
    {
        int status = 200;
        QByteArray body = "{}";
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers = {}; // further header fields, such as "Location"
    };

    HttpCaptureServer();
    explicit HttpCaptureServer(const QSslConfiguration& tls);
    ~HttpCaptureServer();
    HttpCaptureServer(const HttpCaptureServer&) = delete;
    HttpCaptureServer& operator=(const HttpCaptureServer&) = delete;

    quint16 port() const;
    void setResponses(QList<Response> responses);
    QList<Request> requests() const;
    // Waits until at least `count` requests have arrived; false on time-out.
    bool waitForRequests(int count, int timeoutMs = 5000) const;

private:
    class Worker;

    explicit HttpCaptureServer(const std::optional<QSslConfiguration>& tls);

    Response nextResponse();
    void record(Request request);

    QThread m_thread;
    std::unique_ptr<Worker> m_worker;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    mutable QWaitCondition m_arrived;
    QList<Request> m_requests;
    QList<Response> m_responses;
};

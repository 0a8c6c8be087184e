#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

// Posts one ingest request and reports its outcome once. Implementations never follow a redirect to another
// origin and end a response body larger than `maxResponseBytes` as a transport error.
class AnalyticsTransport
{
public:
    static constexpr qsizetype maxResponseBytes = 1 << 20;

    struct Request
    {
        QUrl url;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        std::chrono::milliseconds timeout{60000};
    };

    struct Reply
    {
        std::optional<QString> transportError; // no connection, time-out, TLS failure, oversized body...
        std::optional<int> status;             // absent when the answer was not HTTP
        QByteArray body;
    };

    using Completion = std::function<void(Reply)>;

    virtual ~AnalyticsTransport() = default;

    // May be called from any thread; `completion` runs on the transport's own thread.
    virtual void post(Request request, Completion completion) = 0;
};

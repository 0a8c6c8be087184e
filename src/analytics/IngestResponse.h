#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The ingest service's answer to one accepted request. Callers discard it; nothing reads a field.
struct IngestResponse
{
    qint64 accepted = 0;
    qint64 dropped = 0;
    qint64 notificationsRequested = 0;
    qint64 notificationsCreated = 0;
    qint64 notificationsBlocked = 0;
    qint64 overageNotifications = 0;
    qint64 estimatedOverageCents = 0;
    bool dispatchRequested = false;
    std::optional<QString> dispatchRequestID;

    // Every member but "dispatch_request_id" is required; on failure `error` says what was wrong.
    static std::optional<IngestResponse> fromJson(const QByteArray& body, QString& error);

    bool operator==(const IngestResponse&) const = default;
};

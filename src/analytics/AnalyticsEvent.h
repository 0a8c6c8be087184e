#pragma once

#include "analytics/AnalyticsValue.h"
#include "analytics/NotificationOptions.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <optional>

// One usage event as the event sites build it and the ingest service receives it.
struct AnalyticsEvent
{
    QString eventName;
    std::optional<QDateTime> occurredAt;
    std::optional<QString> userAnonID;
    std::optional<QString> sessionID;
    QMap<QString, AnalyticsValue> metadata;
    std::optional<QString> dedupeKey;
    std::optional<NotificationOptions> notification;

    AnalyticsEvent(QString eventName,
                   std::optional<QDateTime> occurredAt,
                   std::optional<QString> userAnonID,
                   std::optional<QString> sessionID,
                   QMap<QString, AnalyticsValue> metadata,
                   std::optional<QString> dedupeKey,
                   std::optional<NotificationOptions> notification);
    // Always sets a notification of the three texts with no description, even when all three are absent.
    AnalyticsEvent(QString eventName,
                   std::optional<QDateTime> occurredAt,
                   std::optional<QString> userAnonID,
                   std::optional<QString> sessionID,
                   QMap<QString, AnalyticsValue> metadata,
                   std::optional<QString> dedupeKey,
                   std::optional<QString> notificationTitle,
                   std::optional<QString> notificationBody,
                   std::optional<QString> sound);

    // Absent fields are left out; the notification is flattened into "notification_*" members and "sound".
    QJsonObject toJson() const;
    // Nothing when "event_name" is missing or a member has the wrong type.
    static std::optional<AnalyticsEvent> fromJson(const QJsonObject& json);

    bool operator==(const AnalyticsEvent&) const = default;
};

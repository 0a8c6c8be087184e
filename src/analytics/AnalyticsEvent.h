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

    // What an event site sets, each field named: `AnalyticsEvent({.eventName = "x", .occurredAt = now})`.
    // Whatever it leaves out stays absent or empty (the `{}` keep -Wextra quiet about the fields left out).
    struct Options
    {
        QString eventName{};
        std::optional<QDateTime> occurredAt{};
        std::optional<QString> userAnonID{};
        std::optional<QString> sessionID{};
        QMap<QString, AnalyticsValue> metadata{};
        std::optional<QString> dedupeKey{};
        std::optional<NotificationOptions> notification{};
    };

    explicit AnalyticsEvent(Options options);

    // Absent fields are left out; the notification is flattened into "notification_*" members and "sound".
    QJsonObject toJson() const;
    // Nothing when "event_name" is missing or a member has the wrong type.
    static std::optional<AnalyticsEvent> fromJson(const QJsonObject& json);

    bool operator==(const AnalyticsEvent&) const = default;
};

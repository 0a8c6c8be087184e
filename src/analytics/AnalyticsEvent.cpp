/*
 * Converts usage events to and from their JSON form. Both directions use one table that pairs each
 * notification member with its field, so the names written are the names read back. Writing leaves
 * out absent optional fields, while reading gives up on the whole event at the first member of the
 * wrong type.
 */
#include "analytics/AnalyticsEvent.h"

#include "analytics/AnalyticsDateFormat.h"
#include "analytics/JsonMembers.h"

namespace {

void writeIfPresent(QJsonObject& json, const char* key, const std::optional<QString>& value)
{
    if (value)
        json.insert(QString::fromLatin1(key), *value);
}

// The notification members of an event and the fields they carry.
const std::pair<const char*, std::optional<QString> NotificationOptions::*> notificationMembers[] = {
    {"notification_title", &NotificationOptions::title},
    {"notification_body", &NotificationOptions::body},
    {"notification_description", &NotificationOptions::description},
    {"sound", &NotificationOptions::sound},
};

// Fills the map from the "properties" object and returns false when the event must be rejected. A
// missing or null member counts as no metadata and leaves the map as it is.
bool readMetadata(const QJsonObject& json, QMap<QString, AnalyticsValue>& metadata)
{
    const QJsonValue properties = json.value("properties");
    if (properties.isUndefined() || properties.isNull())
        return true;
    if (!properties.isObject())
        return false;
    const QJsonObject object = properties.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        std::optional<AnalyticsValue> value = AnalyticsValue::fromJson(it.value());
        // One unusable value rejects the whole event. Entries inserted before it do not matter,
        // because fromJson then discards the event.
        if (!value)
            return false;
        metadata.insert(it.key(), *value);
    }
    return true;
}

bool readNotification(const QJsonObject& json, std::optional<NotificationOptions>& notification)
{
    NotificationOptions options;
    for (const auto& [key, field] : notificationMembers) {
        // The pointer to member from the table selects which field of the options receives the
        // text.
        if (!JsonMembers::optionalText(json, QString::fromLatin1(key), options.*field))
            return false;
    }
    // With none of the members present the notification stays absent. An event written with a
    // notification that has no field set therefore reads back without one.
    if (options != NotificationOptions{})
        notification = options;
    return true;
}

} // namespace

AnalyticsEvent::AnalyticsEvent(Options options)
    : eventName(std::move(options.eventName))
    , occurredAt(std::move(options.occurredAt))
    , userAnonID(std::move(options.userAnonID))
    , sessionID(std::move(options.sessionID))
    , metadata(std::move(options.metadata))
    , dedupeKey(std::move(options.dedupeKey))
    , notification(std::move(options.notification))
{}

QJsonObject AnalyticsEvent::toJson() const
{
    QJsonObject json;
    json.insert("event_name", eventName);
    if (occurredAt)
        json.insert("occurred_at", AnalyticsDateFormat::format(*occurredAt));
    writeIfPresent(json, "user_anon_id", userAnonID);
    writeIfPresent(json, "session_id", sessionID);
    QJsonObject properties;
    for (auto it = metadata.begin(); it != metadata.end(); ++it)
        properties.insert(it.key(), it.value().toJson());
    // Inserted even when the metadata is empty, so the output has a "properties" object in every
    // case.
    json.insert("properties", properties);
    writeIfPresent(json, "dedupe_key", dedupeKey);
    if (notification) {
        for (const auto& [key, field] : notificationMembers)
            writeIfPresent(json, key, (*notification).*field);
    }
    return json;
}

std::optional<AnalyticsEvent> AnalyticsEvent::fromJson(const QJsonObject& json)
{
    const QJsonValue name = json.value("event_name");
    if (!name.isString())
        return std::nullopt;
    // Only the name is set at first; the reads below fill the other fields in place.
    AnalyticsEvent event({.eventName = name.toString()});
    std::optional<QString> occurredAt;
    // The time is read as text into a local first, so that a wrong type, which rejects the event,
    // stays distinct from a text that is no valid time.
    if (!JsonMembers::optionalText(json, "occurred_at", occurredAt) ||
        !JsonMembers::optionalText(json, "user_anon_id", event.userAnonID) ||
        !JsonMembers::optionalText(json, "session_id", event.sessionID) ||
        !JsonMembers::optionalText(json, "dedupe_key", event.dedupeKey) || !readMetadata(json, event.metadata) ||
        !readNotification(json, event.notification))
        return std::nullopt;
    // A text that does not parse leaves the time absent without rejecting the event:
    // "2024-05-17T08:03:09Z" lacks the fraction, so occurredAt stays empty.
    if (occurredAt)
        event.occurredAt = AnalyticsDateFormat::parse(*occurredAt);
    return event;
}

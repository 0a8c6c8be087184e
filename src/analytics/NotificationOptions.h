#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The notification texts that an event carries for the ingest service; each may be absent, and designated
// initializers may leave any out.
struct NotificationOptions
{
    std::optional<QString> title{};
    std::optional<QString> body{};
    std::optional<QString> description{};
    std::optional<QString> sound{};

    // Its own object form, members only when present; on the wire an event flattens these members instead.
    QJsonObject toJson() const;
    // Nothing when a member is not a text.
    static std::optional<NotificationOptions> fromJson(const QJsonObject& json);

    bool operator==(const NotificationOptions&) const = default;
};

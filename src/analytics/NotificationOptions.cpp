/*
 * Converts the optional notification texts to and from a JSON object, leaving out absent ones when
 * writing and rejecting the whole record on a wrong type when reading.
 */
#include "analytics/NotificationOptions.h"

#include "analytics/JsonMembers.h"

QJsonObject NotificationOptions::toJson() const
{
    QJsonObject json;
    for (const auto& [key, value] : {std::pair{"title", &title},
                                     std::pair{"body", &body},
                                     std::pair{"description", &description},
                                     std::pair{"sound", &sound}}) {
        // The first star follows the pointer to the field, the second opens the optional, so the
        // test must come first.
        if (*value)
            json.insert(QString::fromLatin1(key), **value);
    }
    return json;
}

std::optional<NotificationOptions> NotificationOptions::fromJson(const QJsonObject& json)
{
    NotificationOptions options;
    // Null counts as absent and is not written back by toJson(). A title of 5 fails the record,
    // and the later members are not read.
    if (!JsonMembers::optionalText(json, "title", options.title) ||
        !JsonMembers::optionalText(json, "body", options.body) ||
        !JsonMembers::optionalText(json, "description", options.description) ||
        !JsonMembers::optionalText(json, "sound", options.sound))
        return std::nullopt;
    return options;
}

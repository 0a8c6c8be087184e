/*
 * Turns the body of an ingest reply into a typed record, or into nothing plus an error text. The
 * body is parsed first, then the required members are read through JsonMembers, and the loosely
 * typed identifier comes last because it cannot fail the record.
 */
#include "analytics/IngestResponse.h"

#include "analytics/JsonMembers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// A text, or an integer's decimal text; any other value (or none) leaves the identifier absent.
std::optional<QString> readDispatchRequestID(const QJsonObject& json)
{
    // An absent or null member also makes optionalText() return true, hence the second test on
    // `text`. Both "42" and 42 give the text 42, while 4.5 or true gives nothing.
    std::optional<QString> text;
    if (JsonMembers::optionalText(json, "dispatch_request_id", text) && text)
        return text;
    qint64 number = 0;
    if (JsonMembers::integer(json, "dispatch_request_id", number))
        return QString::number(number);
    return std::nullopt;
}

} // namespace

std::optional<IngestResponse> IngestResponse::fromJson(const QByteArray& body, QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // This catches both broken JSON and well-formed JSON of another kind. For a body of [] the
    // parser reports NoError, so a message is supplied here.
    if (!document.isObject()) {
        error = parseError.error == QJsonParseError::NoError ? QStringLiteral("The ingest response is not an object.")
                                                             : parseError.errorString();
        return std::nullopt;
    }
    const QJsonObject json = document.object();
    IngestResponse response;
    // Each key is paired with the field it fills, and the first bad key in this order is the one
    // named in `error`. Fields already filled are lost with the local `response`.
    for (const auto& [key, field] : {std::pair{"accepted", &response.accepted},
                                     std::pair{"dropped", &response.dropped},
                                     std::pair{"notifications_requested", &response.notificationsRequested},
                                     std::pair{"notifications_created", &response.notificationsCreated},
                                     std::pair{"notifications_blocked", &response.notificationsBlocked},
                                     std::pair{"overage_notifications", &response.overageNotifications},
                                     std::pair{"estimated_overage_cents", &response.estimatedOverageCents}}) {
        if (!JsonMembers::integer(json, QString::fromLatin1(key), *field)) {
            error = "The ingest response has no integer \"" + QLatin1String(key) + "\".";
            return std::nullopt;
        }
    }
    if (!JsonMembers::boolean(json, "dispatch_requested", response.dispatchRequested)) {
        error = QStringLiteral("The ingest response has no Boolean \"dispatch_requested\".");
        return std::nullopt;
    }
    response.dispatchRequestID = readDispatchRequestID(json);
    return response;
}

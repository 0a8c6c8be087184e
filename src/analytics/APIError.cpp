/*
 * Extracts the error text from a response body; a body that is not valid JSON parses to an empty
 * object and so gives nothing.
 */
#include "analytics/APIError.h"

#include <QJsonDocument>
#include <QJsonObject>

std::optional<APIError> APIError::fromJson(const QByteArray& body)
{
    const QJsonValue error = QJsonDocument::fromJson(body).object().value("error");
    if (!error.isString())
        return std::nullopt;
    return APIError{error.toString()};
}

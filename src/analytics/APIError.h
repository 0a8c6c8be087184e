#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The error body of a failed ingest request: {"error": "..."}.
struct APIError
{
    QString error;

    // Nothing unless the body is an object whose "error" member is a text.
    static std::optional<APIError> fromJson(const QByteArray& body);
};

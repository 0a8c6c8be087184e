#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// Typed reads of object members shared by the wire types. Each returns false when the member is of the
// wrong type (or, for the required ones, missing), which makes reading the whole record fail.
class JsonMembers
{
public:
    // Absent or null leaves `out` empty.
    static bool optionalText(const QJsonObject& json, const QString& key, std::optional<QString>& out);
    // A whole number within 64 bits.
    static bool integer(const QJsonObject& json, const QString& key, qint64& out);
    static bool boolean(const QJsonObject& json, const QString& key, bool& out);
};

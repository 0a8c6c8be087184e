/*
 * Looks up one member at a time and checks its JSON type before converting, so nothing is coerced.
 */
#include "analytics/JsonMembers.h"

#include <QVariant>

bool JsonMembers::optionalText(const QJsonObject& json, const QString& key, std::optional<QString>& out)
{
    const QJsonValue value = json.value(key);
    // Cleared before any check, so a wrong type cannot leave an older text behind.
    out.reset();
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool JsonMembers::integer(const QJsonObject& json, const QString& key, qint64& out)
{
    // The JSON reader keeps whole numbers within 64 bits as integers, so the variant type tells them apart.
    const QVariant value = json.value(key).toVariant();
    // A missing member gives an invalid variant and 2.5 gives a double, so both fail here with
    // `out` untouched.
    if (value.typeId() != QMetaType::LongLong)
        return false;
    out = value.toLongLong();
    return true;
}

bool JsonMembers::boolean(const QJsonObject& json, const QString& key, bool& out)
{
    const QJsonValue value = json.value(key);
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

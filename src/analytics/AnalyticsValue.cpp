/*
 * Holds one scalar in a variant and converts it to and from JSON. The constructors pick the
 * alternative, and the getters fall back to an empty or zero value when asked for another case.
 */
#include "analytics/AnalyticsValue.h"

#include <QVariant>
#include <cmath>

AnalyticsValue::AnalyticsValue(QString value)
    : m_value(std::move(value))
{}

// Without this overload a string literal would convert to bool, which C++ prefers over a
// user-defined conversion to QString.
AnalyticsValue::AnalyticsValue(const char* value)
    : m_value(QString::fromUtf8(value))
{}

AnalyticsValue::AnalyticsValue(qint64 value)
    : m_value(value)
{}

// Without it an int argument would be ambiguous between qint64, double and bool.
AnalyticsValue::AnalyticsValue(int value)
    : m_value(qint64(value))
{}

AnalyticsValue::AnalyticsValue(double value)
    : m_value(value)
{}

AnalyticsValue::AnalyticsValue(bool value)
    : m_value(value)
{}

AnalyticsValue::AnalyticsValue(std::nullptr_t)
    : m_value(nullptr)
{}

AnalyticsValue::Case AnalyticsValue::valueCase() const
{
    // Relies on the enumerators standing in the same order as the variant's alternatives: a qint64
    // has index 1, which is `int_`. Change both together.
    return static_cast<Case>(m_value.index());
}

QString AnalyticsValue::stringValue() const
{
    const auto* value = std::get_if<QString>(&m_value);
    return value ? *value : QString();
}

qint64 AnalyticsValue::intValue() const
{
    const auto* value = std::get_if<qint64>(&m_value);
    return value ? *value : 0;
}

double AnalyticsValue::doubleValue() const
{
    const auto* value = std::get_if<double>(&m_value);
    return value ? *value : 0.0;
}

bool AnalyticsValue::boolValue() const
{
    const auto* value = std::get_if<bool>(&m_value);
    return value && *value;
}

bool AnalyticsValue::isEncodable() const
{
    const auto* value = std::get_if<double>(&m_value);
    return !value || std::isfinite(*value);
}

QJsonValue AnalyticsValue::toJson() const
{
    return std::visit(
        [](const auto& value) -> QJsonValue {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::nullptr_t>)
                return QJsonValue(QJsonValue::Null);
            else
                return QJsonValue(value);
        },
        m_value);
}

std::optional<AnalyticsValue> AnalyticsValue::fromJson(const QJsonValue& json)
{
    switch (json.type()) {
    case QJsonValue::Null:
        return AnalyticsValue(nullptr);
    case QJsonValue::Bool:
        return AnalyticsValue(json.toBool());
    case QJsonValue::Double: {
        // The reader keeps whole numbers within 64 bits as integers; everything else is a double.
        const QVariant number = json.toVariant();
        // Going through double instead could alter integers beyond 2^53.
        if (number.typeId() == QMetaType::LongLong)
            return AnalyticsValue(number.toLongLong());
        return AnalyticsValue(json.toDouble());
    }
    case QJsonValue::String:
        return AnalyticsValue(json.toString());
    default:
        return std::nullopt;
    }
}

bool AnalyticsValue::operator==(const AnalyticsValue& other) const
{
    // The cases must match too: integer 1 differs from double 1.0, and NaN differs from itself.
    return m_value == other.m_value;
}

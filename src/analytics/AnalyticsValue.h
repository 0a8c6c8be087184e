#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>
#include <variant>

// One property value of a usage event, written on the wire as the bare JSON scalar of its case.
class AnalyticsValue
{
public:
    enum class Case
    {
        string,
        int_,
        double_,
        bool_,
        null
    };

    AnalyticsValue(QString value);
    AnalyticsValue(const char* value);
    AnalyticsValue(qint64 value);
    AnalyticsValue(int value);
    AnalyticsValue(double value);
    AnalyticsValue(bool value);
    AnalyticsValue(std::nullptr_t);

    Case valueCase() const;
    QString stringValue() const; // empty unless the case is `string`
    qint64 intValue() const;     // 0 unless the case is `int`
    double doubleValue() const;  // 0 unless the case is `double`
    bool boolValue() const;      // false unless the case is `bool`
    // False only for a NaN or infinite double, which JSON cannot carry.
    bool isEncodable() const;

    QJsonValue toJson() const;
    // null, then Boolean, integer, double, text; arrays and objects give nothing.
    static std::optional<AnalyticsValue> fromJson(const QJsonValue& json);

    bool operator==(const AnalyticsValue& other) const;

private:
    std::variant<QString, qint64, double, bool, std::nullptr_t> m_value;
};

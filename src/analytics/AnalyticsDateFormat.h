#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The internet date-time with milliseconds, always written in UTC: 2024-05-17T08:03:09.250Z.
class AnalyticsDateFormat
{
public:
    static QString format(const QDateTime& time);
    // Needs the fractional seconds; anything else gives nothing.
    static std::optional<QDateTime> parse(const QString& text);
};

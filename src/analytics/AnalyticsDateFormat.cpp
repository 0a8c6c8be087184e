/*
 * Writes and reads the text form of event times, giving UTC in both directions.
 */
#include "analytics/AnalyticsDateFormat.h"

#include <QRegularExpression>

QString AnalyticsDateFormat::format(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

std::optional<QDateTime> AnalyticsDateFormat::parse(const QString& text)
{
    // Checked first because Qt's ISO parser also accepts texts without a fraction or an offset.
    static const QRegularExpression shape(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d+(Z|[+-]\d{2}:\d{2})$)"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The shape only counts digits, so a month of 13 passes it and is rejected here.
    if (!time.isValid())
        return std::nullopt;
    return time.toUTC();
}

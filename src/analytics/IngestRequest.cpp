/*
 * Serialises a list of events into the JSON body that one upload request carries.
 */
#include "analytics/IngestRequest.h"

#include <QJsonArray>
#include <QJsonDocument>

QByteArray IngestRequest::toJson() const
{
    QJsonArray array;
    for (const AnalyticsEvent& event : events)
        array.append(event.toJson());
    return QJsonDocument(QJsonObject{{"events", array}}).toJson(QJsonDocument::Compact);
}

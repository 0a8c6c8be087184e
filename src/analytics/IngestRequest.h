#pragma once

#include "analytics/AnalyticsEvent.h"

#include <QByteArray>
#include <QList>

// The body of one upload: {"events":[...]} in list order.
struct IngestRequest
{
    QList<AnalyticsEvent> events;

    // Compact UTF-8 JSON.
    QByteArray toJson() const;
};

#pragma once

#include "analytics/AnalyticsFailure.h"
#include "analytics/IngestResponse.h"

#include <QList>
#include <optional>

// The outcome of `track` or `flush`: one response per request the upload posted (none when the event was
// only buffered), and the failure that stopped it, if any.
struct AnalyticsResult
{
    QList<IngestResponse> responses;
    std::optional<AnalyticsFailure> failure;
};

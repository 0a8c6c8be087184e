#pragma once

#include "analytics/AnalyticsEvent.h"

// Where the controller's usage events go. Main thread; returns at once, and the upload's outcome is
// dropped: analytics never affects a reaction.
class AnalyticsSink
{
public:
    virtual ~AnalyticsSink() = default;

    virtual void track(const AnalyticsEvent& event) = 0;
};

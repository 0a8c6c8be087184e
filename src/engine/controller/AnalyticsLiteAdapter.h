#pragma once

#include "analytics/AnalyticsLite.h"
#include "engine/controller/AnalyticsSink.h"

// Hands the controller's events to the analytics client, dropping the outcome: a failed upload is never
// shown and never affects a reaction.
class AnalyticsLiteAdapter final : public AnalyticsSink
{
public:
    explicit AnalyticsLiteAdapter(AnalyticsLite& client)
        : m_client(client)
    {}

    void track(const AnalyticsEvent& event) override { m_client.track(event); }

private:
    AnalyticsLite& m_client;
};

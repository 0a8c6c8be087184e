#pragma once

#include "agent/AgentReaction.h"
#include "analytics/AnalyticsEvent.h"
#include "engine/detection/SlapEvent.h"

#include <QString>
#include <cstdint>
#include <optional>

// The usage event of each reaction, stamped with the current time. Pure apart from the time stamp.
struct ReactionAnalytics
{
    static AnalyticsEvent slapDetected(const SlapEvent& event, const QString& voicePack, std::int64_t totalSlapCount);
    static AnalyticsEvent
    lidReactionTriggered(double angle, double velocity, double intensity, const QString& voicePack);
    static AnalyticsEvent usbMoanTriggered(const QString& voicePack);
    static AnalyticsEvent codexReactionTriggered(const AgentReaction& reaction);

    // The summary is the agent's own text (often a shell command, which may hold a password or token), so
    // it leaves the machine only when it is one of the hook script's fixed descriptions.
    static std::optional<QString> shareableSummary(const std::optional<QString>& summary);
};

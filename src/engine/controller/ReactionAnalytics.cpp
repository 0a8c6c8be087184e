/*
 * Turns a slap, a lid movement, a USB connection or an agent reaction into an analytics event.
 * Each builder supplies its own metadata and a notification title and body, and one shared helper
 * adds the time and assembles the event. Numbers go into the metadata at full precision, while
 * slap and lid texts show them truncated. An agent's summary must pass a fixed list before it is
 * included.
 */
#include "engine/controller/ReactionAnalytics.h"

#include <QDateTime>
#include <QSet>
#include <cmath>
#include <cstdio>

namespace {

// The time is taken here, when the event is built, so a caller that postpones building also
// postpones the time stamp.
AnalyticsEvent reactionEvent(const QString& eventName,
                             QMap<QString, AnalyticsValue> metadata,
                             const QString& title,
                             const QString& body)
{
    return AnalyticsEvent(
        {.eventName = eventName,
         .occurredAt = QDateTime::currentDateTimeUtc(),
         .metadata = std::move(metadata),
         .notification = NotificationOptions{.title = title, .body = body, .sound = QStringLiteral("default")}});
}

// A value truncated toward zero, written as a whole number; never converted to an integer type, so no
// value can overflow one.
QString truncatedWholeNumber(double value)
{
    // The largest double has 309 digits before the point; with a sign and the terminator that is
    // 311 characters, so 400 always suffice.
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", std::trunc(value) + 0.0); // + 0.0 turns -0 into 0
    return QString::fromLatin1(text);
}

// A missing text becomes an explicit null value, so its key stays in the metadata.
AnalyticsValue optionalText(const std::optional<QString>& text)
{
    return text ? AnalyticsValue(*text) : AnalyticsValue(nullptr);
}

} // namespace

// The intensity is a fraction in the metadata but a truncated percentage in the body: 0.756 is
// sent as 0.756 and shown as 75%, where the diagnostic line rounds the same value to 76%.
AnalyticsEvent
ReactionAnalytics::slapDetected(const SlapEvent& event, const QString& voicePack, std::int64_t totalSlapCount)
{
    const QString severity = QString::fromLatin1(rawValue(event.severity));
    return reactionEvent(QStringLiteral("slap_detected"),
                         {{QStringLiteral("severity"), severity},
                          {QStringLiteral("magnitude"), event.magnitude},
                          {QStringLiteral("intensity"), event.intensity},
                          {QStringLiteral("voice_pack"), voicePack},
                          {QStringLiteral("total_count"), qint64(totalSlapCount)}},
                         QStringLiteral("Mac Slapped!"),
                         QStringLiteral("Severity: ") + severity + QStringLiteral(" with intensity ") +
                             truncatedWholeNumber(event.intensity * 100) + QStringLiteral("%"));
}

// The body truncates the speed, so 59.9 reads as 59 deg/s; the metadata keeps 59.9.
AnalyticsEvent
ReactionAnalytics::lidReactionTriggered(double angle, double velocity, double intensity, const QString& voicePack)
{
    return reactionEvent(QStringLiteral("lid_reaction_triggered"),
                         {{QStringLiteral("angle"), angle},
                          {QStringLiteral("velocity"), velocity},
                          {QStringLiteral("intensity"), intensity},
                          {QStringLiteral("voice_pack"), voicePack}},
                         QStringLiteral("Lid Movement!"),
                         QStringLiteral("Lid moved with velocity ") + truncatedWholeNumber(velocity) +
                             QStringLiteral(" deg/s"));
}

AnalyticsEvent ReactionAnalytics::usbMoanTriggered(const QString& voicePack)
{
    return reactionEvent(QStringLiteral("usb_moan_triggered"),
                         {{QStringLiteral("voice_pack"), voicePack}},
                         QStringLiteral("USB Connection!"),
                         QStringLiteral("USB moan event triggered."));
}

// The body is made only from the event name and the level. The summary goes nowhere but the
// metadata, and there only through shareableSummary(), so any new use of it must take the same
// route.
AnalyticsEvent ReactionAnalytics::codexReactionTriggered(const AgentReaction& reaction)
{
    return reactionEvent(QStringLiteral("codex_reaction_triggered"),
                         {{QStringLiteral("event"), reaction.event},
                          {QStringLiteral("hook"), rawValue(reaction.hook).toString()},
                          {QStringLiteral("variant"), reaction.variant},
                          {QStringLiteral("level"), qint64(reaction.level)},
                          {QStringLiteral("tool_name"), optionalText(reaction.toolName)},
                          {QStringLiteral("summary"), optionalText(shareableSummary(reaction.summary))}},
                         QStringLiteral("Codex Reacted!"),
                         QStringLiteral("Codex event: ") + reaction.event + QStringLiteral(" (level ") +
                             QString::number(reaction.level) + QStringLiteral(")"));
}

// The set is built on the first call and kept for later ones. Text added here becomes text that
// may leave the machine, so entries must be constant descriptions, never something assembled from
// user or agent input.
std::optional<QString> ReactionAnalytics::shareableSummary(const std::optional<QString>& summary)
{
    // The hook script's own descriptions (its stop variants double as summaries) and the test request's.
    static const QSet<QString> fixedSummaries = {
        QStringLiteral("session started"),
        QStringLiteral("prompt submitted"),
        QStringLiteral("permission requested"),
        QStringLiteral("context compaction started"),
        QStringLiteral("context compaction finished"),
        QStringLiteral("tool started"),
        QStringLiteral("large deletion detected"),
        QStringLiteral("tool succeeded"),
        QStringLiteral("same error repeated"),
        QStringLiteral("permission denied"),
        QStringLiteral("timed out"),
        QStringLiteral("network error"),
        QStringLiteral("tests failed"),
        QStringLiteral("build failed"),
        QStringLiteral("tool failed"),
        QStringLiteral("gaveUp"),
        QStringLiteral("blocked"),
        QStringLiteral("needsUser"),
        QStringLiteral("success"),
        QStringLiteral("idle"),
        QStringLiteral("Codex pack test"),
    };
    // The whole text must match exactly, including case: "tests failed" passes, but "Tests failed"
    // or "tests failed: login" gives nullopt, which the event then carries as null.
    if (summary && fixedSummaries.contains(*summary))
        return summary;
    return std::nullopt;
}

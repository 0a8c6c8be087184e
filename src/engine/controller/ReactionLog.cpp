/*
 * Builds the one-line diagnostic text for slaps, lid movements and agent reactions. Measured
 * values go through a shared printf-style helper, with fractions turned into percentages first;
 * counts and levels are written as plain integers. The functions only return text, and the caller
 * does the logging.
 */
#include "engine/controller/ReactionLog.h"

#include <cstdio>

namespace {

// Sized by a first pass, so even a huge value is written in full.
std::string formatted(const char* format, double value)
{
    // With a null buffer snprintf only reports the length needed, without the terminator; an error
    // or an empty result gives an empty string.
    const int length = std::snprintf(nullptr, 0, format, value);
    if (length <= 0)
        return {};
    // The size passed is one larger than the text because snprintf also writes the terminator,
    // which lands on the string's own.
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, format, value);
    return text;
}

// Rounds to a whole percentage: 0.756 becomes "76%".
std::string percent(double fraction)
{
    return formatted("%.0f%%", fraction * 100);
}

} // namespace

std::string ReactionLog::slap(const SlapEvent& event, std::int64_t totalSlapCount)
{
    std::string detectors;
    // The separator is added only before later names, so one detector gives "impact" and none
    // gives an empty field.
    for (const std::string& source : event.sources) { // a std::set: already in ascending order
        if (!detectors.empty())
            detectors += '+';
        detectors += source;
    }
    return std::string(rawValue(event.severity)) + " amp=" + formatted("%.4f", event.magnitude) +
           "g vol=" + percent(event.intensity) + " detectors=" + detectors + " total=" + std::to_string(totalSlapCount);
}

std::string ReactionLog::lid(double angle, double velocity, double intensity)
{
    return "LID_ANGLE angle=" + formatted("%.0f", angle) + "deg velocity=" + formatted("%.0f", velocity) +
           "deg/s vol=" + percent(intensity);
}

std::string ReactionLog::agent(const AgentReaction& reaction, CodexSoundPackID pack, const CodexHookSound& sound)
{
    return "Codex reaction hook=" + rawValue(reaction.hook).toString().toStdString() +
           " variant=" + reaction.variant.toStdString() + " pack=" + rawValue(pack).toString().toStdString() +
           " sound=" + sound.category.toStdString() + " level=" + std::to_string(reaction.level);
}

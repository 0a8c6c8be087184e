/*
 * Turns the loosely typed fields of a request into one complete reaction. The hook is settled
 * first, because a missing variant is filled in from it; the variant, or the event text in its
 * place, then decides both outcome enums. Unknown or absent input ends in a default rather than an
 * error.
 */
#include "agent/AgentReaction.h"

#include <algorithm>
#include <cmath>

namespace {

// NaN is caught first because clamp would pass it through and converting it to int is undefined.
// The cast drops the fraction, so 2.9 gives 2 and 7 gives 3.
int clampedLevel(std::optional<double> level)
{
    if (!level || std::isnan(*level))
        return 1;
    return static_cast<int>(std::clamp(*level, 1.0, 3.0));
}

} // namespace

QString AgentReaction::defaultVariant(CodexHookEvent hook, QStringView event)
{
    switch (hook) {
    case CodexHookEvent::sessionStart:
        return QStringLiteral("startup");
    case CodexHookEvent::userPromptSubmit:
        return QStringLiteral("prompt");
    case CodexHookEvent::preToolUse:
    case CodexHookEvent::preCompact:
        return QStringLiteral("start");
    case CodexHookEvent::permissionRequest:
        return QStringLiteral("permission");
    // Going through the enum and back yields one of its raw values, not the sender's own wording.
    case CodexHookEvent::postToolUse:
        return rawValue(postToolVariantFromReactionVariant(event)).toString();
    case CodexHookEvent::postCompact:
        return QStringLiteral("done");
    case CodexHookEvent::stop:
        return rawValue(stopVariantFromReactionVariant(event)).toString();
    }
    return {};
}

AgentReaction AgentReaction::assemble(const QString& event,
                                      const std::optional<QString>& hook,
                                      const std::optional<QString>& variant,
                                      std::optional<double> level,
                                      const std::optional<QString>& toolName,
                                      const std::optional<QString>& summary)
{
    AgentReaction reaction;
    reaction.event = event;
    // Only an absent hook falls back to the event; one sent as empty text is looked up as it is.
    reaction.hook = hookFromReactionEvent(hook.value_or(event));
    reaction.variant = variant ? *variant : defaultVariant(reaction.hook, event);
    // "default" is a placeholder variant: the event text then names the outcome.
    const QString& namingKey = reaction.variant == u"default" ? event : reaction.variant;
    reaction.postToolVariant = postToolVariantFromReactionVariant(namingKey);
    reaction.stopVariant = stopVariantFromReactionVariant(namingKey);
    reaction.level = clampedLevel(level);
    reaction.toolName = toolName;
    reaction.summary = summary;
    return reaction;
}

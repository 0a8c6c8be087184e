#pragma once

#include "agent/CodexHookEvent.h"
#include "agent/CodexPostToolVariant.h"
#include "agent/CodexStopVariant.h"

#include <QString>
#include <optional>

// One coding-agent event as the system understood it. A plain value; every sender's vocabulary ends up
// as exactly one hook, one post-tool variant and one stop variant (only the one matching the hook is used).
struct AgentReaction
{
    QString event; // exactly as sent; may be empty
    CodexHookEvent hook = CodexHookEvent::postToolUse;
    QString variant; // the sender's text, else the hook's default variant
    CodexPostToolVariant postToolVariant = CodexPostToolVariant::genericFailure;
    CodexStopVariant stopVariant = CodexStopVariant::idle;
    int level = 1; // always within 1...3
    std::optional<QString> toolName;
    std::optional<QString> summary;

    // The variant text used when the sender gave none.
    static QString defaultVariant(CodexHookEvent hook, QStringView event);

    // Builds the reaction from a request's decoded fields. The level is taken as a double so that any
    // number a sender writes (huge, infinite) is clamped to 1...3 before it becomes an integer; an absent
    // or NaN level is 1.
    static AgentReaction assemble(const QString& event,
                                  const std::optional<QString>& hook,
                                  const std::optional<QString>& variant,
                                  std::optional<double> level,
                                  const std::optional<QString>& toolName,
                                  const std::optional<QString>& summary);

    bool operator==(const AgentReaction&) const = default;
};

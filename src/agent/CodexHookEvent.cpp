/*
 * Resolves a sender's text to a hook in two steps, a table of semantic names and then the agent's
 * own hook names, with postToolUse for the rest.
 */
#include "agent/CodexHookEvent.h"

#include <utility>

// "thinking" is found in the table and gives preToolUse; "Stop" is not there and is matched by its
// raw value. No semantic name leads to postCompact, so only "PostCompact" reaches it.
CodexHookEvent hookFromReactionEvent(QStringView text)
{
    // clang-format off
    static constexpr std::pair<QStringView, CodexHookEvent> semanticNames[] = {
        {u"sessionStarted",      CodexHookEvent::sessionStart},
        {u"userPromptSubmitted", CodexHookEvent::userPromptSubmit},
        {u"thinking",            CodexHookEvent::preToolUse},
        {u"buildStarted",        CodexHookEvent::preToolUse},
        {u"permissionRequest",   CodexHookEvent::permissionRequest},
        {u"compacting",          CodexHookEvent::preCompact},
        {u"testsPassed",         CodexHookEvent::postToolUse},
        {u"buildFailed",         CodexHookEvent::postToolUse},
        {u"repeatedFailure",     CodexHookEvent::postToolUse},
        {u"panic",               CodexHookEvent::postToolUse},
        {u"finished",            CodexHookEvent::stop},
        {u"stuck",               CodexHookEvent::stop},
    };
    // clang-format on
    for (const auto& [name, hook] : semanticNames) {
        if (name == text)
            return hook;
    }
    return fromRawValue<CodexHookEvent>(text).value_or(CodexHookEvent::postToolUse);
}

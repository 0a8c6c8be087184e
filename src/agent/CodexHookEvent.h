#pragma once

#include "common/EnumCases.h"

#include <QStringView>
#include <array>

// The coding agent's hook events; the raw values are the agent's own hook names, in the order of its
// configuration's hook block.
enum class CodexHookEvent
{
    sessionStart,
    userPromptSubmit,
    preToolUse,
    permissionRequest,
    postToolUse,
    preCompact,
    postCompact,
    stop
};

constexpr QStringView rawValue(CodexHookEvent hook)
{
    switch (hook) {
    case CodexHookEvent::sessionStart:
        return u"SessionStart";
    case CodexHookEvent::userPromptSubmit:
        return u"UserPromptSubmit";
    case CodexHookEvent::preToolUse:
        return u"PreToolUse";
    case CodexHookEvent::permissionRequest:
        return u"PermissionRequest";
    case CodexHookEvent::postToolUse:
        return u"PostToolUse";
    case CodexHookEvent::preCompact:
        return u"PreCompact";
    case CodexHookEvent::postCompact:
        return u"PostCompact";
    case CodexHookEvent::stop:
        return u"Stop";
    }
    return {};
}

template <>
inline constexpr std::array allCases<CodexHookEvent> = {CodexHookEvent::sessionStart,
                                                        CodexHookEvent::userPromptSubmit,
                                                        CodexHookEvent::preToolUse,
                                                        CodexHookEvent::permissionRequest,
                                                        CodexHookEvent::postToolUse,
                                                        CodexHookEvent::preCompact,
                                                        CodexHookEvent::postCompact,
                                                        CodexHookEvent::stop};

// Any event or hook text a sender may use: a semantic name ("finished", "thinking"), else a hook name,
// else postToolUse. Whole text, case-sensitive.
CodexHookEvent hookFromReactionEvent(QStringView text);

/*
 * Maps a reaction's variant text to a stop variant, trying a small table of semantic names before
 * the case names themselves.
 */
#include "agent/CodexStopVariant.h"

#include <utility>

CodexStopVariant stopVariantFromReactionVariant(QStringView text)
{
    // clang-format off
    static constexpr std::pair<QStringView, CodexStopVariant> semanticNames[] = {
        {u"finished",          CodexStopVariant::success},
        {u"testsPassed",       CodexStopVariant::success},
        {u"stuck",             CodexStopVariant::blocked},
        {u"permissionRequest", CodexStopVariant::needsUser},
    };
    // clang-format on
    for (const auto& [name, variant] : semanticNames) {
        if (name == text)
            return variant;
    }
    // "gaveUp" is not in the table but is a case name; "Finished" is neither, so it becomes idle.
    return fromRawValue<CodexStopVariant>(text).value_or(CodexStopVariant::idle);
}

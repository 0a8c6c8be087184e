/*
 * Maps the variant text of a reaction to a tool outcome, trying the semantic names first and the
 * case names after them.
 */
#include "agent/CodexPostToolVariant.h"

#include <utility>

CodexPostToolVariant postToolVariantFromReactionVariant(QStringView text)
{
    // clang-format off
    static constexpr std::pair<QStringView, CodexPostToolVariant> semanticNames[] = {
        {u"testsPassed",     CodexPostToolVariant::success},
        {u"finished",        CodexPostToolVariant::success},
        {u"buildFailed",     CodexPostToolVariant::buildFailed},
        {u"repeatedFailure", CodexPostToolVariant::repeatedFailure},
        {u"panic",           CodexPostToolVariant::panicDelete},
    };
    // clang-format on
    for (const auto& [name, variant] : semanticNames) {
        if (name == text)
            return variant;
    }
    // Unknown text counts as a failure rather than a success; "Panic" with a capital matches no
    // semantic name and no case name, so it ends here.
    return fromRawValue<CodexPostToolVariant>(text).value_or(CodexPostToolVariant::genericFailure);
}

/*
 * Defines the outcomes of a tool use and ties each one to its text form. The enum, the switch in
 * rawValue and the allCases list repeat the same nine names, so a new outcome has to be entered in
 * all three.
 */
#pragma once

#include "common/EnumCases.h"

#include <QStringView>
#include <array>

// The outcome of one tool use; the raw value is the case name.
enum class CodexPostToolVariant
{
    success,
    buildFailed,
    testsFailed,
    repeatedFailure,
    timeout,
    permissionDenied,
    networkError,
    panicDelete,
    genericFailure
};

// Text form of an outcome, usable at compile time. The view points at a string literal, so it
// stays valid for the whole run and needs no owner. Renaming a text changes what senders have to
// put in a request.
constexpr QStringView rawValue(CodexPostToolVariant variant)
{
    switch (variant) {
    case CodexPostToolVariant::success:
        return u"success";
    case CodexPostToolVariant::buildFailed:
        return u"buildFailed";
    case CodexPostToolVariant::testsFailed:
        return u"testsFailed";
    case CodexPostToolVariant::repeatedFailure:
        return u"repeatedFailure";
    case CodexPostToolVariant::timeout:
        return u"timeout";
    case CodexPostToolVariant::permissionDenied:
        return u"permissionDenied";
    case CodexPostToolVariant::networkError:
        return u"networkError";
    case CodexPostToolVariant::panicDelete:
        return u"panicDelete";
    case CodexPostToolVariant::genericFailure:
        return u"genericFailure";
    }
    // Reached when the value is none of the named cases, for instance after a cast from a number;
    // the caller then gets an empty view.
    return {};
}

// Lets generic code walk through the outcomes. The compiler does not notice a case left out here.
template <>
inline constexpr std::array allCases<CodexPostToolVariant> = {CodexPostToolVariant::success,
                                                              CodexPostToolVariant::buildFailed,
                                                              CodexPostToolVariant::testsFailed,
                                                              CodexPostToolVariant::repeatedFailure,
                                                              CodexPostToolVariant::timeout,
                                                              CodexPostToolVariant::permissionDenied,
                                                              CodexPostToolVariant::networkError,
                                                              CodexPostToolVariant::panicDelete,
                                                              CodexPostToolVariant::genericFailure};

// A semantic name ("testsPassed", "panic"), else a case name, else genericFailure. Whole text, case-sensitive.
CodexPostToolVariant postToolVariantFromReactionVariant(QStringView text);

#pragma once

#include "common/EnumCases.h"

#include <QStringView>
#include <array>

// How the agent stopped; the raw value is the case name.
enum class CodexStopVariant
{
    success,
    blocked,
    needsUser,
    gaveUp,
    idle
};

constexpr QStringView rawValue(CodexStopVariant variant)
{
    switch (variant) {
    case CodexStopVariant::success:
        return u"success";
    case CodexStopVariant::blocked:
        return u"blocked";
    case CodexStopVariant::needsUser:
        return u"needsUser";
    case CodexStopVariant::gaveUp:
        return u"gaveUp";
    case CodexStopVariant::idle:
        return u"idle";
    }
    return {};
}

template <>
inline constexpr std::array allCases<CodexStopVariant> = {CodexStopVariant::success,
                                                          CodexStopVariant::blocked,
                                                          CodexStopVariant::needsUser,
                                                          CodexStopVariant::gaveUp,
                                                          CodexStopVariant::idle};

// A semantic name ("finished", "stuck"), else a case name, else idle. Whole text, case-sensitive.
CodexStopVariant stopVariantFromReactionVariant(QStringView text);

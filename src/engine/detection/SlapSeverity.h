#pragma once

#include "common/EnumCases.h"
#include "engine/settings/SlapActionTrigger.h"

#include <array>
#include <string_view>

// The force grade of a slap; selects the hard, medium or light slap action.
enum class SlapSeverity
{
    majorShock,
    mediumShock,
    microShock
};

constexpr std::string_view rawValue(SlapSeverity severity)
{
    switch (severity) {
    case SlapSeverity::majorShock:
        return "MAJOR_SHOCK";
    case SlapSeverity::mediumShock:
        return "MEDIUM_SHOCK";
    case SlapSeverity::microShock:
        return "MICRO_SHOCK";
    }
    return {};
}

template <>
inline constexpr std::array allCases<SlapSeverity> = {
    SlapSeverity::majorShock, SlapSeverity::mediumShock, SlapSeverity::microShock};

// 2 minus the case's position, read as a trigger's raw value.
constexpr SlapActionTrigger actionTrigger(SlapSeverity severity)
{
    return static_cast<SlapActionTrigger>(2 - static_cast<int>(severity));
}

/*
 * Names the three force levels and gives each a number and a title for display.
 */
#pragma once

#include "common/EnumCases.h"

#include <array>
#include <string_view>

// The force level that selects a slap-action rule. Never stored.
enum class SlapActionTrigger
{
    light,
    medium,
    hard
};

// Follows the declaration order: light is 0, medium 1 and hard 2, so reordering the cases changes
// the numbers.
constexpr int rawValue(SlapActionTrigger trigger)
{
    return static_cast<int>(trigger);
}

constexpr std::string_view title(SlapActionTrigger trigger)
{
    switch (trigger) {
    case SlapActionTrigger::light:
        return "Light slap";
    case SlapActionTrigger::medium:
        return "Medium slap";
    case SlapActionTrigger::hard:
        return "Hard slap";
    }
    return {};
}

// Extend this list by hand when a level is added.
template <>
inline constexpr std::array allCases<SlapActionTrigger> = {
    SlapActionTrigger::light, SlapActionTrigger::medium, SlapActionTrigger::hard};

/*
 * Names the possible slap actions and maps each to the text under which it is stored. The enum,
 * the switch and the case list are kept in step by hand.
 */
#pragma once

#include "common/EnumCases.h"

#include <array>
#include <string_view>

// What a slap-action rule does; the raw value (the case name) is its stored form.
enum class SlapActionKind
{
    // The order is free to change because the name is stored, not the number; changing a name
    // makes rules already stored under it unreadable.
    none,
    openApplication,
    openWebsite,
    hideAllApps,
    closeAllAppsDangerous
};

constexpr std::string_view rawValue(SlapActionKind kind)
{
    switch (kind) {
    case SlapActionKind::none:
        return "none";
    case SlapActionKind::openApplication:
        return "openApplication";
    case SlapActionKind::openWebsite:
        return "openWebsite";
    case SlapActionKind::hideAllApps:
        return "hideAllApps";
    case SlapActionKind::closeAllAppsDangerous:
        return "closeAllAppsDangerous";
    }
    // Reached only by a number cast to the enum that matches no case; the result is then empty.
    return {};
}

template <>
inline constexpr std::array allCases<SlapActionKind> = {SlapActionKind::none,
                                                        SlapActionKind::openApplication,
                                                        SlapActionKind::openWebsite,
                                                        SlapActionKind::hideAllApps,
                                                        SlapActionKind::closeAllAppsDangerous};

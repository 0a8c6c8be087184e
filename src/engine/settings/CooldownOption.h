#pragma once

#include "common/EnumCases.h"

#include <array>

// The offered cooldown lengths. Options compare by their seconds, so look-up is exact floating-point equality.
enum class CooldownOption
{
    none,
    fast,
    medium,
    long_, // `long` is a keyword
    veryLong
};

constexpr double rawValue(CooldownOption option)
{
    switch (option) {
    case CooldownOption::none:
        return 0.0;
    case CooldownOption::fast:
        return 0.35;
    case CooldownOption::medium:
        return 0.75;
    case CooldownOption::long_:
        return 1.0;
    case CooldownOption::veryLong:
        return 2.0;
    }
    return 0.0;
}

template <>
inline constexpr std::array allCases<CooldownOption> = {CooldownOption::none,
                                                        CooldownOption::fast,
                                                        CooldownOption::medium,
                                                        CooldownOption::long_,
                                                        CooldownOption::veryLong};

/*
 * Defines the ordered sensitivity choices, their integer form and the list used to go through
 * them.
 */
#pragma once

#include "common/EnumCases.h"

#include <array>

// Detector sensitivity; the raw value is the stored form of "sensitivity".
enum class SensitivityLevel
{
    // The position is the stored number, from 0 here to 4 for veryHigh, so inserting or reordering
    // cases changes what saved settings mean.
    veryLow,
    low,
    medium,
    high,
    veryHigh
};

constexpr int rawValue(SensitivityLevel level)
{
    return static_cast<int>(level);
}

template <>
inline constexpr std::array allCases<SensitivityLevel> = {SensitivityLevel::veryLow,
                                                          SensitivityLevel::low,
                                                          SensitivityLevel::medium,
                                                          SensitivityLevel::high,
                                                          SensitivityLevel::veryHigh};

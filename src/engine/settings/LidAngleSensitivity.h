#pragma once

#include "common/EnumCases.h"

#include <array>

// How fast the lid must move to react; the raw value is the stored form of "lidAngleSensitivity".
enum class LidAngleSensitivity
{
    gentle,
    medium,
    dramatic
};

constexpr int rawValue(LidAngleSensitivity sensitivity)
{
    return static_cast<int>(sensitivity);
}

template <>
inline constexpr std::array allCases<LidAngleSensitivity> = {
    LidAngleSensitivity::gentle, LidAngleSensitivity::medium, LidAngleSensitivity::dramatic};

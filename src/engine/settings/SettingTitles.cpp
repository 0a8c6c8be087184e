/*
 * Maps each setting choice to fixed English display text, one overload per enum, so the argument's
 * type picks the table.
 */
#include "engine/settings/SettingTitles.h"

QString settingTitle(SensitivityLevel level)
{
    switch (level) {
    case SensitivityLevel::veryLow:
        return QStringLiteral("Requires Significant Force");
    case SensitivityLevel::low:
        return QStringLiteral("Low");
    case SensitivityLevel::medium:
        return QStringLiteral("Medium");
    case SensitivityLevel::high:
        return QStringLiteral("High");
    case SensitivityLevel::veryHigh:
        return QStringLiteral("Extremely Sensitive");
    }
    // Reached only by a value outside the enum, which gets an empty title; the switch has no
    // default, so compilers can warn about a case left out.
    return {};
}

QString settingTitle(CooldownOption option)
{
    switch (option) {
    case CooldownOption::none:
        return QStringLiteral("None");
    case CooldownOption::fast:
        return QStringLiteral("Fast (0.35s)");
    case CooldownOption::medium:
        return QStringLiteral("Medium (0.75s)");
    case CooldownOption::long_:
        return QStringLiteral("Slow (1.0s)");
    case CooldownOption::veryLong:
        return QStringLiteral("Very Slow (2.0s)");
    }
    return {};
}

QString settingTitle(LidAngleSensitivity sensitivity)
{
    switch (sensitivity) {
    case LidAngleSensitivity::gentle:
        return QStringLiteral("Gentle");
    case LidAngleSensitivity::medium:
        return QStringLiteral("Medium");
    case LidAngleSensitivity::dramatic:
        return QStringLiteral("Dramatic");
    }
    return {};
}

#pragma once

#include "engine/settings/CooldownOption.h"
#include "engine/settings/LidAngleSensitivity.h"
#include "engine/settings/SensitivityLevel.h"

#include <QString>

// The titles that the status menu and the dashboard both show for the choices of a setting.
QString settingTitle(SensitivityLevel level);
QString settingTitle(CooldownOption option);
QString settingTitle(LidAngleSensitivity sensitivity);

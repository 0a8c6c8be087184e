#pragma once

#include "engine/settings/SensitivityLevel.h"

// The twelve detector parameters; one fixed set per sensitivity level, never validated.
struct DetectorConfig
{
    double ampThreshold = 0;         // g
    double jerkThreshold = 0;        // g per second
    double hardAmpThreshold = 0;     // g
    double sigmaMult = 0;            // noise deviations above the floor
    double sampleRate = 0;           // samples per second
    double gravityAlpha = 0;         // weight of the old gravity estimate
    double refractory = 0;           // seconds
    double impactWindow = 0;         // seconds
    double intensityLowG = 0;        // g, maps to intensity 0
    double intensityHighG = 0;       // g, maps to intensity 1
    double mediumShockThreshold = 0; // g
    double majorShockThreshold = 0;  // g
};

DetectorConfig detectorConfig(SensitivityLevel level);

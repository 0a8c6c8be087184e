/*
 * Turns a sensitivity level into a complete parameter set for the detector: the level selects
 * three impact thresholds, and the other values are the same at each level.
 */
#include "engine/detection/DetectorConfig.h"

namespace {

DetectorConfig withThresholds(double amp, double jerk, double hardAmp)
{
    return DetectorConfig{.ampThreshold = amp,
                          .jerkThreshold = jerk,
                          .hardAmpThreshold = hardAmp,
                          .sigmaMult = 7.0,
                          .sampleRate = 805.0,
                          .gravityAlpha = 0.9975,
                          .refractory = 0.14,
                          .impactWindow = 0.05,
                          .intensityLowG = 0.15,
                          .intensityHighG = 1.8,
                          .mediumShockThreshold = 0.35,
                          .majorShockThreshold = 0.65};
}

} // namespace

// Thresholds fall as the level rises, and each row keeps amp below hardAmp, so the detector's
// quiet limit, the smaller of the two, equals amp.
DetectorConfig detectorConfig(SensitivityLevel level)
{
    switch (level) {
    case SensitivityLevel::veryLow:
        return withThresholds(1.1, 90, 2.2);
    case SensitivityLevel::low:
        return withThresholds(0.7, 50, 1.5);
    case SensitivityLevel::medium:
        return withThresholds(0.4, 30, 0.9);
    case SensitivityLevel::high:
        return withThresholds(0.25, 20, 0.6);
    case SensitivityLevel::veryHigh:
        return withThresholds(0.15, 14, 0.45);
    }
    // Only a value outside the enumerators gets here; it receives the medium set.
    return withThresholds(0.4, 30, 0.9);
}

#pragma once

#include <cmath>

// The strength an effect works with: its multiplier times the reaction's intensity. A negative or
// non-finite product counts as 0, so a stray value can never stretch an effect without bound.
inline double effectiveIntensity(double intensityMultiplier, double intensity)
{
    const double e = intensityMultiplier * intensity;
    return std::isfinite(e) && e > 0.0 ? e : 0.0;
}

#pragma once

#include "engine/detection/SlapSeverity.h"

#include <chrono>
#include <set>
#include <string>

// One detected slap, built only by the detector.
struct SlapEvent
{
    double magnitude = 0; // peak linear amplitude, g
    double intensity = 0; // 0 to 1, logarithmic in the peak
    SlapSeverity severity = SlapSeverity::microShock;
    std::set<std::string> sources; // "impact", and "jerk" / "bigHit" when they apply
    std::chrono::system_clock::time_point timestamp;
};

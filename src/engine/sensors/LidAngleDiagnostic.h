#pragma once

#include "engine/sensors/LidAngleHardwareSupport.h"
#include "engine/sensors/LidAngleProbeResult.h"

#include <string>

// The lid-angle sensor diagnosis made once when the reader is created.
struct LidAngleDiagnostic
{
    std::string modelIdentifier;
    LidAngleHardwareSupport hardwareSupport;
    LidAngleProbeResult probeResult;

    // The one sentence that explains the result to the user.
    std::string statusMessage() const;
};

#pragma once

#include "platform/haptics/HapticPattern.h"

// The machine's haptic engine. Main thread only.
class HapticBackend
{
public:
    virtual ~HapticBackend() = default;

    // Plays one tap of `pattern` now; does nothing on a machine without a haptic engine.
    virtual void performFeedbackPattern(HapticPattern pattern) = 0;
};

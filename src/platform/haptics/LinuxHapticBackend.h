#pragma once

#include "platform/haptics/HapticBackend.h"

// Linux laptops expose no haptic trackpad engine to applications, so the taps are silent.
class LinuxHapticBackend final : public HapticBackend
{
public:
    void performFeedbackPattern(HapticPattern pattern) override;
};

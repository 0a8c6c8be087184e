#pragma once

#include <optional>

// The brightness of the main display's backlight, as a level from 0 to 1. Main thread only.
class Backlight
{
public:
    virtual ~Backlight() = default;

    // The current level, or nothing when there is no backlight or it cannot be read.
    virtual std::optional<float> brightness() = 0;

    // Sets the level of the backlight last read; does nothing without one. May complete after returning.
    virtual void setBrightness(float level) = 0;

    // Returns once every level set so far has reached the device, so the program can quit safely.
    virtual void waitForWrites() = 0;
};

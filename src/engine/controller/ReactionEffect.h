#pragma once

// One visual or physical effect (screen shake, brightness flash, haptic taps, screen flash) as the
// controller triggers it. Main thread only.
class ReactionEffect
{
public:
    virtual ~ReactionEffect() = default;

    // Returns at once; the effect works with intensityMultiplier() × intensity.
    virtual void trigger(double intensity) = 0;
    // 1.0 at creation; the owner sets it to 2 × the effect's intensity setting.
    virtual double intensityMultiplier() const = 0;
    virtual void setIntensityMultiplier(double intensityMultiplier) = 0;
};

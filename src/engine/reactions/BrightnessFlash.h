#pragma once

#include <QObject>
#include <memory>

class Backlight;
class EffectScheduler;

// Jumps the display's brightness (darker on a bright screen, brighter on a dim one) and eases it back
// over about 324 ms. A flash asked for while one runs is dropped. Main thread only: the ramp's writes are
// timed by the scheduler. The brightness read at the start is always written back, also when the object
// is destroyed or the application quits during a flash.
class BrightnessFlash
{
public:
    BrightnessFlash(Backlight& backlight, EffectScheduler& scheduler);
    ~BrightnessFlash();
    BrightnessFlash(const BrightnessFlash&) = delete;
    BrightnessFlash& operator=(const BrightnessFlash&) = delete;

    // True from the first brightness change until the brightness is back.
    bool isFlashing() const { return m_isFlashing; }

    // 1.0 at creation; set to 2 × the brightness-flash intensity setting.
    double intensityMultiplier() const { return m_intensityMultiplier; }
    void setIntensityMultiplier(double intensityMultiplier) { m_intensityMultiplier = intensityMultiplier; }

    // Makes the first change at once and schedules the ramp back; nothing without a readable backlight.
    void flash(double intensity);

    static constexpr int easingSteps = 12;
    static constexpr double holdDuration = 0.060;
    static constexpr double stepPause = 0.022;

private:
    void writeRampStep(int step);
    void finishFlash();
    void restoreIfFlashing();

    Backlight& m_backlight;
    EffectScheduler& m_scheduler;
    bool m_isFlashing = false;
    double m_intensityMultiplier = 1.0;
    float m_originalBrightness = 0.0f;
    float m_target = 0.0f;
    // Owns the pending ramp steps: replacing it cancels them.
    std::unique_ptr<QObject> m_rampContext;
    QObject m_quitContext;
};

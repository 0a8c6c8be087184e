#pragma once

#include <QObject>

class EffectScheduler;
class HapticBackend;

// Taps the haptic engine once, twice or three times by strength. Taps of quick reactions overlap
// freely. Lives on the main thread, where every tap is played.
class HapticFeedback
{
public:
    // Writes one diagnostic line naming the haptic engine in use.
    HapticFeedback(HapticBackend& backend, EffectScheduler& scheduler);

    // 1.0 at creation; set to 2 × the haptic intensity setting.
    double intensityMultiplier() const { return m_intensityMultiplier; }
    void setIntensityMultiplier(double intensityMultiplier) { m_intensityMultiplier = intensityMultiplier; }

    // Returns at once; the taps follow on the main thread.
    void perform(double intensity);

private:
    void play(double effectiveIntensity);
    void tapGenericAfter(double delay);

    HapticBackend& m_backend;
    EffectScheduler& m_scheduler;
    double m_intensityMultiplier = 1.0;
    QObject m_taskContext;
};

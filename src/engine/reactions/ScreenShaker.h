#pragma once

#include "platform/overlay/ShakeOverlay.h"

#include <QObject>
#include <memory>
#include <vector>

class EffectScheduler;
class ScreenOverlays;

// Jolts the display: lays a photograph over every screen, moves it in a short decaying oscillation, then
// uncovers the unchanged screen. A shake asked for while one runs is dropped. Main thread only; the steps
// are timed by the scheduler, so the main thread is never held between them.
class ScreenShaker
{
public:
    ScreenShaker(ScreenOverlays& overlays, EffectScheduler& scheduler);

    // True from a shake's request until its overlays are removed.
    bool isShaking() const { return m_isShaking; }

    // 1.0 at creation; set to 2 × the shake intensity setting.
    double intensityMultiplier() const { return m_intensityMultiplier; }
    void setIntensityMultiplier(double intensityMultiplier) { m_intensityMultiplier = intensityMultiplier; }

    // Returns at once; the shake begins on the next turn of the event loop.
    void shake(double intensity);

    static constexpr double stepDelay = 0.018;

private:
    void beginShake(int stepCount, double amplitude);
    void applyOffset(int step, int stepCount, double amplitude);
    void finishShake();

    ScreenOverlays& m_screenOverlays;
    EffectScheduler& m_scheduler;
    bool m_isShaking = false;
    double m_intensityMultiplier = 1.0;
    std::vector<std::unique_ptr<ShakeOverlay>> m_overlays;
    QObject m_taskContext;
};

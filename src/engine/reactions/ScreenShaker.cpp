#include "engine/reactions/ScreenShaker.h"

#include "engine/reactions/EffectScheduler.h"
#include "engine/reactions/EffectiveIntensity.h"
#include "platform/overlay/ScreenOverlays.h"

#include <algorithm>
#include <cmath>
#include <numbers>

ScreenShaker::ScreenShaker(ScreenOverlays& overlays, EffectScheduler& scheduler)
    : m_screenOverlays(overlays)
    , m_scheduler(scheduler)
{}

void ScreenShaker::shake(double intensity)
{
    if (m_isShaking)
        return;
    m_isShaking = true;
    // The settings give e at most 2. A larger value, only made by editing the settings file, would overflow
    // the step count (undefined) or keep the photographs over the screens for minutes: it shakes as 2.
    const double e = std::min(effectiveIntensity(m_intensityMultiplier, intensity), 2.0);
    const int stepCount = static_cast<int>(e * 7.0) + 5;
    const double amplitude = e * 20.0 + 6.0;
    m_scheduler.schedule(0.0, &m_taskContext, [this, stepCount, amplitude] { beginShake(stepCount, amplitude); });
}

void ScreenShaker::beginShake(int stepCount, double amplitude)
{
    m_overlays = m_screenOverlays.showPhotographs();
    if (m_overlays.empty()) {
        m_isShaking = false;
        return;
    }
    // Every step is scheduled from the same start, so late timers never push the later steps back.
    applyOffset(0, stepCount, amplitude);
    for (int step = 1; step < stepCount; ++step) {
        m_scheduler.schedule(step * stepDelay, &m_taskContext, [this, step, stepCount, amplitude] {
            applyOffset(step, stepCount, amplitude);
        });
    }
    m_scheduler.schedule(stepCount * stepDelay, &m_taskContext, [this] { finishShake(); });
}

void ScreenShaker::applyOffset(int step, int stepCount, double amplitude)
{
    const double d = (1.0 - static_cast<double>(step) / stepCount) * amplitude;
    const double dy = std::cos(1.4 * std::numbers::pi * step) * 0.35 * d;
    // 0.9 π per step swings left and right in turn, from 0 at step 0 up to the full d.
    const double dx = std::sin(0.9 * std::numbers::pi * step) * d;
    for (const auto& overlay : m_overlays)
        overlay->setImageOffset(dx, dy);
}

void ScreenShaker::finishShake()
{
    m_overlays.clear();
    m_isShaking = false;
}

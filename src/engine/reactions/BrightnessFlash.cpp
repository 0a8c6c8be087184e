/*
 * Jumps to a target level, then eases back through steps that are all queued on the scheduler at
 * the start. One flag spans the whole flash, so the level saved for restoring is never one taken
 * mid-ramp. Quit and destruction share a path that cancels the queued steps and restores at once.
 */
#include "engine/reactions/BrightnessFlash.h"

#include "engine/reactions/EffectScheduler.h"
#include "engine/reactions/EffectiveIntensity.h"
#include "platform/backlight/Backlight.h"

#include <QCoreApplication>
#include <cmath>

namespace {

// At k = 1, 0.8 drops by 70% to 0.24 and 0.3 rises to 1.0; k = 0 still moves the level. The floor
// of 0.05 catches a large k, whose drop would pass 100%.
float flashTarget(float brightness, float k)
{
    if (brightness > 0.5f)
        return std::max(brightness - brightness * (k * 0.4f + 0.3f), 0.05f);
    return std::min(brightness + 0.2f + k * 0.5f, 1.0f);
}

} // namespace

BrightnessFlash::BrightnessFlash(Backlight& backlight, EffectScheduler& scheduler)
    : m_backlight(backlight)
    , m_scheduler(scheduler)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &m_quitContext, [this] { restoreIfFlashing(); });
}

BrightnessFlash::~BrightnessFlash()
{
    restoreIfFlashing();
}

void BrightnessFlash::flash(double intensity)
{
    if (m_isFlashing)
        return;
    const std::optional<float> brightness = m_backlight.brightness();
    if (!brightness || !std::isfinite(*brightness))
        return;
    m_isFlashing = true;
    m_originalBrightness = *brightness;
    const auto k = static_cast<float>(effectiveIntensity(m_intensityMultiplier, intensity));
    m_target = flashTarget(m_originalBrightness, k);
    m_backlight.setBrightness(m_target);

    m_rampContext = std::make_unique<QObject>();
    for (int step = 1; step <= easingSteps; ++step) {
        m_scheduler.schedule(
            holdDuration + (step - 1) * stepPause, m_rampContext.get(), [this, step] { writeRampStep(step); });
    }
    // Step 12 runs at 302 ms and this at 324 ms; only then can another flash start.
    m_scheduler.schedule(holdDuration + easingSteps * stepPause, m_rampContext.get(), [this] { finishFlash(); });
}

void BrightnessFlash::writeRampStep(int step)
{
    // Fast at first, settling gently; step 12 reaches the original brightness.
    const double eased = 1.0 - std::pow(1.0 - static_cast<double>(step) / easingSteps, 2.5);
    m_backlight.setBrightness(static_cast<float>(m_target + (m_originalBrightness - m_target) * eased));
}

void BrightnessFlash::finishFlash()
{
    m_backlight.setBrightness(m_originalBrightness);
    m_isFlashing = false;
}

void BrightnessFlash::restoreIfFlashing()
{
    if (!m_isFlashing)
        return;
    // Cancels first, so no queued step can dim or brighten the display after the restore.
    m_rampContext.reset();
    finishFlash();
    // The process may be about to end: the original level must have reached the display by then.
    m_backlight.waitForWrites();
}

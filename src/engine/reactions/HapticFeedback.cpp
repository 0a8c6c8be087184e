/*
 * Turns a reaction's strength into one to three haptic taps. The strength is worked out at the
 * request and captured in the scheduled task, so a multiplier changed before the taps play does
 * not alter them.
 */
#include "engine/reactions/HapticFeedback.h"

#include "common/Diagnostics.h"
#include "engine/reactions/EffectScheduler.h"
#include "engine/reactions/EffectiveIntensity.h"
#include "platform/haptics/HapticBackend.h"

HapticFeedback::HapticFeedback(HapticBackend& backend, EffectScheduler& scheduler)
    : m_backend(backend)
    , m_scheduler(scheduler)
{
    Diagnostics::log("Trackpad Haptic Feedback: Using NSHapticFeedbackManager");
}

void HapticFeedback::perform(double intensity)
{
    const double e = effectiveIntensity(m_intensityMultiplier, intensity);
    m_scheduler.schedule(0.0, &m_taskContext, [this, e] { play(e); });
}

void HapticFeedback::play(double effectiveIntensity)
{
    // Zero and negative strengths also land here, so every request gives at least one tap.
    if (effectiveIntensity <= 0.2) {
        m_backend.performFeedbackPattern(HapticPattern::alignment);
        return;
    }
    m_backend.performFeedbackPattern(HapticPattern::generic);
    // 0.9 taps at 0, 40 and 80 ms, 0.6 at 0 and 50 ms; exactly 0.5 taps once.
    if (effectiveIntensity > 0.8) {
        tapGenericAfter(0.04);
        tapGenericAfter(0.08);
    } else if (effectiveIntensity > 0.5) {
        tapGenericAfter(0.05);
    }
}

void HapticFeedback::tapGenericAfter(double delay)
{
    m_scheduler.schedule(delay, &m_taskContext, [this] { m_backend.performFeedbackPattern(HapticPattern::generic); });
}

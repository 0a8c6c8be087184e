/*
 * Keeps each flash panel alive for exactly its fade: the list owns it, and a task scheduled for
 * the end of the fade erases it.
 */
#include "engine/reactions/ScreenFlash.h"

#include "engine/reactions/EffectScheduler.h"
#include "engine/reactions/EffectiveIntensity.h"
#include "platform/overlay/ScreenOverlays.h"

#include <algorithm>

ScreenFlash::ScreenFlash(ScreenOverlays& overlays, EffectScheduler& scheduler)
    : m_overlays(overlays)
    , m_scheduler(scheduler)
{}

void ScreenFlash::flash(double intensity)
{
    const double e = effectiveIntensity(m_intensityMultiplier, intensity);
    // e = 1 gives whiteness 0.5 for 0.4 s; e = 2 gives 1.0 for 0.65 s.
    const double fadeDuration = e * 0.25 + 0.15;
    for (auto& panel : m_overlays.showFlashPanels(std::min(e * 0.5, 1.0))) {
        // Taken before the move empties `panel`; it later serves only to find the entry.
        const FlashPanel* shown = panel.get();
        m_flashWindows.push_back(std::move(panel));
        m_flashWindows.back()->fadeOut(fadeDuration);
        m_scheduler.schedule(fadeDuration, &m_taskContext, [this, shown] { removePanel(shown); });
    }
}

void ScreenFlash::removePanel(const FlashPanel* panel)
{
    std::erase_if(m_flashWindows, [panel](const auto& entry) { return entry.get() == panel; });
}

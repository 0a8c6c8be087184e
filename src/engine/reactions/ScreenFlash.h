#pragma once

#include "platform/overlay/FlashPanel.h"

#include <QObject>
#include <memory>
#include <vector>

class EffectScheduler;
class ScreenOverlays;

// Whitens every screen for a moment and fades the white out; a stronger reaction flashes brighter and
// longer. Flashes stack: each call adds its own panels. Main thread only.
class ScreenFlash
{
public:
    ScreenFlash(ScreenOverlays& overlays, EffectScheduler& scheduler);

    // The panels still fading, in creation order.
    const std::vector<std::unique_ptr<FlashPanel>>& flashWindows() const { return m_flashWindows; }

    // 1.0 at creation; set to 2 × the screen-flash intensity setting.
    double intensityMultiplier() const { return m_intensityMultiplier; }
    void setIntensityMultiplier(double intensityMultiplier) { m_intensityMultiplier = intensityMultiplier; }

    // One panel per screen with whiteness e × 0.5, faded out over e × 0.25 + 0.15 seconds.
    void flash(double intensity);

private:
    void removePanel(const FlashPanel* panel);

    ScreenOverlays& m_overlays;
    EffectScheduler& m_scheduler;
    std::vector<std::unique_ptr<FlashPanel>> m_flashWindows;
    double m_intensityMultiplier = 1.0;
    QObject m_taskContext;
};

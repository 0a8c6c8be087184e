#pragma once

#include "platform/overlay/FlashPanel.h"
#include "platform/overlay/ShakeOverlay.h"

#include <memory>
#include <vector>

// Transient windows over every screen: frameless, click-through, above all other windows, never activated.
// Main thread only.
class ScreenOverlays
{
public:
    virtual ~ScreenOverlays() = default;

    // Shows one white panel per screen, in the screens' order, with `alpha` (0 to 1) as its whiteness.
    // Empty without screens, or where the display cannot show translucent windows.
    virtual std::vector<std::unique_ptr<FlashPanel>> showFlashPanels(double alpha) = 0;

    // Photographs each screen and shows the photograph over it, in the screens' order. A screen that
    // cannot be photographed (as on Wayland) gets no overlay. The photographs stay in memory only.
    virtual std::vector<std::unique_ptr<ShakeOverlay>> showPhotographs() = 0;
};

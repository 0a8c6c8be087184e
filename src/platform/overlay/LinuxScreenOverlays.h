#pragma once

#include "platform/overlay/ScreenOverlays.h"

#include <QPixmap>
#include <functional>

class QScreen;

// Overlays as top-level Qt windows, one per QScreen in Qt's order. Main thread only.
class LinuxScreenOverlays final : public ScreenOverlays
{
public:
    // Takes the photograph of one screen; a null pixmap means none could be taken.
    using Photographer = std::function<QPixmap(QScreen*)>;

    // The default photographer grabs the whole screen, which yields nothing on Wayland.
    explicit LinuxScreenOverlays(Photographer photographer = grabScreen);

    std::vector<std::unique_ptr<FlashPanel>> showFlashPanels(double alpha) override;
    std::vector<std::unique_ptr<ShakeOverlay>> showPhotographs() override;

    static QPixmap grabScreen(QScreen* screen);

private:
    Photographer m_photographer;
};

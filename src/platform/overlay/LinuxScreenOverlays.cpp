/*
 * Builds one top-level window per screen, shows it and hands it to the caller, whose unique_ptr
 * then decides how long it stays visible. Flash panels are made only where the display blends
 * alpha, while photographs come from the injected photographer and are shown without that check.
 */
#include "platform/overlay/LinuxScreenOverlays.h"

#include "platform/overlay/FlashPanelWindow.h"
#include "platform/overlay/ShakeOverlayWindow.h"
#include "platform/overlay/X11Compositing.h"

#include <QGuiApplication>
#include <QScreen>

LinuxScreenOverlays::LinuxScreenOverlays(Photographer photographer)
    : m_photographer(std::move(photographer))
{}

std::vector<std::unique_ptr<FlashPanel>> LinuxScreenOverlays::showFlashPanels(double alpha)
{
    // Without a compositor X11 ignores a window's alpha, so the translucent white would show as an opaque
    // grey or black screen; no flash is better than that.
    if (!X11Compositing::translucentWindowsWork())
        return {};
    std::vector<std::unique_ptr<FlashPanel>> panels;
    for (QScreen* screen : QGuiApplication::screens()) {
        auto panel = std::make_unique<FlashPanelWindow>(screen->geometry(), alpha);
        panel->show();
        panels.push_back(std::move(panel));
    }
    return panels;
}

std::vector<std::unique_ptr<ShakeOverlay>> LinuxScreenOverlays::showPhotographs()
{
    std::vector<std::unique_ptr<ShakeOverlay>> overlays;
    for (QScreen* screen : QGuiApplication::screens()) {
        QPixmap photograph = m_photographer(screen);
        // A skipped screen makes the result shorter than the screen list, so an index does not
        // identify a screen: with three screens and the second failing, entry 1 belongs to the
        // third.
        if (photograph.isNull())
            continue;
        auto overlay = std::make_unique<ShakeOverlayWindow>(screen->geometry(), std::move(photograph));
        overlay->show();
        overlays.push_back(std::move(overlay));
    }
    return overlays;
}

QPixmap LinuxScreenOverlays::grabScreen(QScreen* screen)
{
    // Window id 0 selects the screen itself rather than a particular window.
    return screen->grabWindow(0);
}

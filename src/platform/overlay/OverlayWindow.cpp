#include "platform/overlay/OverlayWindow.h"

#include "platform/overlay/OverlayHeapRelease.h"

OverlayWindow::OverlayWindow(const QRect& screenGeometry)
    // Bypassing the window manager keeps X11 panels and full-screen windows from stacking above it and
    // shows it on every workspace; elsewhere the flag is ignored.
    : QWidget(nullptr,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
                  Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(screenGeometry);
    OverlayHeapRelease::overlayOpened();
}

OverlayWindow::~OverlayWindow()
{
    OverlayHeapRelease::overlayClosed();
}

#include "X11Display.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

// main() with a QApplication on the xcb platform, on a private Xvfb display with a window manager and no
// compositor; without one the tests skip (see X11Display.h).
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    std::optional<XvfbDesktop> desktop;
    if (!listing)
        desktop.emplace();
    X11Display::desktop = desktop ? &*desktop : nullptr;
    if (!desktop || desktop->displayName().isEmpty()) {
        // Still a QApplication, so the tests can run to their skip.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else {
        setenv("DISPLAY", desktop->displayName().constData(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

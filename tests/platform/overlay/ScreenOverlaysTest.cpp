/*
 * Renders the overlay windows into images and checks single pixels and geometry. The flash panel
 * must start half transparent and end invisible, the shake window must move its picture without
 * moving itself, and the Linux front end must cover the screens exactly.
 */
#include "platform/overlay/FlashPanelWindow.h"
#include "platform/overlay/LinuxScreenOverlays.h"
#include "platform/overlay/ShakeOverlayWindow.h"
#include "support/VisibleWindows.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <gtest/gtest.h>

TEST(FlashPanelWindow, PaintsTranslucentWhiteThatFadesToNothing)
{
    FlashPanelWindow panel(QRect(0, 0, 64, 48), 0.5);
    const QColor start = panel.grab().toImage().pixelColor(10, 10);
    EXPECT_EQ(start.rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(start.alphaF(), 0.5, 0.01);

    panel.fadeOut(0.05);
    QElapsedTimer waited;
    waited.start();
    // The time limit ends the loop if the fade never finishes, and the pixel check below then
    // fails instead of the test hanging.
    while (panel.paintedAlpha() > 0.0 && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(panel.grab().toImage().pixelColor(10, 10).alpha(), 0);
}

TEST(ShakeOverlayWindow, DrawsThePhotographShiftedInsideTheStillWindow)
{
    QPixmap photograph(64, 48);
    photograph.fill(Qt::red);
    ShakeOverlayWindow overlay(QRect(100, 50, 64, 48), photograph);
    overlay.setImageOffset(10.0, 5.0); // right and up
    // The setter takes y upwards while Qt's y grows downwards, so 5 is stored as -5.
    EXPECT_EQ(overlay.imageOffset(), QPointF(10.0, -5.0));
    EXPECT_EQ(overlay.geometry(), QRect(100, 50, 64, 48));

    const QImage shown = overlay.grab().toImage();
    // Moved 10 right and 5 up, the 64x48 picture leaves columns 0 to 9 and rows 43 to 47 bare. x =
    // 5 and y = 45 lie in those strips, while (30, 20) is still covered.
    EXPECT_EQ(shown.pixelColor(5, 20).alpha(), 0) << "uncovered on the left";
    EXPECT_EQ(shown.pixelColor(30, 45).alpha(), 0) << "uncovered at the bottom";
    EXPECT_EQ(shown.pixelColor(30, 20), QColor(Qt::red));
}

TEST(LinuxScreenOverlays, PhotographsAndCoversEveryScreen)
{
    LinuxScreenOverlays overlays;
    const auto shown = overlays.showPhotographs();
    // The platform the test runs on must offer exactly two screens.
    ASSERT_EQ(shown.size(), 2u);
    for (ShakeOverlayWindow* window : visibleWindows<ShakeOverlayWindow>()) {
        QScreen* screen = QGuiApplication::screenAt(window->geometry().center());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(window->geometry(), screen->geometry());
        EXPECT_EQ(window->photograph().size(), screen->size());
    }
}

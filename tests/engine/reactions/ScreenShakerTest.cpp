/*
 * Checks the shake's course from call to end: shake() only asks for it, a later scheduler task
 * photographs the screens and covers them, and further tasks move the pictures until the overlays
 * close. The fixture swaps the camera for one that returns flat colours and counts its calls, and
 * the clock moves only when a test runs or advances the scheduler. Exactly two screens are
 * expected.
 */
#include "engine/reactions/ScreenShaker.h"

#include "ManualScheduler.h"
#include "platform/overlay/LinuxScreenOverlays.h"
#include "platform/overlay/ShakeOverlayWindow.h"
#include "support/VisibleWindows.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// One flat colour per screen, so each overlay shows which screen it photographed.
QPixmap colouredPhotograph(QScreen* screen)
{
    QPixmap photograph(screen->size());
    // Only the first screen is told from the others, which is enough for two.
    photograph.fill(screen == QGuiApplication::screens()[0] ? Qt::red : Qt::blue);
    return photograph;
}

struct ScreenShakerTest : ::testing::Test
{
    int photographsTaken = 0;
    bool cameraWorks = true;
    LinuxScreenOverlays overlays{[this](QScreen* screen) {
        // Counted before the outcome is chosen, so failed attempts count too. A null pixmap stands
        // for a photograph that could not be taken.
        ++photographsTaken;
        return cameraWorks ? colouredPhotograph(screen) : QPixmap();
    }};
    ManualScheduler scheduler;
    ScreenShaker shaker{overlays, scheduler};
};

} // namespace

// With e = multiplier * intensity held between 0 and 2, the rows fit 5 + 7 * e steps and an
// amplitude of 6 + 20 * e. For e = 1 that gives 12 steps and 26.
TEST_F(ScreenShakerTest, StepsDecayFromAJumpUpAndUncoverTheScreens)
{
    struct Case
    {
        const char* name;
        double multiplier;
        double intensity;
        int steps;
        double amplitude;
    };
    // clang-format off
    const Case cases[] = {
        {"setting 0 still shakes", 0.0, 1.0, 5, 6.0},
        {"middle strength", 1.0, 1.0, 12, 26.0},
        {"full strength", 2.0, 1.0, 19, 46.0},
        {"negative strength counts as 0", 1.0, -3.0, 5, 6.0},
        {"beyond the settings' range shakes as full strength", 1e12, 1.0, 19, 46.0},
    };
    // The vertical factor of steps 0 to 5.
    const double verticalFactor[] = {1.0, -0.309017, -0.809017, 0.809017, 0.309017, -1.0};
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shaker.setIntensityMultiplier(c.multiplier);
        shaker.shake(c.intensity);
        EXPECT_TRUE(shaker.isShaking());
        EXPECT_TRUE(visibleWindows<ShakeOverlayWindow>().empty()) << "the shake begins after the call returns";

        ASSERT_TRUE(scheduler.runNext());
        // Read after the first task has run, so any delay before the shake begins is left out of
        // the step times.
        const double start = scheduler.now();
        const auto windows = visibleWindows<ShakeOverlayWindow>();
        ASSERT_EQ(windows.size(), 2u);
        std::vector<QPointF> offsets{windows[0]->imageOffset()};
        // The task that ends the shake also ends the loop before an offset is recorded. Five steps
        // therefore give offsets at 0, 18, 36, 54 and 72 ms, and the end comes at 90 ms.
        while (scheduler.runNext() && shaker.isShaking()) {
            EXPECT_EQ(windows[1]->imageOffset(), windows[0]->imageOffset());
            offsets.push_back(windows[0]->imageOffset());
            EXPECT_NEAR(scheduler.now() - start, (offsets.size() - 1) * 0.018, 1e-9);
        }
        EXPECT_FALSE(shaker.isShaking());
        EXPECT_NEAR(scheduler.now() - start, c.steps * 0.018, 1e-9);
        EXPECT_TRUE(visibleWindows<ShakeOverlayWindow>().empty());

        ASSERT_EQ(offsets.size(), static_cast<std::size_t>(c.steps));
        EXPECT_EQ(offsets[0], QPointF(0.0, -0.35 * c.amplitude)) << "step 0 moves straight up";
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            SCOPED_TRACE(i);
            // The reach falls in a straight line from the full amplitude at step 0. For 12 steps
            // and 26, step 1 has 11/12 of 26, about 23.83.
            const double d = (1.0 - static_cast<double>(i) / c.steps) * c.amplitude;
            if (i < std::size(verticalFactor)) {
                // The factors are cos(i * 108 degrees), and y is negated because it grows
                // downwards on screen. Step 1 of the middle case gives -0.309017 * 0.35 * 23.83,
                // about -2.58, so the picture sits 2.58 below its place.
                EXPECT_NEAR(-offsets[i].y(), verticalFactor[i] * 0.35 * d, 1e-4);
            }
            // The sideways offset is not predicted, only held within the current reach.
            EXPECT_LE(std::abs(offsets[i].x()), d + 1e-9);
            if (i > 0) {
                EXPECT_NE(offsets[i].x(), offsets[i - 1].x()) << "the photographs swing sideways every step";
            }
        }
    }
}

TEST_F(ScreenShakerTest, EachScreenShowsItsOwnPhotographInPlace)
{
    shaker.shake(0.5);
    scheduler.runNext();
    const auto windows = visibleWindows<ShakeOverlayWindow>();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_NE(windows[0]->geometry(), windows[1]->geometry());
    for (ShakeOverlayWindow* window : windows) {
        // The screen is found from where the window lies, so the colour check below ties the
        // photograph to that place and not to the order of the windows.
        QScreen* screen = QGuiApplication::screenAt(window->geometry().center());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(window->geometry(), screen->geometry());
        EXPECT_EQ(window->photograph().toImage().pixelColor(10, 10),
                  colouredPhotograph(screen).toImage().pixelColor(10, 10));
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowTransparentForInput));
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    }
    // Even the longest shake, 19 steps of 18 ms, takes only 0.342 s.
    scheduler.advance(1.0);
    EXPECT_TRUE(visibleWindows<ShakeOverlayWindow>().empty());
}

TEST_F(ScreenShakerTest, AShakeAskedForWhileOneRunsIsDropped)
{
    shaker.shake(1.0);
    // Shorter than one 18 ms step, so the first shake cannot have ended when the second is asked
    // for.
    scheduler.advance(0.010);
    shaker.shake(1.0);
    scheduler.advance(2.0);
    EXPECT_EQ(photographsTaken, 2) << "one shake over two screens";
    EXPECT_FALSE(shaker.isShaking());

    shaker.shake(1.0);
    scheduler.advance(2.0);
    EXPECT_EQ(photographsTaken, 4) << "a shake after the last one ended runs again";
}

TEST_F(ScreenShakerTest, WithoutPhotographsNothingShowsAndTheNextCallTriesAgain)
{
    cameraWorks = false;
    shaker.shake(1.0);
    scheduler.runNext();
    EXPECT_FALSE(shaker.isShaking());
    EXPECT_TRUE(visibleWindows<ShakeOverlayWindow>().empty());
    EXPECT_EQ(scheduler.pendingCount(), 0);

    cameraWorks = true;
    shaker.shake(1.0);
    scheduler.runNext();
    EXPECT_EQ(visibleWindows<ShakeOverlayWindow>().size(), 2u);
    // Two failed attempts and two good ones, one for each screen in both calls.
    EXPECT_EQ(photographsTaken, 4);
}

TEST_F(ScreenShakerTest, AShakerGoneBeforeItsShakeBeginsShowsNothing)
{
    {
        ScreenShaker shortLived(overlays, scheduler);
        shortLived.shake(1.0);
    }
    // The pending start goes away with the shaker, so there is no task left to run. The zero count
    // below also shows that shake() itself takes no photograph.
    EXPECT_FALSE(scheduler.runNext());
    EXPECT_EQ(photographsTaken, 0);
}

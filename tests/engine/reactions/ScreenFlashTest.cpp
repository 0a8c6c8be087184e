/*
 * Checks that a flash puts one panel on each screen, at the right strength, and closes it on time.
 * Time is driven by ManualScheduler, so a fade ends when the test advances the clock and not by
 * waiting. Each test compares two views: the panels the flash still holds and the panel windows
 * actually visible. The expected counts need a desktop of exactly two screens.
 */
#include "engine/reactions/ScreenFlash.h"

#include "ManualScheduler.h"
#include "platform/overlay/FlashPanelWindow.h"
#include "platform/overlay/LinuxScreenOverlays.h"
#include "support/VisibleWindows.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

namespace {

QList<QRect> screenGeometries()
{
    QList<QRect> rects;
    for (QScreen* screen : QGuiApplication::screens())
        rects.push_back(screen->geometry());
    return rects;
}

QList<QRect> geometries(const std::vector<FlashPanelWindow*>& windows)
{
    QList<QRect> rects;
    for (FlashPanelWindow* window : windows)
        rects.push_back(window->geometry());
    // The order of the windows is not relied on, so they are sorted from left to right. The
    // comparison with screenGeometries() therefore needs the screens to be listed from left to
    // right too.
    std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    return rects;
}

// Members are destroyed in reverse order, so the flash goes before the scheduler and overlays it
// was given.
struct ScreenFlashTest : ::testing::Test
{
    LinuxScreenOverlays overlays;
    ManualScheduler scheduler;
    ScreenFlash flash{overlays, scheduler};
};

} // namespace

TEST_F(ScreenFlashTest, CoversEachScreenUntilItsFadeEnds)
{
    struct Case
    {
        const char* name;
        double multiplier;
        double intensity;
        double alpha;
        double fade;
    };
    // With e = multiplier * intensity, and negative or NaN counted as 0, the rows fit alpha = e /
    // 2, capped at 1, and fade = 0.15 + 0.25 * e seconds. For 2.0 and 1.5, e is 3: alpha stops at
    // 1.0 but the fade still grows to 0.90.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // clang-format off
    const Case cases[] = {
        {"setting 0 gives clear panels", 0.0, 0.7, 0.0, 0.15},
        {"middle strength", 1.0, 1.0, 0.5, 0.40},
        {"full strength is opaque", 2.0, 1.0, 1.0, 0.65},
        {"alpha above 1 shows opaque", 2.0, 1.5, 1.0, 0.90},
        {"negative strength counts as 0", 1.0, -0.5, 0.0, 0.15},
        {"non-finite strength counts as 0", 1.0, nan, 0.0, 0.15},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flash.setIntensityMultiplier(c.multiplier);
        flash.flash(c.intensity);

        const auto panels = visibleWindows<FlashPanelWindow>();
        ASSERT_EQ(panels.size(), 2u);
        EXPECT_EQ(flash.flashWindows().size(), 2u);
        EXPECT_EQ(geometries(panels), screenGeometries());
        // Read before the clock moves, so this is the alpha at the start of the fade.
        for (FlashPanelWindow* panel : panels)
            EXPECT_DOUBLE_EQ(panel->paintedAlpha(), c.alpha);

        // One millisecond before the end the panels must still be there, and the next one closes
        // them. The next case thus starts with no panels left over.
        scheduler.advance(c.fade - 0.001);
        EXPECT_EQ(flash.flashWindows().size(), 2u);
        scheduler.advance(0.001);
        EXPECT_TRUE(flash.flashWindows().empty());
        EXPECT_TRUE(visibleWindows<FlashPanelWindow>().empty());
    }
}

TEST_F(ScreenFlashTest, PanelsAreClickThroughTopmostAndNonActivating)
{
    flash.flash(0.5);
    const auto panels = visibleWindows<FlashPanelWindow>();
    ASSERT_EQ(panels.size(), 2u);
    for (FlashPanelWindow* panel : panels) {
        const Qt::WindowFlags flags = panel->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
        EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    }
}

TEST_F(ScreenFlashTest, QuickFlashesStackAndEachFadesOnItsOwn)
{
    flash.flash(0.5); // e = 0.5: fades over 0.275 s
    scheduler.advance(0.1);
    flash.flash(0.5);
    EXPECT_EQ(flash.flashWindows().size(), 4u);
    EXPECT_EQ(visibleWindows<FlashPanelWindow>().size(), 4u);

    // The clock is now at 0.275 s, where the first flash ends. The second began at 0.1 s and so
    // lasts until 0.375 s.
    scheduler.advance(0.175);
    EXPECT_EQ(flash.flashWindows().size(), 2u);
    scheduler.advance(0.1);
    EXPECT_TRUE(flash.flashWindows().empty());
}

TEST_F(ScreenFlashTest, PanelsStillFadingCloseWithTheFlash)
{
    {
        ScreenFlash shortLived(overlays, scheduler);
        shortLived.flash(1.0);
        EXPECT_EQ(visibleWindows<FlashPanelWindow>().size(), 2u);
    }
    EXPECT_TRUE(visibleWindows<FlashPanelWindow>().empty());
    // No task may stay behind in the scheduler, which outlives the flash.
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

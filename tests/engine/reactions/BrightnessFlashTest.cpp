/*
 * Runs a BrightnessFlash against a fake sysfs backlight and checks the levels it writes, their
 * times, and that the starting level comes back. flash() changes the level at once and leaves the
 * way back to tasks on a ManualScheduler, so nothing more happens until a test calls advance() or
 * recordRamp(). The last tests cut a flash short, by destroying it or by quitting the application,
 * and expect the level restored without the ramp having run out.
 */
#include "engine/reactions/BrightnessFlash.h"

#include "ManualScheduler.h"
#include "platform/backlight/LinuxBacklight.h"
#include "support/RecordingBacklightWriter.h"
#include "support/SysfsBacklightTree.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// A backlight of 10000 steps, so levels show to four decimals in its sysfs file.
struct BrightnessFlashTest : ::testing::Test
{
    void setBrightness(int raw) { sysfs.addDevice(QStringLiteral("panel"), "10000", QByteArray::number(raw)); }
    int brightness() const { return sysfs.brightness(QStringLiteral("panel")).toInt(); }

    // Runs the rest of the flash, noting the time of each write and the level written.
    std::vector<std::pair<double, int>> recordRamp()
    {
        // Makes one entry per task run, reading the level after it, so a task that wrote nothing
        // would show up as an extra entry. Times count from the scheduler's start, not from the
        // flash.
        std::vector<std::pair<double, int>> writes;
        while (scheduler.runNext())
            writes.emplace_back(scheduler.now(), brightness());
        return writes;
    }

    SysfsBacklightTree sysfs;
    RecordingBacklightWriter logind;
    // Built while the tree is still empty; tests add the panel later through setBrightness(), so
    // the device has to be found after construction.
    LinuxBacklight backlight{sysfs.root(), logind};
    ManualScheduler scheduler;
    // Held by pointer so that a test can destroy the flash midway while the backlight and
    // scheduler it works with live on. Being last, it is also destroyed before them.
    std::unique_ptr<BrightnessFlash> flash = std::make_unique<BrightnessFlash>(backlight, scheduler);
};

} // namespace

TEST_F(BrightnessFlashTest, DimsABrightScreenAndEasesBackOverTwelveSteps)
{
    setBrightness(8000);
    flash->flash(1.0);
    EXPECT_TRUE(flash->isFlashing());
    EXPECT_EQ(brightness(), 2400) << "0.8 - 0.8 × 0.7";

    // The first step comes after 60 ms and the others 22 ms apart. After step n of 12 the level is
    // still 5600 × (1 - n/12)^2.5 short of 8000: at step 6 that is 990, giving 7010. The
    // thirteenth write repeats the original level.
    const std::vector<std::pair<double, int>> expected = {{0.060, 3495},
                                                          {0.082, 4450},
                                                          {0.104, 5272},
                                                          {0.126, 5968},
                                                          {0.148, 6545},
                                                          {0.170, 7010},
                                                          {0.192, 7372},
                                                          {0.214, 7641},
                                                          {0.236, 7825},
                                                          {0.258, 7936},
                                                          {0.280, 7989},
                                                          {0.302, 8000},
                                                          {0.324, 8000}};
    const auto writes = recordRamp();
    ASSERT_EQ(writes.size(), expected.size());
    for (std::size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(writes[i].first, expected[i].first, 1e-9);
        EXPECT_EQ(writes[i].second, expected[i].second);
    }
    EXPECT_FALSE(flash->isFlashing());
    EXPECT_TRUE(logind.writes.empty()) << "a writable sysfs file is written directly";
}

TEST_F(BrightnessFlashTest, FirstChangeDependsOnBrightnessAndStrength)
{
    struct Case
    {
        const char* name;
        int brightness;
        double multiplier;
        int target;
    };
    // clang-format off
    const Case cases[] = {
        {"bright screen dims", 8000, 1.0, 2400},
        {"0.5 is not bright: raised, at most full", 5000, 1.0, 10000},
        {"strong dimming stops at 0.05", 9000, 2.0, 500},
        {"setting 0 dims by 0.3 of the level", 8000, 0.0, 5600},
        {"setting 0 raises by 0.2", 4000, 0.0, 6000},
        {"dark screen brightens", 0, 0.5, 4500},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setBrightness(c.brightness);
        flash->setIntensityMultiplier(c.multiplier);
        flash->flash(1.0);
        EXPECT_EQ(brightness(), c.target);
        // The flash must run out before the next case, since a flash() during a running one is
        // dropped.
        recordRamp();
        EXPECT_EQ(brightness(), c.brightness) << "the original level is always given back";
    }
}

TEST_F(BrightnessFlashTest, AFlashDuringAFlashIsDroppedAndOneAfterItWorks)
{
    setBrightness(8000);
    flash->flash(1.0);
    // Covers the writes at 0.060 and 0.082, which leaves 11 of the 13 for recordRamp() below.
    scheduler.advance(0.1);
    const int during = brightness();
    flash->flash(1.0);
    EXPECT_EQ(brightness(), during);
    EXPECT_EQ(recordRamp().size(), 11u) << "only the first flash's remaining writes";

    flash->flash(1.0);
    EXPECT_EQ(brightness(), 2400);
}

TEST_F(BrightnessFlashTest, WithoutAReadableBacklightNothingHappens)
{
    struct Case
    {
        const char* name;
        QByteArray maxBrightness;
        QByteArray brightness;
    };
    const Case cases[] = {
        {"no backlight", "", ""},
        {"zero range", "0", "0"},
        {"unreadable level", "10000", "bright"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SysfsBacklightTree tree;
        // An empty maximum stands for a machine with no panel at all, so no device is added.
        if (!c.maxBrightness.isEmpty())
            tree.addDevice(QStringLiteral("panel"), c.maxBrightness, c.brightness);
        LinuxBacklight missing(tree.root(), logind);
        BrightnessFlash dead(missing, scheduler);
        dead.flash(1.0);
        EXPECT_FALSE(dead.isFlashing());
        EXPECT_EQ(scheduler.pendingCount(), 0);
        // The file still holds its starting text, which shows that nothing was written even where
        // the level could not be parsed.
        EXPECT_EQ(tree.brightness(QStringLiteral("panel")), c.brightness);
    }
}

TEST_F(BrightnessFlashTest, DestroyingAFlashMidwayGivesTheBrightnessBack)
{
    setBrightness(8000);
    flash->flash(1.0);
    scheduler.advance(0.1);
    // No virtual time passes from here on, so the restored level can only come from the
    // destructor.
    flash.reset();
    EXPECT_EQ(brightness(), 8000);
    EXPECT_EQ(logind.waits, 1) << "the restoring write is waited for";
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(BrightnessFlashTest, QuittingMidwayGivesTheBrightnessBack)
{
    setBrightness(8000);
    flash->flash(1.0);
    // This timer runs on the real event loop, which never moves the manual scheduler; the level is
    // therefore restored by the quit and not by the ramp.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    EXPECT_EQ(brightness(), 8000);
    EXPECT_FALSE(flash->isFlashing());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

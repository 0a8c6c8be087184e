/*
 * Checks what SlapController does when it is built, when it is started and when its detector
 * settings are read again. Each case builds a controller through ControllerHarness and compares
 * the recorded calls and log lines with exact lists, so an extra call fails as surely as a missing
 * one. Settings are written before build() where construction has to see them.
 */
#include "ControllerHarness.h"

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

TEST(SlapControllerLifecycle, ConstructionLoadsStoredPackAndStrengthsAndStartsNothing)
{
    ControllerHarness h;
    h.settings.setVoicePack(VoicePack(QStringLiteral("halo")));
    // Each effect gets a different strength, so a mix-up between them would show. The multiplier
    // is twice the stored value: 0.1 becomes 0.2 and 0.45 becomes 0.9, which makes 0.5 the neutral
    // setting.
    h.settings.setShakeIntensity(0.1);
    h.settings.setBrightnessFlashIntensity(0.2);
    h.settings.setScreenFlashIntensity(0.3);
    h.settings.setHapticIntensity(0.45);
    h.parts.lid->found = false;
    h.parts.lid->status = QStringLiteral("Desktop Macs do not have a lid angle sensor.");
    SlapController& controller = h.build();

    // As the only call in the log, it also proves that construction starts no sensor.
    EXPECT_EQ(h.log.calls, Calls{"loadPack halo"});
    EXPECT_EQ(controller.screenShaker().intensityMultiplier(), 0.2);
    EXPECT_EQ(controller.brightnessFlash().intensityMultiplier(), 0.4);
    EXPECT_EQ(controller.screenFlash().intensityMultiplier(), 0.6);
    EXPECT_EQ(controller.hapticFeedback().intensityMultiplier(), 0.9);
    EXPECT_FALSE(controller.isLidAngleSensorAvailable());
    EXPECT_EQ(controller.lidAngleStatus(), "Desktop Macs do not have a lid angle sensor.");
    EXPECT_EQ(h.lines(), Calls{});
}

TEST(SlapControllerLifecycle, StartFollowsTheSettingsAndLogsWhatCannotStart)
{
    struct Case
    {
        const char* name;
        bool accelerometerStarts;
        bool lidEnabled;
        bool lidStarts;
        bool usbEnabled;
        // The calls expected from start() alone, in order: accelerometer, then USB, then lid. A
        // lid sensor that is switched off gets an explicit stop, while USB that is off leaves no
        // call.
        Calls calls;
        Calls lines;
    };
    const Case cases[] = {
        {"defaults", true, false, true, false, {"accelerometer.start", "lid.stop"}, {}},
        {"no accelerometer",
         false,
         false,
         true,
         false,
         {"accelerometer.start", "lid.stop"},
         {"WARNING: Could not start accelerometer",
          "This Mac may not have a compatible sensor (requires M1+ MacBook)"}},
        {"lid and USB on", true, true, true, true, {"accelerometer.start", "usb.start", "lid.start"}, {}},
        {"lid cannot start",
         true,
         true,
         false,
         false,
         {"accelerometer.start", "lid.start"},
         {"WARNING: Could not start lid angle sensor", "No lid angle sensor detected on this Mac."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerHarness h;
        h.settings.setLidAngleSensorEnabled(c.lidEnabled);
        h.settings.setUsbMoanerEnabled(c.usbEnabled);
        h.parts.accelerometer->startResult = c.accelerometerStarts;
        h.parts.lid->startResult = c.lidStarts;
        // Set in all cases, but logged only where the lid sensor is enabled and fails to start.
        h.parts.lid->status = QStringLiteral("No lid angle sensor detected on this Mac.");
        h.build().start();
        // Skips the first call, the loadPack made during construction.
        EXPECT_EQ(Calls(h.log.calls.begin() + 1, h.log.calls.end()), c.calls);
        EXPECT_EQ(h.lines(), c.lines);
        EXPECT_TRUE(h.settings.lidAngleSensorEnabled() == c.lidEnabled); // a failure changes no setting
    }
}

TEST(SlapControllerLifecycle, StartAgainWhileRunningLogsNothing)
{
    ControllerHarness h;
    h.settings.setLidAngleSensorEnabled(true);
    SlapController& controller = h.build();
    controller.start();
    controller.start();
    EXPECT_EQ(h.lines(), Calls{});
}

// A one-sample bump of 0.5 g after warm-up: below the very-low threshold, above the very-high one.
int slapsFromSmallBump(ControllerHarness& h)
{
    // The log keeps growing across calls, so the slaps already in it are subtracted at the end.
    const std::size_t before = h.log.matching("playSlap").size();
    for (int i = 0; i < 700; ++i)
        h.parts.accelerometer->onSample(0, 0, 1);
    // The excess over the resting value 1 is about 0.50125, which gives 0.5 when scaled by 0.9975.
    h.parts.accelerometer->onSample(0, 0, 1 + 0.5 / 0.9975);
    for (int i = 0; i < 200; ++i)
        h.parts.accelerometer->onSample(0, 0, 1);
    // The reaction to a detected slap is posted to the main loop, so the player is called only
    // once this runs.
    h.drain();
    return int(h.log.matching("playSlap").size() - before);
}

TEST(SlapControllerLifecycle, UpdateDetectorConfigAppliesTheStoredSensitivity)
{
    ControllerHarness h;
    // Without a cooldown, one bump cannot suppress the next, so the sensitivity alone decides the
    // counts.
    h.settings.setCooldownInterval(0);
    h.build(); // the fresh store's sensitivity is veryLow
    EXPECT_EQ(slapsFromSmallBump(h), 0);

    h.settings.setSensitivity(SensitivityLevel::veryHigh);
    // The store already holds veryHigh, but the detector keeps its earlier threshold until
    // updateDetectorConfig() is called.
    EXPECT_EQ(slapsFromSmallBump(h), 0); // read only when asked
    h.controller->updateDetectorConfig();
    EXPECT_EQ(slapsFromSmallBump(h), 1);
}

} // namespace

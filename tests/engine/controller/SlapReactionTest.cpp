/*
 * Drives the controller with slaps and checks the reaction from sensor sample to analytics event.
 * Most tests set the settings first, build the harness, send a slap and then compare the shared
 * call log, the printed lines, the stored count and the events. Time comes from the harness clock,
 * so cooldowns are tested without waiting. Only the first test uses a real second thread and the
 * detector; the others hand the controller a ready-made slap event.
 */
#include "ControllerHarness.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Calls = std::vector<std::string>;

// The filter takes 0.25% of a step into its gravity estimate, leaving 99.75% as linear motion. A
// step of 2.5 / 0.9975 ≈ 2.5063 therefore leaves 2.5, the amplitude expected in the log line.
constexpr double restAlpha = 0.9975; // the detector's gravity filter, so a bump's linear part is exact

// Feeds the detector as the sensor thread does: rest long enough to pass warm-up, one hard bump, rest.
void feedOneHardSlap(const MotionSensor::SampleCallback& onSample)
{
    // The axis reads 1 at rest, so the filter has settled on gravity before the bump is added on
    // top of it.
    for (int i = 0; i < 700; ++i)
        onSample(0, 0, 1);
    onSample(0, 0, 1 + 2.5 / restAlpha);
    for (int i = 0; i < 200; ++i)
        onSample(0, 0, 1);
}

TEST(SlapReaction, SlapFromSensorThreadRunsWholeSequenceOnMainThread)
{
    ControllerHarness h;
    h.build();
    // Building already uses the parts, so the log is emptied to make index 0 the first call of the
    // reaction.
    h.log.calls.clear();

    std::thread sensor([&] { feedOneHardSlap(h.parts.accelerometer->onSample); });
    // Joining first means the samples are all in before the main thread looks at any result. The
    // reaction itself still waits in the main thread's queue until processEvents runs it.
    sensor.join();
    const QDeadlineTimer deadline(20000);
    // The event is the last step of the sequence, so once one exists the earlier calls are in the
    // log too. The deadline turns a lost reaction into a failed assertion instead of an endless
    // loop.
    while (h.events.empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // Fresh settings: dynamic volume on, volume 0.8, haptics the only effect, hard rule hides the apps.
    ASSERT_EQ(h.log.calls.size(), 5u);
    // rfind with position 0 is a starts-with test. The intensity digits are left open because they
    // come out of the detector.
    EXPECT_EQ(h.log.calls[0].rfind("playSlap dynamic=1 intensity=", 0), 0u) << h.log.calls[0];
    EXPECT_NE(h.log.calls[0].find(" volume=0.8"), std::string::npos);
    EXPECT_EQ(h.log.calls[1].rfind("haptic ", 0), 0u);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces; a list with a single string does without them.
    EXPECT_EQ((Calls{h.log.calls.begin() + 2, h.log.calls.end()}),
              (Calls{"run Hard slap hideAllApps", "slapCountChanged", "track slap_detected"}));
    EXPECT_EQ(h.log.playerThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(h.settings.totalSlapCount(), 1);
    ASSERT_EQ(h.lines().size(), 1u);
    EXPECT_EQ(h.lines()[0].rfind("MAJOR_SHOCK amp=2.5", 0), 0u) << h.lines()[0];
    EXPECT_NE(h.lines()[0].find(" detectors=bigHit+impact"), std::string::npos) << h.lines()[0];
    EXPECT_NE(h.lines()[0].find(" total=1"), std::string::npos);
}

// The cooldown runs from the last slap that reacted. In the second case the slap at 0.5 is dropped
// and the one at 0.8 passes, being 0.8 s after the first; had the dropped slap moved the time,
// only 0.3 s would have passed. In the last case the slap at 2.0 restarts the wait, so 3.0 comes
// just 1 s later and is dropped.
TEST(SlapReaction, CooldownDropsSlapsWithoutMovingItsTime)
{
    struct Case
    {
        const char* name;
        double cooldown;
        std::vector<double> offsets; // seconds after the first slap
        std::vector<bool> reacts;
    };
    const Case cases[] = {
        {"the first slap passes any cooldown", 2.0, {0}, {true}},
        {"a dropped slap does not hold back the next", 0.75, {0, 0.5, 0.8}, {true, false, true}},
        {"an elapsed time equal to the cooldown passes", 0.75, {0, 0.75}, {true, true}},
        {"no cooldown reacts to every slap", 0.0, {0, 0, 0.01}, {true, true, true}},
        {"the longest cooldown", 2.0, {0, 1.99, 2.0, 3.0}, {true, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case, so neither the count nor the time of the last reaction
        // carries over.
        ControllerHarness h;
        h.settings.setCooldownInterval(c.cooldown);
        h.build();
        const double start = h.clock.now();
        int reacted = 0;
        for (std::size_t i = 0; i < c.offsets.size(); ++i) {
            h.clock.set(start + c.offsets[i]);
            h.slap(slapEvent(SlapSeverity::mediumShock));
            // The bool adds 0 or 1, so reacted is the total expected after this slap, and a wrong
            // decision is reported at its own index.
            reacted += c.reacts[i];
            EXPECT_EQ(h.settings.totalSlapCount(), reacted) << "slap " << i;
        }
        // A dropped slap leaves no trace at all.
        EXPECT_EQ(h.log.matching("playSlap").size(), std::size_t(reacted));
        EXPECT_EQ(h.log.matching("haptic").size(), std::size_t(reacted));
        EXPECT_EQ(h.log.matching("run ").size(), std::size_t(reacted));
        EXPECT_EQ(h.slapCountChanges, reacted);
        EXPECT_EQ(h.lines().size(), std::size_t(reacted));
        EXPECT_EQ(h.events.size(), std::size_t(reacted));
    }
}

TEST(SlapReaction, SeveritySelectsTheRuleOfItsForceLevel)
{
    struct Case
    {
        SlapSeverity severity;
        const char* run;
    };
    const Case cases[] = {
        {SlapSeverity::majorShock, "run Hard slap hideAllApps"},
        {SlapSeverity::mediumShock, "run Medium slap openWebsite"},
        {SlapSeverity::microShock, "run Light slap none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        ControllerHarness h;
        h.settings.setCooldownInterval(0);
        h.settings.setMediumSlapAction({SlapActionKind::openWebsite, {}, QStringLiteral("example.com")});
        h.build();
        h.slap(slapEvent(c.severity));
        // A rule whose kind is none still reaches the runner; the controller does not filter it
        // out.
        EXPECT_EQ(h.log.matching("run "), Calls{c.run});
    }
}

// Slaps trigger their effects in the order shake, brightness, haptic, screen flash, which differs
// from the order for agent reactions. Every effect gets the slap's intensity unchanged.
TEST(SlapReaction, EffectSwitchesGateEffectsInSlapOrder)
{
    struct Case
    {
        const char* name;
        bool enabled;
        Calls calls;
    };
    const Case cases[] = {
        {"all on",
         true,
         {"playSlap dynamic=0 intensity=0.4 volume=0.5",
          "shake 0.4",
          "brightness 0.4",
          "haptic 0.4",
          "screenFlash 0.4",
          "run Light slap none",
          "slapCountChanged",
          "track slap_detected"}},
        {"all off: clip, action, count and event still happen",
         false,
         {"playSlap dynamic=0 intensity=0.4 volume=0.5",
          "run Light slap none",
          "slapCountChanged",
          "track slap_detected"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerHarness h;
        // With dynamic volume off the player still receives the intensity; only the flag tells it
        // not to scale by it.
        h.settings.setDynamicVolume(false);
        h.settings.setVolume(0.5f);
        h.settings.setScreenShakeEnabled(c.enabled);
        h.settings.setBrightnessFlashEnabled(c.enabled);
        h.settings.setHapticFeedbackEnabled(c.enabled);
        h.settings.setScreenFlashEnabled(c.enabled);
        h.build();
        h.log.calls.clear();
        // The second argument is the amplitude and the third the intensity. Only the 0.4 shows up
        // in the calls.
        h.slap(slapEvent(SlapSeverity::microShock, 0.2, 0.4));
        EXPECT_EQ(h.log.calls, c.calls);
        EXPECT_EQ(h.lines().size(), 1u);
    }
}

TEST(SlapReaction, LogLineAndEventDescribeTheSlap)
{
    ControllerHarness h;
    h.settings.setTotalSlapCount(11);
    h.settings.setVoicePack(VoicePack(QStringLiteral("halo")));
    h.build();
    // The detectors are given out of order on purpose: the log line lists them alphabetically, as
    // impact+jerk.
    h.slap(slapEvent(SlapSeverity::mediumShock, 0.41234, 0.6, {"jerk", "impact"}));

    EXPECT_EQ(h.lines(), Calls{"MEDIUM_SHOCK amp=0.4123g vol=60% detectors=impact+jerk total=12"});
    ASSERT_EQ(h.events.size(), 1u);
    const AnalyticsEvent& event = h.events[0];
    EXPECT_EQ(event.eventName, "slap_detected");
    EXPECT_TRUE(event.occurredAt.has_value());
    // True if any one of the three optionals is set, so the check passes only when all are empty.
    EXPECT_FALSE(event.userAnonID || event.sessionID || event.dedupeKey);
    // The event keeps the full amplitude 0.41234, while the log line shows four decimals. The
    // count is the one after this slap, 11 + 1.
    const QMap<QString, AnalyticsValue> expected = {{"severity", QStringLiteral("MEDIUM_SHOCK")},
                                                    {"magnitude", 0.41234},
                                                    {"intensity", 0.6},
                                                    {"voice_pack", QStringLiteral("halo")},
                                                    {"total_count", qint64(12)}};
    EXPECT_EQ(event.metadata, expected);
    EXPECT_EQ(
        event.notification,
        (NotificationOptions{"Mac Slapped!", "Severity: MEDIUM_SHOCK with intensity 60%", std::nullopt, "default"}));
}

TEST(SlapReaction, LogRoundsWhileEventBodyTruncates)
{
    ControllerHarness h;
    h.build();
    // An intensity of 0.999 tells the two formats apart: the log rounds 99.9 up to 100%, the
    // notification cuts it to 99%.
    h.slap(slapEvent(SlapSeverity::majorShock, 2.71828, 0.999, {"jerk", "bigHit", "impact"}));

    EXPECT_EQ(h.lines(), Calls{"MAJOR_SHOCK amp=2.7183g vol=100% detectors=bigHit+impact+jerk total=1"});
    ASSERT_EQ(h.events.size(), 1u);
    EXPECT_EQ(h.events[0].notification->body, "Severity: MAJOR_SHOCK with intensity 99%");
}

// The pack is changed between the reaction and its event. Seeing "pain" in the metadata proves
// that the event reads the settings when its task runs and not when the slap is handled.
TEST(SlapReaction, EventReadsPackAndCountWhenItRuns)
{
    ControllerHarness h;
    h.build();
    // The delegate reacts to the count synchronously, before the event's task runs.
    QObject::connect(&h.notifications, &Notifications::slapCountChanged, &h.notifications, [&h] {
        h.settings.setVoicePack(VoicePack(QStringLiteral("pain")));
    });
    h.slap(slapEvent(SlapSeverity::microShock));

    ASSERT_EQ(h.events.size(), 1u);
    const auto& metadata = h.events[0].metadata;
    // Must be asserted first: constFind on a missing key returns the end iterator, which may not
    // be dereferenced.
    ASSERT_TRUE(metadata.contains("voice_pack") && metadata.contains("total_count"));
    EXPECT_EQ(*metadata.constFind("voice_pack"), AnalyticsValue(QStringLiteral("pain")));
    EXPECT_EQ(*metadata.constFind("total_count"), AnalyticsValue(qint64(1)));
}

TEST(SlapReaction, SlapPostedBeforeControllerIsGoneDoesNothing)
{
    ControllerHarness h;
    h.build();
    h.log.calls.clear();
    // Leaves the reaction queued. The controller is destroyed before drain runs the queue, so the
    // posted work must notice that its controller is gone.
    h.controller->handleSlap(slapEvent(SlapSeverity::majorShock));
    h.controller.reset();
    h.drain();
    EXPECT_EQ(h.log.matching("playSlap"), Calls{});
    EXPECT_EQ(h.settings.totalSlapCount(), 0);
}

} // namespace

/*
 * Drives the controller with lid samples, USB events and agent hooks, and checks which of them
 * react, how strongly and with what log line and event. Each source has its own gate: the lid
 * needs its setting and the master switch, while USB and agent reactions need only their own
 * setting. Lid and agent reactions have cooldowns, USB has none. As in the slap tests, settings
 * come before the build, the harness delivers the input, and the results are read from the call
 * log, the printed lines and the events.
 */
#include "ControllerHarness.h"
#include "agent/CodexSoundPack.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

AgentReaction reaction(const QString& event,
                       const std::optional<QString>& variant = std::nullopt,
                       std::optional<QString> toolName = std::nullopt,
                       std::optional<QString> summary = std::nullopt)
{
    // The fixed 2 is the level, which the tests find again as "level=2" in the log line and
    // "(level 2)" in the notification.
    return AgentReaction::assemble(event, std::nullopt, variant, 2, toolName, summary);
}

// The intensity is (velocity - threshold) / 160, held between 0.18 and 1, with thresholds of 25,
// 55 and 95 for the three sensitivities. For gentle, 60 gives 35 / 160 = 0.21875, 185 gives
// exactly 1 and 900 is capped there. At the threshold itself the quotient is 0, so the floor of
// 0.18 applies. Dramatic at 175 gives 80 / 160 = 0.5.
TEST(LidReaction, ThresholdAndIntensityBySensitivity)
{
    struct Case
    {
        LidAngleSensitivity sensitivity;
        double velocity;
        Calls calls; // empty when the sample only publishes
    };
    const Case cases[] = {
        {LidAngleSensitivity::gentle, 24.9, {}},
        {LidAngleSensitivity::gentle, 25, {"playSlap dynamic=1 intensity=0.18 volume=0.8", "haptic 0.18"}},
        {LidAngleSensitivity::gentle, 60, {"playSlap dynamic=1 intensity=0.21875 volume=0.8", "haptic 0.21875"}},
        {LidAngleSensitivity::gentle, 185, {"playSlap dynamic=1 intensity=1 volume=0.8", "haptic 1"}},
        {LidAngleSensitivity::gentle, 900, {"playSlap dynamic=1 intensity=1 volume=0.8", "haptic 1"}},
        {LidAngleSensitivity::medium, 54.9, {}},
        {LidAngleSensitivity::medium, 55, {"playSlap dynamic=1 intensity=0.18 volume=0.8", "haptic 0.18"}},
        {LidAngleSensitivity::dramatic, 94.9, {}},
        {LidAngleSensitivity::dramatic, 175, {"playSlap dynamic=1 intensity=0.5 volume=0.8", "haptic 0.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(rawValue(c.sensitivity)) + " at " + std::to_string(c.velocity));
        ControllerHarness h;
        h.settings.setLidAngleSensorEnabled(true);
        h.settings.setLidAngleSensitivity(c.sensitivity);
        h.build();
        h.log.calls.clear();
        h.lidSample(97, c.velocity);
        Calls expected = c.calls;
        // Only a reacting sample sends an event, so the expected list stays empty for the others.
        if (!expected.empty())
            expected.push_back("track lid_reaction_triggered");
        EXPECT_EQ(h.log.calls, expected);
        EXPECT_EQ(h.lines().size(), c.calls.empty() ? 0u : 1u);
        // Holds in each case, since a sample too slow to react still updates the published
        // velocity.
        EXPECT_EQ(h.controller->lidAngleVelocity(), c.velocity);
    }
}

TEST(LidReaction, LogLineAndEventDescribeTheMovement)
{
    ControllerHarness h;
    h.settings.setLidAngleSensorEnabled(true);
    h.build();
    // Fractions chosen to show the formats: the log rounds 97.4 to 97 and 60.9 to 61, while the
    // notification cuts the velocity to 60.
    h.lidSample(97.4, 60.9);

    EXPECT_EQ(h.lines(), Calls{"LID_ANGLE angle=97deg velocity=61deg/s vol=22%"});
    ASSERT_EQ(h.events.size(), 1u);
    const AnalyticsEvent& event = h.events[0];
    EXPECT_EQ(event.eventName, "lid_reaction_triggered");
    // Fresh settings use the gentle threshold of 25. This is 35.9 / 160 = 0.224375, logged as 22%;
    // the event carries the unrounded value, so the expectation repeats the arithmetic.
    const double intensity = (60.9 - 25) / 160;
    const QMap<QString, AnalyticsValue> expected = {
        {"angle", 97.4}, {"velocity", 60.9}, {"intensity", intensity}, {"voice_pack", QStringLiteral("sexy")}};
    EXPECT_EQ(event.metadata, expected);
    EXPECT_EQ(event.notification,
              (NotificationOptions{"Lid Movement!", "Lid moved with velocity 60 deg/s", std::nullopt, "default"}));
}

// The master switch stops the lid's reaction but not its readings. The velocity of 300 is far
// above any threshold, so only the switch can explain the silence.
TEST(LidReaction, SamplesArePublishedWhateverTheSettings)
{
    ControllerHarness h;
    h.settings.setLidAngleSensorEnabled(true);
    h.settings.setIsEnabled(false);
    // Set before the build, because the controller must report the sensor's state and status
    // before any sample arrives.
    h.parts.lid->found = false;
    h.parts.lid->status = QStringLiteral("No lid angle sensor detected on this Mac.");
    SlapController& controller = h.build();
    EXPECT_FALSE(controller.isLidAngleSensorAvailable());
    EXPECT_EQ(controller.lidAngleStatus(), "No lid angle sensor detected on this Mac.");
    EXPECT_EQ(controller.lidAngle(), 0);

    int angleChanges = 0;
    int statusChanges = 0;
    QObject::connect(&controller, &SlapController::lidAngleChanged, &controller, [&] { ++angleChanges; });
    QObject::connect(&controller, &SlapController::lidAngleStatusChanged, &controller, [&] { ++statusChanges; });
    h.parts.lid->found = true;
    h.lidSample(121, 300, QStringLiteral("Lid fully open"));

    // Read by property name, as a bound interface would. An unknown name yields an invalid
    // QVariant, which converts to 0, an empty string or false, so a renamed property fails here.
    EXPECT_EQ(controller.property("lidAngle").toDouble(), 121);
    EXPECT_EQ(controller.property("lidAngleVelocity").toDouble(), 300);
    EXPECT_EQ(controller.property("lidAngleStatus").toString(), "Lid fully open");
    EXPECT_TRUE(controller.property("isLidAngleSensorAvailable").toBool());
    // One sample carries both angle and velocity, yet the change signal fires just once.
    EXPECT_EQ(angleChanges, 1);
    EXPECT_EQ(statusChanges, 1);
    EXPECT_EQ(h.log.matching("playSlap"), Calls{}); // the master switch is off
    EXPECT_EQ(h.events.size(), 0u);
}

// Lid and slap use the same interval of 0.75 s but each keeps its own last time.
TEST(LidReaction, CooldownIsSharedInLengthButNotInTime)
{
    ControllerHarness h;
    h.settings.setLidAngleSensorEnabled(true);
    h.build();
    const double start = h.clock.now();
    h.lidSample(90, 100);
    h.clock.set(start + 0.1);
    h.slap(slapEvent(SlapSeverity::mediumShock)); // not held back by the lid
    h.clock.set(start + 0.5);
    h.lidSample(90, 100); // within 0.75 s of the lid reaction
    // 0.8 s after the lid reaction but only 0.7 s after the slap, so this sample would be dropped
    // if the slap's time counted for the lid.
    h.clock.set(start + 0.8);
    h.lidSample(90, 100);

    // Two lid reactions and one slap; the lid sample at 0.5 s is missing.
    EXPECT_EQ(h.log.matching("playSlap").size(), 3u);
    EXPECT_EQ(h.events.size(), 3u);
    EXPECT_EQ(h.settings.totalSlapCount(), 1); // lid reactions run no action and do not count
    EXPECT_EQ(h.log.matching("run ").size(), 1u);
    EXPECT_EQ(h.slapCountChanges, 1);
}

// The clock does not move between the two events, so both playing shows that no cooldown applies.
TEST(USBReaction, PlaysOnlyWhileEnabledAtArrivalWithoutCooldown)
{
    ControllerHarness h;
    h.settings.setVolume(0.6f);
    h.build();
    h.log.calls.clear();
    h.parts.usb->onUSBEvent();
    // Drained before the setting changes, so this event is decided while the switch is still off.
    h.drain();
    EXPECT_EQ(h.log.calls, Calls{});

    h.settings.setUsbMoanerEnabled(true);
    h.parts.usb->onUSBEvent();
    h.parts.usb->onUSBEvent();
    h.drain();
    // Both events are queued before the drain. Each reaction posts its analytics as a further
    // task, which lands behind the second event, so both sounds come before both track calls.
    EXPECT_EQ(
        h.log.calls,
        (Calls{
            "playRandom volume=0.6", "playRandom volume=0.6", "track usb_moan_triggered", "track usb_moan_triggered"}));
    // A USB reaction prints no log line, unlike slap, lid and agent reactions.
    EXPECT_EQ(h.lines(), Calls{});
    ASSERT_EQ(h.events.size(), 2u);
    EXPECT_EQ(h.events[0].metadata, (QMap<QString, AnalyticsValue>{{"voice_pack", QStringLiteral("sexy")}}));
    EXPECT_EQ(h.events[0].notification,
              (NotificationOptions{"USB Connection!", "USB moan event triggered.", std::nullopt, "default"}));
}

TEST(SlapControllerRoads, MasterSwitchOffHoldsBackNeitherSlapNorUSB)
{
    // The delegate turns the switch off by stopping the sensors; whatever still arrives reacts.
    struct Case
    {
        const char* name;
        std::function<void(ControllerHarness&)> arrive;
        const char* played;
        const char* event;
    };
    const Case cases[] = {
        {"a slap already on its way to the main thread",
         [](ControllerHarness& h) { h.controller->handleSlap(slapEvent(SlapSeverity::mediumShock)); },
         "playSlap",
         "slap_detected"},
        {"a USB event while the monitor still runs",
         [](ControllerHarness& h) { h.parts.usb->onUSBEvent(); },
         "playRandom",
         "usb_moan_triggered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerHarness h;
        h.settings.setUsbMoanerEnabled(true);
        h.build();
        // Turned off only after the build, so the controller has its callbacks in place and the
        // input can still arrive.
        h.settings.setIsEnabled(false);
        // Only queues the input; the reaction happens in the drain below, when the master switch
        // is already off.
        c.arrive(h);
        h.drain();
        EXPECT_EQ(h.log.matching(c.played).size(), 1u);
        ASSERT_EQ(h.events.size(), 1u);
        EXPECT_EQ(h.events[0].eventName, c.event);
    }
}

// The first case has the master switch on and still stays silent; the second has it off and
// reacts.
TEST(AgentReactions, NeedsItsOwnSwitchNotTheMasterSwitch)
{
    struct Case
    {
        bool codexReactionsEnabled;
        bool isEnabled;
        bool reacts;
    };
    const Case cases[] = {{false, true, false}, {true, false, true}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.codexReactionsEnabled) + std::to_string(c.isEnabled));
        ControllerHarness h;
        h.settings.setCodexReactionsEnabled(c.codexReactionsEnabled);
        h.settings.setIsEnabled(c.isEnabled);
        h.build();
        h.agent(reaction(QStringLiteral("Stop"), QStringLiteral("finished")));
        EXPECT_EQ(h.log.matching("playCodexSound").size(), c.reacts ? 1u : 0u);
        EXPECT_EQ(h.events.size(), c.reacts ? 1u : 0u);
    }
}

// Agent reactions share one last time, but each compares it with the cooldown of its own sound.
TEST(AgentReactions, CooldownComesFromEachProfileAgainstOneTime)
{
    ControllerHarness h;
    h.settings.setCodexReactionsEnabled(true);
    h.build();
    const AgentReaction prompt = reaction(QStringLiteral("UserPromptSubmit"));
    const AgentReaction panic = reaction(QStringLiteral("PostToolUse"), QStringLiteral("panicDelete"));
    const CodexSoundPack& pack = CodexSoundPack::pack(CodexSoundPackID::developerPain);
    // The offsets below depend on these two values, so a changed profile stops the test here
    // instead of confusing the later checks.
    ASSERT_EQ(pack.sound(prompt).cooldown, 0.9);
    ASSERT_EQ(pack.sound(panic).cooldown, 0.65);

    const double start = h.clock.now();
    h.agent(panic);
    h.clock.set(start + 0.5);
    h.agent(prompt); // 0.5 s < 0.9 s: dropped, the time stays
    h.clock.set(start + 0.7);
    // Passing proves two things: the limit is panic's 0.65 s and not prompt's 0.9 s, and the
    // dropped prompt did not become the new start, which would leave only 0.2 s.
    h.agent(panic); // 0.7 s since the first: passes 0.65 s

    const Calls played = h.log.matching("playCodexSound");
    ASSERT_EQ(played.size(), 2u);
    EXPECT_NE(played[1].find("sound=pain_panic_delete"), std::string::npos);
    EXPECT_EQ(h.lines().size(), 2u);
    EXPECT_EQ(h.events.size(), 2u);
}

TEST(AgentReactions, MissingAgentSoundFallsBackToSlapClipAtCappedVolume)
{
    struct Case
    {
        const char* variant;
        float volume;
        const char* fallback;
    };
    const Case cases[] = {
        {"buildFailed", 0.8f, "playSlap dynamic=1 intensity=0.68 volume=0.88"},
        {"panicDelete", 0.9f, "playSlap dynamic=1 intensity=1 volume=1"}, // 0.9 × 1.2 is capped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        ControllerHarness h;
        h.settings.setCodexReactionsEnabled(true);
        h.settings.setVolume(c.volume);
        h.parts.player->hasCodexSounds = false;
        h.build();
        h.log.calls.clear();
        h.agent(reaction(QStringLiteral("PostToolUse"), QString::fromLatin1(c.variant)));
        ASSERT_GE(h.log.calls.size(), 2u);
        // The failed attempt is logged as well, so the fallback is the second call.
        EXPECT_EQ(h.log.calls[0].rfind("playCodexSound pack=developerPain", 0), 0u);
        EXPECT_EQ(h.log.calls[1], c.fallback);
    }
}

// An effect runs only if the profile asks for it and its setting is on. The order is shake, screen
// flash, brightness, haptic. Unlike a slap, an agent reaction runs no action and changes no count,
// so neither appears in the expected list.
TEST(AgentReactions, EffectsNeedProfileFlagAndSettingInAgentOrder)
{
    struct Case
    {
        const char* name;
        bool allSettingsOn;
        Calls effects;
    };
    const Case cases[] = {
        {"all on", true, {"shake 1", "screenFlash 1", "brightness 1", "haptic 1"}},
        {"only haptics on (the default)", false, {"haptic 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerHarness h;
        h.settings.setCodexReactionsEnabled(true);
        h.settings.setScreenShakeEnabled(c.allSettingsOn);
        h.settings.setScreenFlashEnabled(c.allSettingsOn);
        h.settings.setBrightnessFlashEnabled(c.allSettingsOn);
        h.build();
        h.log.calls.clear();
        h.agent(reaction(QStringLiteral("PostToolUse"), QStringLiteral("panicDelete"))); // all four flags
        Calls expected = {"playCodexSound pack=developerPain sound=pain_panic_delete dynamic=1 volume=0.8"};
        expected.insert(expected.end(), c.effects.begin(), c.effects.end());
        expected.push_back("track codex_reaction_triggered");
        EXPECT_EQ(h.log.calls, expected);
    }

    // The reverse check: shake and brightness are switched on in the settings, but this profile
    // does not ask for them.
    ControllerHarness h;
    h.settings.setCodexReactionsEnabled(true);
    h.settings.setScreenShakeEnabled(true);
    h.settings.setBrightnessFlashEnabled(true);
    h.build();
    h.agent(reaction(QStringLiteral("SessionStart"))); // a profile with haptics only
    EXPECT_EQ(h.log.matching("shake"), Calls{});
    EXPECT_EQ(h.log.matching("brightness"), Calls{});
    EXPECT_EQ(h.log.matching("haptic").size(), 1u);
}

// A line break in the sender's text is printed as a backslash and an n, so one reaction stays one
// log line and later text cannot pass for an entry of its own. The unknown variant falls back to
// the pack's generic failure sound.
TEST(AgentReactions, LogLineEscapesTheSendersTexts)
{
    ControllerHarness h;
    h.settings.setCodexReactionsEnabled(true);
    h.settings.setCodexSoundPack(CodexSoundPackID::horrorGlitch);
    h.build();
    h.agent(reaction(QStringLiteral("PostToolUse"), QStringLiteral("oops\n[Bonkly] forged")));

    // Compares the raw output, including the prefix and the single real line break at the end.
    EXPECT_EQ(h.capture.raw(),
              "[Bonkly] Codex reaction hook=PostToolUse variant=oops\\n[Bonkly] forged pack=horrorGlitch "
              "sound=glitch_generic_failure level=2\n");
}

// A summary is sent only if it matches a known description exactly, including case; anything else
// becomes null, because a command line may hold private data. The tool name is passed on.
TEST(AgentReactions, EventSendsOnlyTheHookScriptsOwnSummaries)
{
    struct Case
    {
        const char* name;
        std::optional<QString> toolName;
        std::optional<QString> summary;
        AnalyticsValue expectedToolName;
        AnalyticsValue expectedSummary;
    };
    const Case cases[] = {
        {"absent texts are null", std::nullopt, std::nullopt, nullptr, nullptr},
        {"a fixed description is sent", QStringLiteral("Bash"), QStringLiteral("build failed"), "Bash", "build failed"},
        {"a command is not",
         QStringLiteral("Bash"),
         QStringLiteral("curl -u admin:hunter2 https://x"),
         "Bash",
         nullptr},
        {"nor a near miss", std::nullopt, QStringLiteral("Build failed"), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerHarness h;
        h.settings.setCodexReactionsEnabled(true);
        h.build();
        h.agent(reaction(QStringLiteral("PostToolUse"), QStringLiteral("buildFailed"), c.toolName, c.summary));
        ASSERT_EQ(h.events.size(), 1u);
        const AnalyticsEvent& event = h.events[0];
        EXPECT_EQ(event.eventName, "codex_reaction_triggered");
        // A withheld or absent text keeps its key with a null value, so the map has the same six
        // keys in each case.
        const QMap<QString, AnalyticsValue> expected = {{"event", QStringLiteral("PostToolUse")},
                                                        {"hook", QStringLiteral("PostToolUse")},
                                                        {"variant", QStringLiteral("buildFailed")},
                                                        {"level", qint64(2)},
                                                        {"tool_name", c.expectedToolName},
                                                        {"summary", c.expectedSummary}};
        EXPECT_EQ(event.metadata, expected);
        EXPECT_EQ(
            event.notification,
            (NotificationOptions{"Codex Reacted!", "Codex event: PostToolUse (level 2)", std::nullopt, "default"}));
    }
}

} // namespace

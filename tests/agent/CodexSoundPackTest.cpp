/*
 * Checks which CodexHookSound a reaction gets from a pack. Reactions are assembled from event,
 * hook and variant text, and sound() then looks in one of three tables of the pack: tool outcomes,
 * stop outcomes, or the other hooks. The tests cover the catalogue and the tables themselves, then
 * the profile chosen case by case, the panic sound, and the order of fallbacks when an entry is
 * lacking. Built packs are shared objects held by the catalogue, so a test that needs gaps makes
 * its own pack.
 */
#include "agent/CodexSoundPack.h"

#include <QSet>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using ID = CodexSoundPackID;

std::string text(QStringView value)
{
    return value.toString().toStdString();
}

// Level, tool name and summary stay fixed, because the profile does not depend on them. With no
// hook given, it is worked out from the event: stuck leads to the blocked stop sound.
AgentReaction reaction(const QString& event, const std::optional<QString>& hook, const std::optional<QString>& variant)
{
    return AgentReaction::assemble(event, hook, variant, 1, std::nullopt, std::nullopt);
}

// Here the hook name is also the event, so the outcome has to come from the variant text.
AgentReaction hookScriptReaction(const QString& hook, const QString& variant)
{
    return reaction(hook, hook, variant);
}

// Checks the fields one at a time, so a failure shows which part of the profile differs.
void expectSound(const CodexHookSound& actual, const CodexHookSound& expected)
{
    EXPECT_EQ(actual.category, expected.category);
    EXPECT_NEAR(actual.intensity, expected.intensity, 1e-9);
    // The multiplier is a float, whose steps near 1 are about 1e-7, so the tolerance is wider than
    // for the double above.
    EXPECT_NEAR(actual.volumeMultiplier, expected.volumeMultiplier, 1e-6);
    EXPECT_DOUBLE_EQ(actual.cooldown, expected.cooldown);
    EXPECT_EQ(actual.shake, expected.shake);
    EXPECT_EQ(actual.flash, expected.flash);
    EXPECT_EQ(actual.brightness, expected.brightness);
    EXPECT_EQ(actual.haptic, expected.haptic);
}

} // namespace

TEST(CodexSoundPack, CatalogueHoldsEveryPackUnderItsOwnId)
{
    struct Case
    {
        ID id;
        const char* displayName;
        const char* slug;
    };
    // clang-format off
    const Case cases[] = {
        {ID::appleNative,         "Apple Native / Premium Minimal", "apple"},
        {ID::developerPain,       "Developer Pain Pack",            "pain"},
        {ID::aiIntern,            "AI Intern Pack",                 "intern"},
        {ID::toxicSeniorEngineer, "Toxic Senior Engineer Pack",     "senior"},
        {ID::founderMode,         "Founder Mode",                   "founder"},
        {ID::cyberpunkHacker,     "Cyberpunk Hacker Pack",          "cyber"},
        {ID::cuteAnimeAssistant,  "Cute Anime Assistant Pack",      "anime"},
        {ID::horrorGlitch,        "Horror Glitch Pack",             "glitch"},
    };
    // clang-format on
    ASSERT_EQ(CodexSoundPack::all().size(), 8);
    // A set drops repeats, so its size reaches the number of packs only if no two share a
    // description.
    QSet<QString> descriptions;
    for (const Case& c : cases) {
        SCOPED_TRACE(text(rawValue(c.id)));
        const CodexSoundPack& pack = CodexSoundPack::pack(c.id);
        // Compares addresses: pack() has to return the entry held by all(), not a copy of it.
        EXPECT_EQ(&pack, &CodexSoundPack::all().find(c.id).value());
        EXPECT_EQ(pack.id, c.id);
        EXPECT_EQ(pack.displayName, QString::fromUtf8(c.displayName));
        // The slug shows that the sounds belong to this pack: developerPain must give
        // pain_session_start.
        EXPECT_EQ(pack.sound(reaction("SessionStart", std::nullopt, std::nullopt)).category,
                  QString::fromUtf8(c.slug) + "_session_start");
        descriptions.insert(pack.description);
    }
    EXPECT_EQ(descriptions.size(), 8);
    EXPECT_EQ(CodexSoundPack::pack(ID::developerPain).description,
              "Tiny hmms, compile sobs, repeated-error despair, and a relieved green build sound.");
    EXPECT_EQ(fromRawValue<CodexSoundPackID>(QStringLiteral("developerPain")), ID::developerPain);
    // Raw values are matched by case, so the capitalised form is not an id.
    EXPECT_FALSE(fromRawValue<CodexSoundPackID>(QStringLiteral("DeveloperPain")));
}

TEST(CodexSoundPack, FallbackIsTheDeveloperPainPackBuiltOnItsOwn)
{
    const CodexSoundPack& fallback = CodexSoundPack::fallback();
    EXPECT_EQ(fallback, CodexSoundPack::all().value(ID::developerPain));
    // Equal in content but a separate object, so the fallback does not point into the catalogue.
    EXPECT_NE(&fallback, &CodexSoundPack::pack(ID::developerPain));
    EXPECT_EQ(&fallback, &CodexSoundPack::fallback());
}

TEST(CodexSoundPack, EveryBuiltPackCoversEachHookAndOutcomeOnce)
{
    for (const ID id : allCases<ID>) {
        SCOPED_TRACE(text(rawValue(id)));
        const CodexSoundPack& pack = CodexSoundPack::pack(id);
        EXPECT_EQ(pack.baseHooks.size(), 6);
        // postToolUse and stop are absent because their sounds depend on the outcome and sit in
        // the two variant tables.
        EXPECT_FALSE(pack.baseHooks.contains(CodexHookEvent::postToolUse));
        EXPECT_FALSE(pack.baseHooks.contains(CodexHookEvent::stop));
        EXPECT_EQ(pack.postToolVariants.size(), 9);
        EXPECT_EQ(pack.stopVariants.size(), 5);

        QList<CodexHookSound> sounds = pack.baseHooks.values();
        sounds += pack.postToolVariants.values();
        sounds += pack.stopVariants.values();
        QSet<QString> categories;
        // Takes the text before the first underscore, so pain_session_start gives pain_. As the
        // prefix is read from the pack itself, the loop checks consistency, not a particular slug.
        const QString prefix = pack.baseHooks.value(CodexHookEvent::sessionStart).category.section(u'_', 0, 0) + u'_';
        for (const CodexHookSound& sound : sounds) {
            SCOPED_TRACE(sound.category.toStdString());
            EXPECT_TRUE(sound.category.startsWith(prefix));
            EXPECT_TRUE(sound.haptic);
            EXPECT_GE(sound.intensity, 0.0);
            EXPECT_LE(sound.intensity, 1.0);
            categories.insert(sound.category);
        }
        // 6 base hooks, 9 tool outcomes and 5 stop outcomes make 20, so a category used twice
        // would leave the set smaller.
        EXPECT_EQ(categories.size(), 20);
        // Full intensity is kept for the panic sound, so repeated failure must stay under 1.0.
        EXPECT_LT(pack.postToolVariants.value(CodexPostToolVariant::repeatedFailure).intensity, 1.0);
    }
}

TEST(CodexSoundPack, ReactionsGetTheProfileOfTheirPackHookAndOutcome)
{
    using Text = std::optional<QString>;
    const Text none;
    // Rows with semantic events such as stuck or testsPassed give no hook or variant, so they test
    // the derivation as well as the profile. For example, stuck becomes a blocked stop, which the
    // minimal pack plays at 0.50 without shake or flash. Packs can differ on the same outcome: a
    // network error shakes under cyberpunkHacker but not under developerPain.
    struct Case
    {
        const char* name;
        ID pack;
        AgentReaction reaction;
        // Filled by position, so the rows depend on the field order of CodexHookSound. Swapping
        // two of its flags would still compile but compare the wrong ones.
        CodexHookSound expected;
    };
    // Columns of the expected profile: category, intensity, volume, cooldown, shake, flash, brightness, haptic.
    // clang-format off
    const Case cases[] = {
        {"build failure shakes and flashes", ID::developerPain, hookScriptReaction("PostToolUse", "buildFailed"),
         {"pain_build_failed", 0.68, 1.1f, 0.75, true, true, false, true}},
        {"minimal pack stays calm on failure", ID::appleNative, hookScriptReaction("PostToolUse", "buildFailed"),
         {"apple_build_failed", 0.50, 0.85f, 0.75, false, false, false, true}},
        {"minimal pack blocked stop", ID::appleNative, reaction("stuck", none, none),
         {"apple_stop_blocked", 0.50, 0.85f, 0.8, false, false, false, true}},
        {"no shake but flash on failure", ID::cuteAnimeAssistant, hookScriptReaction("PostToolUse", "buildFailed"),
         {"anime_build_failed", 0.56, 1.1f, 0.75, false, true, false, true}},
        {"no shake but flash when blocked", ID::cuteAnimeAssistant, hookScriptReaction("Stop", "blocked"),
         {"anime_stop_blocked", 0.56, 1.1f, 0.8, false, true, false, true}},
        {"unimpressed tool success", ID::toxicSeniorEngineer, reaction("testsPassed", none, none),
         {"senior_post_success", 0.42, 0.95f, 0.55, false, false, false, true}},
        {"unimpressed stop success", ID::toxicSeniorEngineer, reaction("finished", none, none),
         {"senior_stop_success", 0.42, 0.95f, 0.5, false, false, false, true}},
        {"founder success shakes", ID::founderMode, hookScriptReaction("PostToolUse", "success"),
         {"founder_post_success", 0.78, 0.95f, 0.55, true, true, true, true}},
        {"founder stop success shakes", ID::founderMode, reaction("finished", none, none),
         {"founder_stop_success", 0.78, 0.95f, 0.5, true, true, true, true}},
        {"session start ignores the variant text", ID::developerPain, reaction("SessionStart", "SessionStart", "panic"),
         {"pain_session_start", 0.28, 0.7f, 1.2, false, false, false, true}},
        {"prompt", ID::aiIntern, reaction("userPromptSubmitted", none, none),
         {"intern_prompt_submit", 0.34, 0.7f, 0.9, false, false, false, true}},
        {"tool start", ID::cyberpunkHacker, reaction("thinking", none, none),
         {"cyber_tool_start", 0.32, 0.7f, 0.9, false, false, false, true}},
        {"minimal permission request", ID::appleNative, reaction("permissionRequest", none, none),
         {"apple_permission_request", 0.34, 0.85f, 0.8, false, false, false, true}},
        {"horror permission request flashes", ID::horrorGlitch, reaction("PermissionRequest", none, none),
         {"glitch_permission_request", 0.38, 0.85f, 0.8, false, true, false, true}},
        {"compaction starts", ID::developerPain, reaction("compacting", none, none),
         {"pain_compact_start", 0.28, 0.7f, 1.2, false, false, false, true}},
        {"compaction done", ID::founderMode, reaction("PostCompact", none, none),
         {"founder_compact_done", 0.37, 0.7f, 1.2, false, false, false, true}},
        {"tests failed", ID::horrorGlitch, hookScriptReaction("PostToolUse", "testsFailed"),
         {"glitch_tests_failed", 0.70, 1.1f, 0.75, true, true, false, true}},
        {"horror repeated failure is the strongest below panic", ID::horrorGlitch, reaction("repeatedFailure", none, none),
         {"glitch_repeated_failure", 0.92, 1.18f, 0.7, true, true, true, true}},
        {"minimal repeated failure", ID::appleNative, hookScriptReaction("PostToolUse", "repeatedFailure"),
         {"apple_repeated_failure", 0.68, 0.93f, 0.7, true, true, false, true}},
        {"timeout", ID::developerPain, hookScriptReaction("PostToolUse", "timeout"),
         {"pain_timeout", 0.68, 1.1f, 0.9, true, false, false, true}},
        {"permission denied flashes", ID::toxicSeniorEngineer, hookScriptReaction("PostToolUse", "permissionDenied"),
         {"senior_permission_denied", 0.64, 1.1f, 0.8, true, true, false, true}},
        {"network error shakes the hacker", ID::cyberpunkHacker, hookScriptReaction("PostToolUse", "networkError"),
         {"cyber_network_error", 0.66, 1.1f, 0.85, true, false, false, true}},
        {"network error leaves others still", ID::developerPain, hookScriptReaction("PostToolUse", "networkError"),
         {"pain_network_error", 0.68, 1.1f, 0.85, false, false, false, true}},
        {"unknown outcome", ID::developerPain, reaction("PostToolUse", none, none),
         {"pain_generic_failure", 0.60, 1.1f, 0.8, true, false, false, true}},
        {"founder needs the user", ID::founderMode, hookScriptReaction("Stop", "needsUser"),
         {"founder_stop_needs_user", 0.50, 0.85f, 0.8, false, true, false, true}},
        {"gave up", ID::developerPain, hookScriptReaction("Stop", "gaveUp"),
         {"pain_stop_gave_up", 0.74, 1.1f, 0.8, true, true, false, true}},
        {"plain stop is idle", ID::developerPain, reaction("Stop", none, none),
         {"pain_stop_idle", 0.28, 0.7f, 1.0, false, false, false, true}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectSound(CodexSoundPack::pack(c.pack).sound(c.reaction), c.expected);
    }
}

TEST(CodexSoundPack, LevelPlaysNoPartInTheLookup)
{
    const CodexSoundPack& pack = CodexSoundPack::pack(ID::developerPain);
    for (const double level : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(level);
        // At level 3 the same entry must come back as at level 1: severity is not folded into the
        // intensity or volume here.
        const AgentReaction severe =
            AgentReaction::assemble("PostToolUse", "PostToolUse", "buildFailed", level, "Bash", "make");
        EXPECT_EQ(pack.sound(severe), pack.postToolVariants.value(CodexPostToolVariant::buildFailed));
    }
}

TEST(CodexSoundPack, PanicDeleteIsAtFullStrengthInEveryPack)
{
    for (const ID id : allCases<ID>) {
        SCOPED_TRACE(text(rawValue(id)));
        // The outcome comes from the event word panic; the variant text default must not push it
        // aside.
        const CodexHookSound sound = CodexSoundPack::pack(id).sound(reaction("panic", std::nullopt, "default"));
        EXPECT_TRUE(sound.category.endsWith("_panic_delete"));
        EXPECT_DOUBLE_EQ(sound.intensity, 1.0);
        // Compared as float, since 1.2 has no exact binary form and the double 1.2 differs from
        // 1.2f.
        EXPECT_FLOAT_EQ(sound.volumeMultiplier, 1.2f);
        EXPECT_DOUBLE_EQ(sound.cooldown, 0.65);
        EXPECT_TRUE(sound.shake && sound.flash && sound.brightness && sound.haptic);
    }
}

TEST(CodexSoundPack, PackWithMissingEntriesFallsBackToIdleGenericFailureThenGeneric)
{
    // The two profiles differ from each other and from the generic sound, so an equality below can
    // hold only if the right entry was chosen.
    const CodexHookSound idle{"custom_idle", 0.1, 0.5f, 2.0, false, false, false, false};
    const CodexHookSound genericFailure{"custom_failure", 0.9, 0.5f, 2.0, true, false, false, false};
    // A default-built pack has no entries; only the two that serve as fallbacks are added.
    CodexSoundPack partial;
    partial.stopVariants.insert(CodexStopVariant::idle, idle);
    partial.postToolVariants.insert(CodexPostToolVariant::genericFailure, genericFailure);
    const CodexSoundPack empty;

    const AgentReaction blocked = reaction("stuck", std::nullopt, std::nullopt);
    const AgentReaction buildFailed = reaction("buildFailed", std::nullopt, std::nullopt);
    const AgentReaction sessionStart = reaction("SessionStart", std::nullopt, std::nullopt);

    // The pack has no blocked entry, so the lookup falls to the idle stop sound. A missing tool
    // outcome falls to genericFailure in the same way.
    EXPECT_EQ(partial.sound(blocked), idle);
    EXPECT_EQ(partial.sound(buildFailed), genericFailure);
    // A base hook has no substitute within the pack, so a missing one goes directly to the generic
    // sound, although this pack does hold other entries.
    EXPECT_EQ(partial.sound(sessionStart), CodexSoundPack::genericSound());
    for (const AgentReaction& r : {blocked, buildFailed, sessionStart})
        EXPECT_EQ(empty.sound(r), CodexSoundPack::genericSound());

    // Pins the last resort itself, since the checks above compare with whatever genericSound()
    // returns.
    expectSound(CodexSoundPack::genericSound(), {"generic", 0.35, 1.0f, 0.8, false, false, false, true});
}

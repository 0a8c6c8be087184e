/*
 * Builds the sound packs and picks the profile for a reaction. Each pack starts as a row of the
 * parameter table, which build() expands into three maps: one for the plain hooks, one for tool
 * outcomes and one for stop outcomes. The finished packs are made once, kept for the whole run and
 * handed out by reference. sound() then looks in the map that belongs to the reaction's hook and
 * falls back step by step, so it has a result for any reaction.
 */
#include "agent/CodexSoundPack.h"

#include <QStringView>
#include <algorithm>

namespace {

// One row of the table from which a whole pack is derived. The texts are views of string literals
// and are copied into strings when the pack is built.
struct PackParameters
{
    CodexSoundPackID id;
    QStringView displayName;
    // Prefix of the pack's clip categories: "pain" with "_build_failed" gives "pain_build_failed".
    QStringView slug;
    QStringView description;
    // Not the last word on effects: repeated failures and risky deletions shake in each pack, and
    // network errors go by the pack's id instead.
    bool shakeOnFailure;
    bool flashOnSuccess;
    // These three are base intensities from 0 to 1; build() adds small offsets to them for single
    // events, so they need some distance from both ends.
    double calm;
    double failure;
    double success;
};

// clang-format off
constexpr PackParameters packParameters[] = {
    {CodexSoundPackID::appleNative, u"Apple Native / Premium Minimal", u"apple",
     u"Soft system-like taps, restrained failure cues, and clean success chimes.",
     false, false, 0.22, 0.50, 0.44},
    {CodexSoundPackID::developerPain, u"Developer Pain Pack", u"pain",
     u"Tiny hmms, compile sobs, repeated-error despair, and a relieved green build sound.",
     true, true, 0.28, 0.68, 0.62},
    {CodexSoundPackID::aiIntern, u"AI Intern Pack", u"intern",
     u"Eager beeps, nervous permission asks, apologetic failures, and overjoyed success.",
     true, true, 0.30, 0.58, 0.68},
    {CodexSoundPackID::toxicSeniorEngineer, u"Toxic Senior Engineer Pack", u"senior",
     u"Dry review pings, judgemental errors, and extremely unimpressed blocked endings.",
     true, false, 0.24, 0.64, 0.42},
    {CodexSoundPackID::founderMode, u"Founder Mode", u"founder",
     u"Urgent build energy, launch-bell wins, and dramatic panic for risky deletions.",
     true, true, 0.34, 0.72, 0.78},
    {CodexSoundPackID::cyberpunkHacker, u"Cyberpunk Hacker Pack", u"cyber",
     u"Terminal chirps, neon failures, network dropouts, and synthetic victory stabs.",
     true, true, 0.30, 0.66, 0.66},
    {CodexSoundPackID::cuteAnimeAssistant, u"Cute Anime Assistant Pack", u"anime",
     u"Bright prompt chirps, worried oops sounds, and sparkly completion cues.",
     false, true, 0.30, 0.56, 0.70},
    {CodexSoundPackID::horrorGlitch, u"Horror Glitch Pack", u"glitch",
     u"Uneasy static, corrupted failures, hostile timeouts, and cold silent endings.",
     true, true, 0.26, 0.74, 0.50},
};
// clang-format on

const PackParameters& parametersOf(CodexSoundPackID id)
{
    // The result is used without a check for "not found", so each id must have a row in the table.
    return *std::find_if(
        std::begin(packParameters), std::end(packParameters), [id](const PackParameters& p) { return p.id == id; });
}

CodexSoundPack buildFrom(const PackParameters& p)
{
    return CodexSoundPack::build(p.id,
                                 p.displayName.toString(),
                                 p.description.toString(),
                                 p.slug.toString(),
                                 p.shakeOnFailure,
                                 p.flashOnSuccess,
                                 p.calm,
                                 p.failure,
                                 p.success);
}

// Every built profile taps the trackpad.
struct ProfileMaker
{
    // A reference, so the maker must not outlive the string it was given; build() uses it as a
    // local only.
    const QString& slug;

    CodexHookSound operator()(QStringView suffix,
                              double intensity,
                              float volume,
                              double cooldown,
                              bool shake,
                              bool flash,
                              bool brightness) const
    {
        // The order must follow the fields of CodexHookSound, where several neighbours share a
        // type and a swap would still compile. The final true is the haptic flag.
        return {slug + suffix.toString(), intensity, volume, cooldown, shake, flash, brightness, true};
    }
};

// Returns a reference into the map or to the fallback itself, without copying, so both must
// outlive the use of the result.
template <class Key>
const CodexHookSound& entryOr(const QMap<Key, CodexHookSound>& map, Key key, const CodexHookSound& otherwise)
{
    const auto found = map.constFind(key);
    return found != map.constEnd() ? *found : otherwise;
}

} // namespace

CodexSoundPack CodexSoundPack::build(CodexSoundPackID id,
                                     const QString& displayName,
                                     const QString& description,
                                     const QString& slug,
                                     bool shakeOnFailure,
                                     bool flashOnSuccess,
                                     double calm,
                                     double failure,
                                     double success)
{
    using Hook = CodexHookEvent;
    using Post = CodexPostToolVariant;
    using Stop = CodexStopVariant;
    using ID = CodexSoundPackID;

    // Some packs differ in ways the table has no column for; these flags carry those exceptions,
    // so a new pack gets the common behaviour unless it is added here.
    const bool minimal = id == ID::appleNative;
    const bool founder = id == ID::founderMode;
    const bool horror = id == ID::horrorGlitch;
    const bool cyber = id == ID::cyberpunkHacker;
    // Multipliers of the user's volume, not absolute levels. The minimal pack is softer at both
    // ends: 0.55 and 0.85 against 0.7 and 1.1.
    const float quiet = minimal ? 0.55f : 0.7f;
    const float loud = minimal ? 0.85f : 1.1f;
    const ProfileMaker profile{slug};

    CodexSoundPack pack;
    pack.id = id;
    pack.displayName = displayName;
    pack.description = description;

    // clang-format off
    pack.baseHooks = {
        {Hook::sessionStart,      profile(u"_session_start",      calm,        quiet, 1.2, false, false,            false)},
        {Hook::userPromptSubmit,  profile(u"_prompt_submit",      calm + 0.04, quiet, 0.9, false, false,            false)},
        {Hook::preToolUse,        profile(u"_tool_start",         calm + 0.02, quiet, 0.9, false, false,            false)},
        {Hook::permissionRequest, profile(u"_permission_request", calm + 0.12, 0.85f, 0.8, false, founder || horror, false)},
        {Hook::preCompact,        profile(u"_compact_start",      calm,        quiet, 1.2, false, false,            false)},
        {Hook::postCompact,       profile(u"_compact_done",       calm + 0.03, quiet, 1.2, false, false,            false)},
    };
    // Repeated failure is raised above a single one and capped: a failure level of 0.68 gives an
    // intensity of 0.86, and a loud volume of 1.1 gives 1.18, under the cap of 1.2. Failed tests
    // and generic failures lie slightly below the base, at 0.64 and 0.60 in the same pack. A risky
    // deletion ignores the pack's levels and uses full intensity, the highest volume and all
    // effects.
    pack.postToolVariants = {
        {Post::success,          profile(u"_post_success",      success,                       0.95f, 0.55, founder,        flashOnSuccess, flashOnSuccess)},
        {Post::buildFailed,      profile(u"_build_failed",      failure,                       loud,  0.75, shakeOnFailure, !minimal,       false)},
        {Post::testsFailed,      profile(u"_tests_failed",      failure - 0.04,                loud,  0.75, shakeOnFailure, horror,         false)},
        {Post::repeatedFailure,  profile(u"_repeated_failure",  std::min(failure + 0.18, 1.0), std::min(loud + 0.08f, 1.2f),
                                                                                                      0.7,  true,           true,           founder || horror)},
        {Post::timeout,          profile(u"_timeout",           failure,                       loud,  0.9,  shakeOnFailure, false,          false)},
        {Post::permissionDenied, profile(u"_permission_denied", failure,                       loud,  0.8,  shakeOnFailure, true,           false)},
        {Post::networkError,     profile(u"_network_error",     failure,                       loud,  0.85, cyber || horror, false,         false)},
        {Post::panicDelete,      profile(u"_panic_delete",      1.0,                           1.2f,  0.65, true,           true,           true)},
        {Post::genericFailure,   profile(u"_generic_failure",   failure - 0.08,                loud,  0.8,  shakeOnFailure, false,          false)},
    };
    // Giving up is a little stronger than being blocked, 0.74 against 0.68 at a failure level of
    // 0.68. Waiting for the user builds on the calm level instead, and idle, the quietest entry,
    // also serves as the fallback in sound().
    pack.stopVariants = {
        {Stop::success,   profile(u"_stop_success",    success,        0.95f, 0.5, founder,        flashOnSuccess, flashOnSuccess)},
        {Stop::blocked,   profile(u"_stop_blocked",    failure,        loud,  0.8, shakeOnFailure, !minimal,       false)},
        {Stop::needsUser, profile(u"_stop_needs_user", calm + 0.16,    0.85f, 0.8, false,          founder,        false)},
        {Stop::gaveUp,    profile(u"_stop_gave_up",    failure + 0.06, loud,  0.8, shakeOnFailure, true,           false)},
        {Stop::idle,      profile(u"_stop_idle",       calm,           quiet, 1.0, false,          false,          false)},
    };
    // clang-format on
    return pack;
}

CodexSoundPack CodexSoundPack::make(CodexSoundPackID id)
{
    return buildFrom(parametersOf(id));
}

// Built at the first call, and constant from then on, so references into the catalogue stay valid
// until the program ends.
const QMap<CodexSoundPackID, CodexSoundPack>& CodexSoundPack::all()
{
    static const QMap<CodexSoundPackID, CodexSoundPack> catalogue = [] {
        QMap<CodexSoundPackID, CodexSoundPack> packs;
        // Goes through the list of ids rather than the table, so an id in that list without a
        // table row would already fail here.
        for (const CodexSoundPackID id : allCases<CodexSoundPackID>)
            packs.insert(id, make(id));
        return packs;
    }();
    return catalogue;
}

const CodexSoundPack& CodexSoundPack::fallback()
{
    // A separate copy, not an entry of the catalogue, so it does not depend on what the catalogue
    // contains.
    static const CodexSoundPack developerPain = make(CodexSoundPackID::developerPain);
    return developerPain;
}

const CodexSoundPack& CodexSoundPack::pack(CodexSoundPackID id)
{
    const auto& packs = all();
    const auto found = packs.constFind(id);
    // Both branches refer to static objects, so the caller may keep the reference.
    return found != packs.constEnd() ? *found : fallback();
}

const CodexHookSound& CodexSoundPack::genericSound()
{
    // The category carries no pack prefix, as this profile belongs to no pack; it is the last
    // resort when a pack's map lacks both the wanted entry and its fallback.
    static const CodexHookSound generic{QStringLiteral("generic"), 0.35, 1.0f, 0.8, false, false, false, true};
    return generic;
}

// Returns a copy, so the result does not depend on the lifetime of this pack.
CodexHookSound CodexSoundPack::sound(const AgentReaction& reaction) const
{
    const CodexHookSound& generic = genericSound();
    switch (reaction.hook) {
    case CodexHookEvent::stop:
        // Looks for the exact outcome, then for idle, then takes the generic sound. The inner
        // lookup is evaluated first, even when the outer one succeeds.
        return entryOr(stopVariants, reaction.stopVariant, entryOr(stopVariants, CodexStopVariant::idle, generic));
    case CodexHookEvent::postToolUse:
        // Same order as for stop, with the generic failure as the second choice, so an outcome the
        // pack lacks sounds like a failure.
        return entryOr(postToolVariants,
                       reaction.postToolVariant,
                       entryOr(postToolVariants, CodexPostToolVariant::genericFailure, generic));
    // The remaining hooks have no variants, so a single lookup with the generic sound behind it is
    // enough.
    default:
        return entryOr(baseHooks, reaction.hook, generic);
    }
}

#pragma once

#include "agent/AgentReaction.h"
#include "agent/CodexHookEvent.h"
#include "agent/CodexHookSound.h"
#include "agent/CodexPostToolVariant.h"
#include "agent/CodexSoundPackID.h"
#include "agent/CodexStopVariant.h"

#include <QMap>
#include <QString>

// One agent sound pack: a sound profile for every hook event and outcome. A plain value; the catalogue
// of all packs is built once per process (thread-safe first use) and read-only afterwards, so it may be
// read from any thread.
struct CodexSoundPack
{
    CodexSoundPackID id = CodexSoundPackID::developerPain;
    QString displayName;
    QString description;
    QMap<CodexHookEvent, CodexHookSound> baseHooks; // every hook but postToolUse and stop
    QMap<CodexPostToolVariant, CodexHookSound> postToolVariants;
    QMap<CodexStopVariant, CodexHookSound> stopVariants;

    // Derives all twenty profiles of a pack from its few parameters; slug is the category prefix.
    static CodexSoundPack build(CodexSoundPackID id,
                                const QString& displayName,
                                const QString& description,
                                const QString& slug,
                                bool shakeOnFailure,
                                bool flashOnSuccess,
                                double calmIntensity,
                                double failureIntensity,
                                double successIntensity);

    // The pack for an id, built from the built-in parameter table.
    static CodexSoundPack make(CodexSoundPackID id);

    // All eight packs by id.
    static const QMap<CodexSoundPackID, CodexSoundPack>& all();
    // The developerPain pack, built on its own.
    static const CodexSoundPack& fallback();
    // The catalogue's pack for the id, or the fallback when the catalogue lacks it.
    static const CodexSoundPack& pack(CodexSoundPackID id);
    // The last-resort profile: "generic", haptic only.
    static const CodexHookSound& genericSound();

    // The profile for a reaction, chosen by its hook and variants only; never absent.
    CodexHookSound sound(const AgentReaction& reaction) const;

    bool operator==(const CodexSoundPack&) const = default;
};

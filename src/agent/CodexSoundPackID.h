/*
 * Defines the ids of the agent sound packs and ties each one to its text. rawValue turns an id
 * into that text, and the allCases specialisation lists the ids for code that walks them. A new
 * pack has to be added to the enum, the switch and the list together.
 */
#pragma once

#include "common/EnumCases.h"

#include <QStringView>
#include <array>

// The agent sound packs. The raw value is the stored "codexSoundPack" text and the folder name of the
// pack's clips.
enum class CodexSoundPackID
{
    appleNative,
    developerPain,
    aiIntern,
    toxicSeniorEngineer,
    founderMode,
    cyberpunkHacker,
    cuteAnimeAssistant,
    horrorGlitch
};

// The texts are written out by hand, so a renamed case keeps stored settings and clip folders
// working as long as its text here stays unchanged.
constexpr QStringView rawValue(CodexSoundPackID id)
{
    switch (id) {
    case CodexSoundPackID::appleNative:
        return u"appleNative";
    case CodexSoundPackID::developerPain:
        return u"developerPain";
    case CodexSoundPackID::aiIntern:
        return u"aiIntern";
    case CodexSoundPackID::toxicSeniorEngineer:
        return u"toxicSeniorEngineer";
    case CodexSoundPackID::founderMode:
        return u"founderMode";
    case CodexSoundPackID::cyberpunkHacker:
        return u"cyberpunkHacker";
    case CodexSoundPackID::cuteAnimeAssistant:
        return u"cuteAnimeAssistant";
    case CodexSoundPackID::horrorGlitch:
        return u"horrorGlitch";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast; the view is
    // then null.
    return {};
}

// The array size is deduced from this list, so an id left out still compiles and is simply skipped
// by whatever walks the cases.
template <>
inline constexpr std::array allCases<CodexSoundPackID> = {CodexSoundPackID::appleNative,
                                                          CodexSoundPackID::developerPain,
                                                          CodexSoundPackID::aiIntern,
                                                          CodexSoundPackID::toxicSeniorEngineer,
                                                          CodexSoundPackID::founderMode,
                                                          CodexSoundPackID::cyberpunkHacker,
                                                          CodexSoundPackID::cuteAnimeAssistant,
                                                          CodexSoundPackID::horrorGlitch};

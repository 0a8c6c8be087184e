#pragma once

#include "agent/CodexHookSound.h"
#include "agent/CodexSoundPackID.h"
#include "engine/settings/VoicePack.h"

// The clip player as the controller uses it. Main thread only.
class ReactionPlayer
{
public:
    virtual ~ReactionPlayer() = default;

    // Makes the pack's clips the ones played; an unknown or empty pack plays nothing.
    virtual void loadPack(const VoicePack& pack) = 0;
    // One clip of the loaded pack; intensity 0...1 scales the volume when dynamicVolume is on.
    virtual void playSlap(bool dynamicVolume, double intensity, float volume) = 0;
    // A random clip of the loaded pack at the volume.
    virtual void playRandom(float volume) = 0;
    // An agent sound of the pack; false when the pack has no file for the sound's category.
    virtual bool
    playCodexSound(CodexSoundPackID pack, const CodexHookSound& sound, bool dynamicVolume, float volume) = 0;
};

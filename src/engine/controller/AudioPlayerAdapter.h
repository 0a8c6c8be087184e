#pragma once

#include "engine/controller/ReactionPlayer.h"
#include "engine/reactions/AudioPlayer.h"

#include <utility>

// The audio player as the controller's reaction player; owns the player, whose creation lists the search
// folders and loads the default pack. The interface reaches the rest of the player (pack list, import,
// test sound) through player(). Main thread only.
class AudioPlayerAdapter final : public ReactionPlayer
{
public:
    template <class... Args>
    explicit AudioPlayerAdapter(Args&&... args)
        : m_player(std::forward<Args>(args)...)
    {}

    void loadPack(const VoicePack& pack) override { m_player.loadPack(pack); }
    void playSlap(bool dynamicVolume, double intensity, float volume) override
    {
        m_player.playSlap(dynamicVolume, intensity, volume);
    }
    void playRandom(float volume) override { m_player.playRandom(volume); }
    bool playCodexSound(CodexSoundPackID pack, const CodexHookSound& sound, bool dynamicVolume, float volume) override
    {
        return m_player.playCodexSound(pack, sound, dynamicVolume, volume);
    }

    AudioPlayer& player() { return m_player; }

private:
    AudioPlayer m_player;
};

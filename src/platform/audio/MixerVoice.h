#pragma once

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioVoice.h"

#include <functional>
#include <memory>

// A voice of the shared mixer, removed from it when released. Main thread.
class MixerVoice final : public AudioVoice
{
public:
    // `started` runs after each play, so the output can wake its stream at once.
    MixerVoice(std::shared_ptr<AudioMixer> mixer, std::shared_ptr<const AudioClip> clip, std::function<void()> started);
    ~MixerVoice() override;
    MixerVoice(const MixerVoice&) = delete;
    MixerVoice& operator=(const MixerVoice&) = delete;

    void play(float volume) override;

private:
    std::shared_ptr<AudioMixer> m_mixer;
    AudioMixer::VoiceId m_voice;
    std::function<void()> m_started;
};

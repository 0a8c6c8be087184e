#pragma once

#include "platform/audio/AudioClip.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

// Sums the sounding voices into the output stream's buffers. Voices are added and started on the main
// thread and rendered on the audio thread; one short lock guards them (the render of a 15 ms buffer holds it
// for microseconds, so starting a voice never waits long).
class AudioMixer
{
public:
    using VoiceId = std::uint64_t;

    VoiceId addVoice(std::shared_ptr<const AudioClip> clip);
    void removeVoice(VoiceId voice);
    // Rewinds the voice and starts it at the volume, clamped to the device's 0..1.
    void play(VoiceId voice, float volume);

    // Fills `frames` interleaved stereo frames: silence plus every sounding voice, limited to -1..1.
    // True while a voice still has sound left after this buffer.
    bool render(float* output, std::size_t frames);

private:
    struct Voice
    {
        std::shared_ptr<const AudioClip> clip;
        std::size_t position = 0;
        float volume = 0.0f;
        bool sounding = false;
    };

    static void mixInto(Voice& voice, float* output, std::size_t frames);
    static void limit(float* output, std::size_t samples);

    std::mutex m_mutex;
    std::unordered_map<VoiceId, Voice> m_voices;
    VoiceId m_nextVoice = 1;
};

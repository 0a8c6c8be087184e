/*
 * Turns the voices' 16-bit clips into one float stream. Starting a voice only rewinds it and marks
 * it as sounding. The next render adds its samples to a buffer that begins as silence, moves its
 * position on and clears the mark at the clip's end. Peaks are bent only after all voices are
 * summed, because the limit depends on their total.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace {

// Below the knee the sum passes untouched; above it the peaks bend smoothly towards full scale instead of
// clipping hard, so overlapping loud voices do not crackle.
constexpr float knee = 0.9f;
constexpr float headroom = 1.0f - knee;

float clampedVolume(float volume)
{
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // gives silence.
    if (!(volume > 0.0f))
        return 0.0f;
    return std::min(volume, 1.0f);
}

} // namespace

AudioMixer::VoiceId AudioMixer::addVoice(std::shared_ptr<const AudioClip> clip)
{
    std::lock_guard lock(m_mutex);
    const VoiceId id = m_nextVoice++;
    m_voices.emplace(id, Voice{std::move(clip)});
    return id;
}

void AudioMixer::removeVoice(VoiceId voice)
{
    // Declared before the inner block, so it outlives the lock and may drop the last reference
    // after the unlock.
    std::shared_ptr<const AudioClip> released;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_voices.find(voice);
        if (found == m_voices.end())
            return;
        // The clip's memory is freed outside the lock.
        released = std::move(found->second.clip);
        m_voices.erase(found);
    }
}

void AudioMixer::play(VoiceId voice, float volume)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_voices.find(voice);
    if (found == m_voices.end())
        return;
    found->second.position = 0;
    found->second.volume = clampedVolume(volume);
    found->second.sounding = true;
}

bool AudioMixer::render(float* output, std::size_t frames)
{
    std::fill(output, output + frames * AudioClip::channelCount, 0.0f);
    bool sounding = false;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [id, voice] : m_voices) {
            if (voice.sounding) {
                mixInto(voice, output, frames);
                // Read after mixing, since mixInto clears the flag when the clip ends within this
                // buffer, even exactly at its last frame.
                sounding = sounding || voice.sounding;
            }
        }
    }
    limit(output, frames * AudioClip::channelCount);
    return sounding;
}

void AudioMixer::mixInto(Voice& voice, float* output, std::size_t frames)
{
    // The position never passes the frame count, so the unsigned subtraction cannot wrap. A clip
    // shorter than the buffer leaves the remainder as it was.
    const std::size_t count = std::min(frames, voice.clip->frameCount() - voice.position);
    const std::int16_t* source = voice.clip->samples.data() + voice.position * AudioClip::channelCount;
    const float scale = voice.volume / AudioClip::fullScale;
    for (std::size_t i = 0; i < count * AudioClip::channelCount; ++i)
        output[i] += static_cast<float>(source[i]) * scale;
    voice.position += count;
    voice.sounding = voice.position < voice.clip->frameCount();
}

void AudioMixer::limit(float* output, std::size_t samples)
{
    // The curve meets the straight part at the knee without a step. A sum of 1.0 becomes 0.9 + 0.1
    // * tanh(1), about 0.976, and a sum of 1.9 comes out just about at 1.0.
    for (std::size_t i = 0; i < samples; ++i) {
        const float magnitude = std::fabs(output[i]);
        if (magnitude > knee)
            output[i] = std::copysign(knee + headroom * std::tanh((magnitude - knee) / headroom), output[i]);
    }
}

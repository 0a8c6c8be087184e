#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A clip decoded once at load: interleaved 16-bit PCM at the mixer's rate, so playing it never decodes.
// Sixteen bits hold everything a voice clip carries and take half the memory of floats: a minute of sound
// is 11.5 MB.
struct AudioClip
{
    static constexpr int sampleRate = 48000;
    static constexpr int channelCount = 2;
    // A sample of full scale; the mixer divides by this.
    static constexpr float fullScale = 32768.0f;

    std::vector<std::int16_t> samples;

    std::size_t frameCount() const { return samples.size() / channelCount; }
    std::size_t byteCount() const { return samples.size() * sizeof(std::int16_t); }
};

#pragma once

#include <cstddef>
#include <vector>

// A clip decoded once at load: interleaved float PCM in the mixer's format, so playing it never decodes.
struct AudioClip
{
    static constexpr int sampleRate = 48000;
    static constexpr int channelCount = 2;

    std::vector<float> samples;

    std::size_t frameCount() const { return samples.size() / channelCount; }
};

/*
 * Drives the mixer without a sound device by pulling blocks of interleaved stereo floats from it
 * and comparing them with hand-computed values. A clip is first added as a voice, which makes no
 * sound until play is called with a volume; each render then moves the sounding voices forward by
 * the requested frames. Constant clips make sums and volumes easy to predict, and ramp clips
 * reveal the playing position.
 */
#include "platform/audio/AudioMixer.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Values are binary fractions, which 16-bit samples hold exactly.
std::int16_t sample(float value)
{
    return static_cast<std::int16_t>(value * AudioClip::fullScale);
}

// A clip whose every sample (both channels) is `value`, `frames` long.
std::shared_ptr<const AudioClip> constantClip(float value, std::size_t frames)
{
    auto clip = std::make_shared<AudioClip>();
    clip->samples.assign(frames * AudioClip::channelCount, sample(value));
    return clip;
}

// Ten steps reach only 10 / 128, about 0.08, so the ramp stays far below the level where loud sums
// are bent.
constexpr float rampStep = 1.0f / 128;

// A clip counting up 1, 2, 3 ... per frame, scaled by `rampStep`, to see positions.
std::shared_ptr<const AudioClip> rampClip(std::size_t frames)
{
    auto clip = std::make_shared<AudioClip>();
    for (std::size_t i = 0; i < frames; ++i)
        clip->samples.insert(clip->samples.end(), AudioClip::channelCount, sample(rampStep * float(i + 1)));
    return clip;
}

std::vector<float> render(AudioMixer& mixer, std::size_t frames, bool* sounding = nullptr)
{
    // Filled with an impossible level, so a render that leaves samples unwritten or adds to what
    // is there shows up.
    std::vector<float> buffer(frames * AudioClip::channelCount, 99.0f);
    const bool stillSounding = mixer.render(buffer.data(), frames);
    if (sounding)
        *sounding = stillSounding;
    return buffer;
}

} // namespace

TEST(AudioMixer, IdleMixerRendersSilence)
{
    AudioMixer mixer;
    mixer.addVoice(constantClip(0.5f, 10));
    // Starts as true so that the check below proves the mixer reported false.
    bool sounding = true;
    EXPECT_EQ(render(mixer, 4, &sounding), std::vector<float>(8, 0.0f));
    EXPECT_FALSE(sounding);
}

TEST(AudioMixer, OverlappingVoicesSumAndEndOnTheirOwn)
{
    AudioMixer mixer;
    const auto longVoice = mixer.addVoice(constantClip(0.25f, 6));
    const auto shortVoice = mixer.addVoice(constantClip(0.125f, 2));
    mixer.play(longVoice, 1.0f);
    mixer.play(shortVoice, 1.0f);

    bool sounding = false;
    const std::vector<float> first = render(mixer, 4, &sounding);
    // Samples alternate left and right: index 0 is frame 0, index 3 the right side of frame 1 and
    // index 4 the left side of frame 2. The first two frames give 0.25 + 0.125 = 0.375.
    EXPECT_FLOAT_EQ(first[0], 0.375f);
    EXPECT_FLOAT_EQ(first[3], 0.375f);
    EXPECT_FLOAT_EQ(first[4], 0.25f) << "the short voice has ended";
    EXPECT_TRUE(sounding);

    // This block covers frames 4 to 7 of the long voice, which has six, so index 3 falls in its
    // last frame and index 4 is past the end.
    const std::vector<float> second = render(mixer, 4, &sounding);
    EXPECT_FLOAT_EQ(second[3], 0.25f);
    EXPECT_FLOAT_EQ(second[4], 0.0f) << "the long voice ended after six frames";
    // The result tells whether something is left to play after the block, not whether the block
    // held sound.
    EXPECT_FALSE(sounding);
}

TEST(AudioMixer, PlayingASoundingVoiceRewindsIt)
{
    AudioMixer mixer;
    const auto voice = mixer.addVoice(rampClip(10));
    mixer.play(voice, 1.0f);
    render(mixer, 3);
    // Three frames are already consumed, so the next value is the fourth step.
    EXPECT_FLOAT_EQ(render(mixer, 1)[0], 4 * rampStep);

    mixer.play(voice, 1.0f);
    const std::vector<float> restarted = render(mixer, 2);
    EXPECT_FLOAT_EQ(restarted[0], rampStep);
    EXPECT_FLOAT_EQ(restarted[2], 2 * rampStep) << "one run, not two overlapping";
}

TEST(AudioMixer, VolumeScalesAndIsClampedToTheDeviceRange)
{
    struct Case
    {
        const char* name;
        float volume;
        float expected;
    };
    const Case cases[] = {
        {"half", 0.5f, 0.1875f},
        {"zero", 0.0f, 0.0f},
        {"above one plays at one", 1.8f, 0.375f},
        {"negative is silent", -0.5f, 0.0f},
        {"not a number is silent", std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioMixer mixer;
        const auto voice = mixer.addVoice(constantClip(0.375f, 4));
        mixer.play(voice, c.volume);
        EXPECT_FLOAT_EQ(render(mixer, 1)[0], c.expected);
    }
}

TEST(AudioMixer, LoudSumsBendBelowFullScaleInsteadOfClipping)
{
    AudioMixer mixer;
    // The four add up to about 2.1, more than twice full scale. The checks below are ranges, so
    // 0.8 need not be held exactly.
    for (const float value : {0.8f, 0.8f, 0.8f, -0.3f})
        mixer.play(mixer.addVoice(constantClip(value, 1)), 1.0f);
    const float loud = render(mixer, 1)[0];
    EXPECT_GT(loud, 0.9f);
    EXPECT_LE(loud, 1.0f);

    AudioMixer quiet;
    for (const float value : {0.375f, 0.5f})
        quiet.play(quiet.addVoice(constantClip(value, 1)), 1.0f);
    // 0.375 + 0.5 comes back exactly, so the knee cannot lie below 0.875.
    EXPECT_FLOAT_EQ(render(quiet, 1)[0], 0.875f) << "sums below the knee pass untouched";
}

TEST(AudioMixer, RemovedVoiceNoLongerSounds)
{
    AudioMixer mixer;
    const auto voice = mixer.addVoice(constantClip(0.5f, 8));
    mixer.play(voice, 1.0f);
    mixer.removeVoice(voice);
    // Playing a handle after its removal must do nothing, neither fail nor bring the clip back.
    mixer.play(voice, 1.0f);
    EXPECT_FLOAT_EQ(render(mixer, 1)[0], 0.0f);
}

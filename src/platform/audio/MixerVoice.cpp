/*
 * Ties a mixer voice to an object's lifetime: construction registers the clip, destruction removes
 * it.
 */
#include "platform/audio/MixerVoice.h"

MixerVoice::MixerVoice(std::shared_ptr<AudioMixer> mixer,
                       std::shared_ptr<const AudioClip> clip,
                       std::function<void()> started)
    : m_mixer(std::move(mixer))
    , m_voice(m_mixer->addVoice(std::move(clip)))
    , m_started(std::move(started))
{}

MixerVoice::~MixerVoice()
{
    m_mixer->removeVoice(m_voice);
}

void MixerVoice::play(float volume)
{
    // The voice must be sounding before the callback runs, or the render it triggers could miss
    // it.
    m_mixer->play(m_voice, volume);
    if (m_started)
        m_started();
}

#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioVoice.h"

#include <QString>
#include <memory>

// The sound output: decodes clip files and makes voices of them that play through one shared stream.
class AudioOutput
{
public:
    virtual ~AudioOutput() = default;

    // Decodes the whole file so that playing costs nothing; null with a description on failure.
    // Any thread, several at once: a pack's clips are decoded side by side.
    virtual std::shared_ptr<const AudioClip> decode(const QString& filePath, QString* errorDescription) const = 0;
    // A voice that plays the clip; several voices may share one clip. Main thread.
    virtual std::shared_ptr<AudioVoice> voice(std::shared_ptr<const AudioClip> clip) = 0;

    // Decodes the file and makes one voice of it, on the main thread; null with a description on failure.
    std::shared_ptr<AudioVoice> load(const QString& filePath, QString* errorDescription)
    {
        std::shared_ptr<const AudioClip> clip = decode(filePath, errorDescription);
        return clip ? voice(std::move(clip)) : nullptr;
    }
};

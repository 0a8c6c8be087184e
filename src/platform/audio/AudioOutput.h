#pragma once

#include "platform/audio/AudioVoice.h"

#include <QString>
#include <memory>

// The sound output: turns clip files into voices that play through one shared stream.
// Called on the main thread.
class AudioOutput
{
public:
    virtual ~AudioOutput() = default;

    // Decodes the whole file now so that playing costs nothing; null with a description on failure.
    virtual std::shared_ptr<AudioVoice> load(const QString& filePath, QString* errorDescription) = 0;
};

#pragma once

#include "platform/audio/AudioOutput.h"

#include <QString>
#include <memory>
#include <vector>

// An output that decodes clips for real (so broken files fail as they would) and records, instead of
// sounding, which clips were loaded and every play with its volume.
class RecordingOutput final : public AudioOutput
{
public:
    struct Play
    {
        QString file; // the clip's file name
        float volume;
    };

    std::shared_ptr<AudioVoice> load(const QString& filePath, QString* errorDescription) override;

    std::vector<QString> loaded; // file names, in load order
    std::shared_ptr<std::vector<Play>> plays = std::make_shared<std::vector<Play>>();
};

// Writes a tiny valid WAV clip (and its folders) at `path`.
QString writeClip(const QString& path);

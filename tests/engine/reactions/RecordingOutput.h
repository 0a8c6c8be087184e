#pragma once

#include "platform/audio/AudioOutput.h"

#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// An output that decodes clips for real (so broken files fail as they would) and records, instead of
// sounding, which files were decoded, which clips became voices and every play with its volume.
class RecordingOutput final : public AudioOutput
{
public:
    struct Play
    {
        QString file; // the clip's file name
        float volume;
    };

    std::shared_ptr<const AudioClip> decode(const QString& filePath, QString* errorDescription) const override;
    std::shared_ptr<AudioVoice> voice(std::shared_ptr<const AudioClip> clip) override;

    // File names of the successful and failed decodes, in no set order (a pack decodes in parallel).
    std::vector<QString> decoded() const;
    void clearDecoded();

    std::vector<QString> loaded; // file names of the voices made, in order
    std::shared_ptr<std::vector<Play>> plays = std::make_shared<std::vector<Play>>();

private:
    mutable std::mutex m_mutex;
    mutable std::vector<QString> m_decoded;
    mutable std::map<const AudioClip*, QString> m_names;
};

// Writes a tiny valid WAV clip (and its folders) at `path`.
QString writeClip(const QString& path);

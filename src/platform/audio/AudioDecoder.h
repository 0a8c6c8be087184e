#pragma once

#include "platform/audio/AudioClip.h"

#include <QString>
#include <memory>

// Decodes a clip file completely into the mixer's format with FFmpeg. Stateless; any thread.
// Only local files are opened: the demuxer is chosen from the extension (no probing) and only the file
// protocol is allowed, so a crafted file cannot make the decoder reach elsewhere.
class AudioDecoder
{
public:
    // Longer clips are cut here, which bounds the memory one file can take.
    static constexpr double maximumSeconds = 60.0;

    // The clip, or null with a description of what failed.
    static std::shared_ptr<const AudioClip> decode(const QString& filePath, QString* errorDescription);
};

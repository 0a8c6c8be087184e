#pragma once

#include "platform/audio/AudioOutput.h"

#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// The decoded clips of the files last asked for, so loading the same pack again decodes nothing. A file
// counts as unchanged while its path, size and modification time stay the same. Files that are not in
// memory are decoded side by side on worker threads; the caller waits for them. Main thread.
class ClipCache
{
public:
    struct Clip
    {
        std::shared_ptr<const AudioClip> clip; // null when decoding failed
        QString error;
    };

    // The output decodes; it must outlive the cache.
    explicit ClipCache(const AudioOutput& output);

    // One entry per file, in order. Files asked for before and unchanged are not decoded again; whatever
    // is not among `files` is released.
    std::vector<Clip> clips(const QStringList& files);

private:
    struct Stamp
    {
        std::intmax_t size = -1;
        std::int64_t modified = 0; // nanoseconds
        bool operator==(const Stamp&) const = default;
    };
    struct Entry
    {
        Stamp stamp;
        Clip clip;
    };

    static Stamp stampOf(const QString& file);
    // Decodes files[order[0]], files[order[1]], ... into the same places of `into`.
    void
    decodeInParallel(const QStringList& files, const std::vector<std::size_t>& order, std::vector<Clip>& into) const;

    const AudioOutput& m_output;
    std::unordered_map<QString, Entry> m_entries;
    // Kept between loads: starting threads for every load cost more than decoding a short pack.
    mutable QThreadPool m_workers;
};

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
// counts as unchanged while its path, size, modification time, inode and change time stay the same: copying
// tools put the modification time back (cp -p, rsync -t, tar), but nothing can set the change time, and a
// file renamed into place has another inode. Files that are not in memory are decoded side by side on
// worker threads; the caller waits for them. Main thread.
class ClipCache
{
public:
    struct Clip
    {
        std::shared_ptr<const AudioClip> clip; // null when decoding failed or the clip was left out
        QString error;
        bool leftOut = false; // no room within the bound of one load
    };

    // What the clips of one load may take together: the cap on one clip's length bounds a clip, not a pack.
    static constexpr std::size_t maximumBytes = std::size_t(512) * 1024 * 1024;

    // The output decodes; it must outlive the cache.
    explicit ClipCache(const AudioOutput& output, std::size_t maximumBytes = ClipCache::maximumBytes);

    // One entry per file, in order. Files asked for before and unchanged are not decoded again; whatever
    // is not among `files` is released. Files whose clips would take the load past its bound are left out,
    // in order: a clip is kept when it fits beside the kept ones before it.
    std::vector<Clip> clips(const QStringList& files);

private:
    struct Stamp
    {
        std::intmax_t size = -1;
        std::int64_t modified = 0; // nanoseconds
        std::int64_t changed = 0;  // nanoseconds
        std::uintmax_t device = 0;
        std::uintmax_t inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry
    {
        Stamp stamp;
        Clip clip;
    };

    static Stamp stampOf(const QString& file);
    // Decodes files[order[0]], files[order[1]], ... into the same places of `into`, until the clips decoded
    // and `inMemory` take the bound: the rest are not decoded at all.
    void decodeInParallel(const QStringList& files,
                          const std::vector<std::size_t>& order,
                          std::size_t inMemory,
                          std::vector<Clip>& into) const;
    // Leaves out, in order, the clips that do not fit within the bound beside the kept ones before them.
    void leaveOutBeyondBound(const QStringList& files, std::vector<Clip>& clips) const;

    const AudioOutput& m_output;
    const std::size_t m_maximumBytes;
    std::unordered_map<QString, Entry> m_entries;
    QStringList m_lastFiles;
    // Kept between loads: starting threads for every load cost more than decoding a short pack.
    mutable QThreadPool m_workers;
};

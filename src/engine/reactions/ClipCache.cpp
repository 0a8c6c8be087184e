/*
 * Answers a list of files with decoded clips, reusing entries whose file stamp still matches and
 * decoding the rest on a thread pool. Each call builds a new table from reused and fresh clips,
 * applies the memory bound in list order, and then replaces the old table. The bound acts twice:
 * roughly during decoding, to limit the peak, and exactly afterwards, to decide what is kept.
 */
#include "engine/reactions/ClipCache.h"

#include <QFile>
#include <QSemaphore>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <numeric>
#include <string>
#include <sys/stat.h>

namespace {

// Whole megabytes, rounded down: the default bound reads as 512 MB.
std::string boundText(std::size_t maximumBytes)
{
    char text[96];
    std::snprintf(
        text, sizeof text, "the pack's sounds would take more than %zu MB", maximumBytes / (std::size_t(1024) * 1024));
    return text;
}

} // namespace

ClipCache::ClipCache(const AudioOutput& output, std::size_t maximumBytes)
    : m_output(output)
    , m_maximumBytes(maximumBytes)
{}

// A file whose status cannot be read gets the default stamp with size -1, which the lookup never
// accepts as unchanged. Links are followed, so the stamp describes the target.
ClipCache::Stamp ClipCache::stampOf(const QString& file)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return {};
    return {static_cast<std::intmax_t>(status.st_size),
            std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
            std::int64_t(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec,
            static_cast<std::uintmax_t>(status.st_dev),
            static_cast<std::uintmax_t>(status.st_ino)};
}

std::vector<ClipCache::Clip> ClipCache::clips(const QStringList& files)
{
    std::vector<Clip> result(static_cast<std::size_t>(files.size()));
    std::vector<Stamp> stamps(result.size());
    QStringList missing;
    std::vector<std::size_t> missingAt;
    // A clip left out for room stays out while the same files are asked for (every settings change loads
    // the pack again); in another load it may fit.
    const bool sameFiles = files == m_lastFiles;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        stamps[at] = stampOf(files[i]);
        const auto cached = m_entries.find(files[i]);
        // Two failed stamps compare equal, hence the size check: such a file is tried again on
        // every load. A file whose decoding failed is reused with its error while its stamp holds.
        if (cached != m_entries.end() && cached->second.stamp == stamps[at] && stamps[at].size >= 0 &&
            (sameFiles || !cached->second.clip.leftOut)) {
            result[at] = cached->second.clip;
        } else if (!missing.contains(files[i])) {
            // A repeated file is queued once; its later places stay empty here and are filled from
            // the table below.
            missing.append(files[i]);
            missingAt.push_back(at);
        }
    }

    // Largest first, so a long clip does not start last and keep everyone waiting.
    std::vector<std::size_t> order(missingAt.size());
    // The order holds positions in the missing list, not in the full list; missingAt leads from
    // one to the other.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return stamps[missingAt[a]].size > stamps[missingAt[b]].size;
    });
    std::size_t inMemory = 0;
    QSet<QString> counted;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const Clip& cached = result[static_cast<std::size_t>(i)];
        // A file listed twice shares one clip, so its bytes count once.
        if (cached.clip && !counted.contains(files[i])) {
            counted.insert(files[i]);
            inMemory += cached.clip->byteCount();
        }
    }
    std::vector<Clip> decoded(missingAt.size());
    decodeInParallel(missing, order, inMemory, decoded);

    std::unordered_map<QString, Entry> kept;
    for (std::size_t k = 0; k < missingAt.size(); ++k)
        kept[missing[static_cast<qsizetype>(k)]] = {stamps[missingAt[k]], decoded[k]};
    // Freshly decoded files are already in the table; reused ones are added now, and every place,
    // repeats included, then reads its clip from there.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        auto entry = kept.find(files[i]);
        if (entry == kept.end())
            entry = kept.emplace(files[i], Entry{stamps[at], result[at]}).first;
        result[at] = entry->second.clip;
    }
    leaveOutBeyondBound(files, result);
    // The bound was applied to the result only, so the table must be told too. Otherwise it would
    // hold on to the dropped clips' memory and offer them again on the next load.
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (result[static_cast<std::size_t>(i)].leftOut)
            kept[files[i]].clip = result[static_cast<std::size_t>(i)];
    }
    m_lastFiles = files;
    // The clips of files no longer asked for are freed here (voices still playing them keep their own share).
    m_entries = std::move(kept);
    return result;
}

// With a bound of 512 MB, clips of 300, 250 and 200 MB keep the first and third: 250 would make
// 550, while 200 makes 500. A clip that failed to decode takes no room and keeps its own error.
void ClipCache::leaveOutBeyondBound(const QStringList& files, std::vector<Clip>& clips) const
{
    const Clip leftOut{nullptr, QString::fromStdString(boundText(m_maximumBytes)), true};
    std::size_t total = 0;
    QSet<QString> keptFiles;
    QSet<QString> leftOutFiles;
    for (qsizetype i = 0; i < files.size(); ++i) {
        Clip& clip = clips[static_cast<std::size_t>(i)];
        if (keptFiles.contains(files[i]) || (!clip.clip && !clip.leftOut))
            continue;
        // The leftOut test must come before the size test, since a clip skipped during decoding
        // has no data to measure.
        if (leftOutFiles.contains(files[i]) || clip.leftOut || total + clip.clip->byteCount() > m_maximumBytes) {
            leftOutFiles.insert(files[i]);
            clip = leftOut;
            continue;
        }
        keptFiles.insert(files[i]);
        total += clip.clip->byteCount();
    }
}

void ClipCache::decodeInParallel(const QStringList& files,
                                 const std::vector<std::size_t>& order,
                                 std::size_t inMemory,
                                 std::vector<Clip>& into) const
{
    std::atomic<std::size_t> next = 0;
    // Checked before each decode, so the peak stays within the bound plus one clip per worker.
    std::atomic<std::size_t> bytes = inMemory;
    QSemaphore finished;
    // The shared counter hands each position to one worker, and each writes only its own element,
    // so the vector needs no lock.
    const auto work = [&] {
        for (std::size_t k = next++; k < order.size(); k = next++) {
            Clip& clip = into[order[k]];
            // Several workers can pass this check together before any adds its bytes, which is why
            // the exact bound is applied later.
            if (bytes.load() >= m_maximumBytes) {
                clip.leftOut = true;
                continue;
            }
            clip.clip = m_output.decode(files[static_cast<qsizetype>(order[k])], &clip.error);
            if (clip.clip)
                bytes += clip.clip->byteCount();
        }
        finished.release();
    };
    const auto workers = static_cast<int>(std::min<qsizetype>(m_workers.maxThreadCount(), files.size()));
    for (int i = 0; i < workers; ++i)
        m_workers.start(work);
    // Not waitForDone(), which would also end the pool's threads.
    finished.acquire(workers);
}

#include "engine/reactions/ClipCache.h"

#include <QFile>
#include <QSemaphore>
#include <algorithm>
#include <atomic>
#include <sys/stat.h>

ClipCache::ClipCache(const AudioOutput& output)
    : m_output(output)
{}

ClipCache::Stamp ClipCache::stampOf(const QString& file)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return {};
    return {static_cast<std::intmax_t>(status.st_size),
            std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

std::vector<ClipCache::Clip> ClipCache::clips(const QStringList& files)
{
    std::vector<Clip> result(static_cast<std::size_t>(files.size()));
    std::vector<Stamp> stamps(result.size());
    QStringList missing;
    std::vector<std::size_t> missingAt;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        stamps[at] = stampOf(files[i]);
        const auto cached = m_entries.find(files[i]);
        if (cached != m_entries.end() && cached->second.stamp == stamps[at] && stamps[at].size >= 0) {
            result[at] = cached->second.clip;
        } else if (!missing.contains(files[i])) {
            missing.append(files[i]);
            missingAt.push_back(at);
        }
    }

    std::vector<Clip> decoded(missingAt.size());
    decodeInParallel(missing, decoded);

    std::unordered_map<QString, Entry> kept;
    for (std::size_t k = 0; k < missingAt.size(); ++k)
        kept[missing[static_cast<qsizetype>(k)]] = {stamps[missingAt[k]], decoded[k]};
    for (qsizetype i = 0; i < files.size(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        auto entry = kept.find(files[i]);
        if (entry == kept.end())
            entry = kept.emplace(files[i], Entry{stamps[at], result[at]}).first;
        result[at] = entry->second.clip;
    }
    // The clips of files no longer asked for are freed here (voices still playing them keep their own share).
    m_entries = std::move(kept);
    return result;
}

void ClipCache::decodeInParallel(const QStringList& files, std::vector<Clip>& into) const
{
    std::atomic<qsizetype> next = 0;
    QSemaphore finished;
    const auto work = [&] {
        for (qsizetype i = next++; i < files.size(); i = next++) {
            Clip& clip = into[static_cast<std::size_t>(i)];
            clip.clip = m_output.decode(files[i], &clip.error);
        }
        finished.release();
    };
    const auto workers = static_cast<int>(std::min<qsizetype>(m_workers.maxThreadCount(), files.size()));
    for (int i = 0; i < workers; ++i)
        m_workers.start(work);
    // Not waitForDone(), which would also end the pool's threads.
    finished.acquire(workers);
}

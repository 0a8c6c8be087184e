#include "engine/reactions/FolderScanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <sys/stat.h>

namespace {

// File times advance in steps of a timer tick; a folder changed twice within one tick would show the same
// time after the second change, so a listing is trusted only once its folder's time is this far behind.
constexpr auto settleTime = std::chrono::seconds(2);

} // namespace

FolderScanner::FolderScanner(Filter keep)
    : m_keep(std::move(keep))
{}

void FolderScanner::scan(const QString& folder, QStringList& found)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return;
    m_visited.insert(folder);
    const std::int64_t stamp = std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;

    auto cached = m_listings.find(folder);
    if (cached == m_listings.end() || !cached->second.settled || cached->second.modified != stamp) {
        Listing listing;
        listing.modified = stamp;
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        listing.settled = stamp + std::chrono::nanoseconds(settleTime).count() <
                          std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo& entry : entries) {
            const bool isFolder = entry.isDir();
            if (isFolder || (entry.isFile() && m_keep(entry.fileName()))) {
                listing.entries.append(entry.filePath());
                listing.isFolder.append(isFolder);
            }
        }
        cached = m_listings.insert_or_assign(folder, std::move(listing)).first;
    }
    // Copies (implicitly shared): scanning a sub-folder may insert into the map and move this listing.
    const QStringList entries = cached->second.entries;
    const QList<bool> isFolder = cached->second.isFolder;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (isFolder[i])
            scan(entries[i], found);
        else
            found.append(entries[i]);
    }
}

void FolderScanner::forgetUnvisited()
{
    std::erase_if(m_listings, [this](const auto& entry) { return !m_visited.contains(entry.first); });
    m_visited.clear();
}

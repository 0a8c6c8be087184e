#include "engine/reactions/FolderScanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUtf8StringView>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

// File times advance in steps of a timer tick; a folder changed twice within one tick would show the same
// time after the second change, so a listing is trusted only once its folder's time is this far behind.
constexpr auto settleTime = std::chrono::seconds(2);

std::int64_t nanoseconds(const timespec& time)
{
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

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
    const Stamp stamp{nanoseconds(status.st_mtim),
                      nanoseconds(status.st_ctim),
                      static_cast<std::uintmax_t>(status.st_dev),
                      static_cast<std::uintmax_t>(status.st_ino)};

    auto cached = m_listings.find(folder);
    if (cached == m_listings.end() || !cached->second.settled || cached->second.stamp != stamp) {
        Listing listing;
        listing.stamp = stamp;
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        // Every change of the folder sets its change time to now, whatever its modification time shows.
        listing.settled = stamp.changed + std::chrono::nanoseconds(settleTime).count() <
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
        for (const QString& file : filesNamedOutsideUtf8(folder)) {
            listing.entries.append(file);
            listing.isFolder.append(false);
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

// Qt leaves out entries whose names are not valid UTF-8, since it cannot name them; they are listed here
// under the name Qt would give them, which opens nothing, so that loading says why they are skipped.
QStringList FolderScanner::filesNamedOutsideUtf8(const QString& folder) const
{
    QStringList files;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(QFile::encodeName(folder).constData()), &::closedir);
    if (!listing)
        return files;
    while (const dirent* entry = ::readdir(listing.get())) {
        const QByteArrayView name(entry->d_name);
        if (name.startsWith('.') || QUtf8StringView(name).isValidUtf8())
            continue;
        struct stat status = {};
        if (::fstatat(::dirfd(listing.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode))
            continue;
        const QString readable = QString::fromUtf8(name);
        if (m_keep(readable))
            files.append(folder + '/' + readable);
    }
    return files;
}

void FolderScanner::forgetUnvisited()
{
    std::erase_if(m_listings, [this](const auto& entry) { return !m_visited.contains(entry.first); });
    m_visited.clear();
}

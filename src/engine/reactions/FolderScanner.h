#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <unordered_map>

// Lists the files below folders, recursively, skipping hidden entries and symbolic links. A folder's own
// listing is kept and reused while the folder's modification time, change time and inode stay the same
// (adding, removing or renaming an entry changes the first two; a tool that puts the modification time back
// cannot set the change time), so scanning unchanged folders costs one status read per folder. Main thread.
class FolderScanner
{
public:
    using Filter = std::function<bool(const QString& fileName)>;

    // Only files whose name passes `keep` are listed.
    explicit FolderScanner(Filter keep);

    // Appends the kept files below `folder`: its entries in name order, each sub-folder's files in its place.
    void scan(const QString& folder, QStringList& found);
    // Forgets the listings of folders that no scan visited since the last call.
    void forgetUnvisited();

private:
    struct Stamp
    {
        std::int64_t modified = 0; // nanoseconds
        std::int64_t changed = 0;  // nanoseconds
        std::uintmax_t device = 0;
        std::uintmax_t inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Listing
    {
        Stamp stamp;
        bool settled = false; // changed long enough ago that no later change can hide behind it
        QStringList entries;  // kept files and sub-folders, in name order
        QList<bool> isFolder;
    };

    QStringList filesNamedOutsideUtf8(const QString& folder) const;

    Filter m_keep;
    std::unordered_map<QString, Listing> m_listings;
    QSet<QString> m_visited;
};

/*
 * Keeps a file system watcher pointed at the path, if it exists, and at its nearest existing
 * folder. Each notification recomputes that pair before it is passed on, so listeners hear of it
 * with the watch already renewed.
 */
#include "ui/pages/PathWatch.h"

#include <QFileInfo>
#include <QStringList>

PathWatch::PathWatch(QString path, QObject* parent)
    : QObject(parent)
    , m_path(std::move(path))
{
    const auto onChange = [this] {
        arm();
        emit changed();
    };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, onChange);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, onChange);
    arm();
}

void PathWatch::arm()
{
    QStringList wanted;
    if (QFileInfo::exists(m_path))
        wanted.append(m_path);
    QString folder = QFileInfo(m_path).absolutePath();
    // Climbs until a folder exists; the root, being its own parent, ends the loop.
    while (!QFileInfo(folder).isDir() && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    wanted.append(folder);

    const QStringList watched = m_watcher.files() + m_watcher.directories();
    for (const QString& path : watched) {
        if (!wanted.contains(path))
            m_watcher.removePath(path);
    }
    for (const QString& path : wanted) {
        if (!watched.contains(path))
            m_watcher.addPath(path);
    }
}

#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

// Says when a file or folder may have changed, also when it is replaced by a rename (an atomic save) or only
// comes into being later: the path and the folder that holds it (or the nearest one above that exists) are
// both watched. Main thread.
class PathWatch final : public QObject
{
    Q_OBJECT

public:
    explicit PathWatch(QString path, QObject* parent = nullptr);

signals:
    void changed();

private:
    // A path watched by inode is lost when it is replaced; it is added again after every change.
    void arm();

    QString m_path;
    QFileSystemWatcher m_watcher;
};

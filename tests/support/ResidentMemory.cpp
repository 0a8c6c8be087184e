/*
 * Takes the figure from the VmRSS line of /proc/self/status.
 */
#include "support/ResidentMemory.h"

#include <QByteArray>
#include <QFile>
#include <QList>

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // "VmRSS:  5120 kB" loses its six-character label, is trimmed and split, and gives 5120.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

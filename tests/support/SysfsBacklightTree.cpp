/*
 * Lays out backlight devices as small text files below a temporary folder and reads their
 * brightness back. addDevice() and brightnessPath() build the same path, so a value written there
 * by other code shows in brightness().
 */
#include "support/SysfsBacklightTree.h"

#include <QDir>
#include <QFile>

namespace {

void writeFile(const QString& path, const QByteArray& text)
{
    if (text.isEmpty())
        return;
    QFile file(path);
    // The newline ends the value as in sysfs: "50" is stored as "50\n", and brightness() trims it
    // back to "50".
    if (file.open(QIODevice::WriteOnly))
        file.write(text + "\n");
}

} // namespace

SysfsBacklightTree::SysfsBacklightTree() = default;

void SysfsBacklightTree::addDevice(const QString& name,
                                   const QByteArray& maxBrightness,
                                   const QByteArray& brightness,
                                   const QByteArray& type)
{
    const QString folder = m_dir.filePath(QStringLiteral("class/backlight/") + name);
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/max_brightness"), maxBrightness);
    writeFile(folder + QStringLiteral("/brightness"), brightness);
    writeFile(folder + QStringLiteral("/type"), type);
}

QString SysfsBacklightTree::brightnessPath(const QString& name) const
{
    return m_dir.filePath(QStringLiteral("class/backlight/") + name + QStringLiteral("/brightness"));
}

QByteArray SysfsBacklightTree::brightness(const QString& name) const
{
    QFile file(brightnessPath(name));
    // A device without a brightness file reads the same as one whose file is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary sysfs root holding backlight devices under class/backlight, as the kernel lays them out.
class SysfsBacklightTree
{
public:
    SysfsBacklightTree();

    QString root() const { return m_dir.path(); }

    // Adds <root>/class/backlight/<name> with the given files; an empty text leaves a file out.
    void addDevice(const QString& name,
                   const QByteArray& maxBrightness,
                   const QByteArray& brightness,
                   const QByteArray& type = "raw");

    // The text of the device's brightness file, trimmed.
    QByteArray brightness(const QString& name) const;
    QString brightnessPath(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

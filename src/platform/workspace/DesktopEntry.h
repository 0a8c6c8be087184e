#pragma once

#include "platform/workspace/DesktopEntryFile.h"

#include <QString>
#include <QStringList>
#include <optional>

// The launch command of an application's .desktop file: its Exec line split into a program and its
// arguments by the desktop-entry quoting rules, without a shell, and its Path.
struct DesktopEntry
{
    QStringList arguments; // the program first
    QString workingDirectory;

    // Nothing when the file cannot be read, is not of Type=Application or has no usable Exec line.
    static std::optional<DesktopEntry> load(const QString& path);
    static std::optional<DesktopEntry> parse(const QString& contents, const QString& path);
    static std::optional<DesktopEntry> fromFile(const DesktopEntryFile& file, const QString& path);
};

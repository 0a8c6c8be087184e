#pragma once

#include "platform/workspace/DesktopEntryFile.h"

#include <QString>
#include <QStringList>
#include <optional>

// An installed application as the desktop's menus show it: its desktop entry and translated name.
struct DesktopApplication
{
    QString path;     // the absolute path of the .desktop file, which the workspace launches
    QString name;     // Name in the first of the language names that translates it
    QString iconName; // the Icon value: a theme icon name or an absolute file path; may be empty

    // Nothing when the path is not a readable desktop entry (".desktop") with a non-empty Name.
    static std::optional<DesktopApplication> read(const QString& path, const QStringList& languageNames);
    static std::optional<DesktopApplication>
    fromFile(const DesktopEntryFile& file, const QString& path, const QStringList& languageNames);
};

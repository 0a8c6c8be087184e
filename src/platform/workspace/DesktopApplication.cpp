/*
 * Builds the application record in two steps: read checks the suffix and loads the file, then
 * fromFile, which also accepts an entry parsed elsewhere, takes the name and icon from it.
 */
#include "platform/workspace/DesktopApplication.h"

std::optional<DesktopApplication> DesktopApplication::read(const QString& path, const QStringList& languageNames)
{
    // The comparison is case-sensitive, so "App.DESKTOP" is rejected before the file is read.
    if (!path.endsWith(QLatin1String(".desktop")))
        return std::nullopt;
    const std::optional<DesktopEntryFile> file = DesktopEntryFile::read(path);
    if (!file)
        return std::nullopt;
    return fromFile(*file, path, languageNames);
}

std::optional<DesktopApplication>
DesktopApplication::fromFile(const DesktopEntryFile& file, const QString& path, const QStringList& languageNames)
{
    const QString name = file.localizedValue(QStringLiteral("Name"), languageNames);
    // Only the name is required; the icon is stored as found, even when empty.
    if (name.isEmpty())
        return std::nullopt;
    return DesktopApplication{path, name, file.value(QStringLiteral("Icon"))};
}

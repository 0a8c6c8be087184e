/*
 * Builds the application menu's list from the .desktop files in the XDG data folders. dataFolders
 * fixes the order of precedence, list walks the folders in that order and keeps the first file of
 * each ID, and listedApplication decides whether that file is shown. Only then is the result
 * sorted by name, so precedence depends on the folder order and not on the names. ofSession
 * supplies the inputs from the process environment; the other functions take theirs as parameters.
 */
#include "platform/workspace/InstalledApplications.h"

#include "platform/workspace/DesktopEntry.h"
#include "platform/workspace/DesktopLocale.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QLocale>
#include <QSet>
#include <algorithm>

namespace {

QStringList dataFolders(const QProcessEnvironment& environment)
{
    const QString home = environment.value(QStringLiteral("HOME"));
    QString dataHome = environment.value(QStringLiteral("XDG_DATA_HOME"));
    // An unset variable reads as an empty string, which is not absolute, so unset and relative
    // values both get the default.
    if (!QDir::isAbsolutePath(dataHome))
        dataHome = home + QStringLiteral("/.local/share");
    QStringList folders{dataHome};
    QStringList dataDirs = environment.value(QStringLiteral("XDG_DATA_DIRS")).split(u':', Qt::SkipEmptyParts);
    if (dataDirs.isEmpty())
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    folders << dataDirs;
    // Sessions that do not run flatpak's profile script still have its applications installed.
    folders << dataHome + QStringLiteral("/flatpak/exports/share") << QStringLiteral("/var/lib/flatpak/exports/share");
    QStringList cleaned;
    for (const QString& folder : folders) {
        if (!QDir::isAbsolutePath(folder))
            continue;
        const QString clean = QDir::cleanPath(folder);
        // Cleaning first makes /usr/share/ and /usr/share the same folder. The first occurrence
        // keeps its place, so a flatpak folder already named in XDG_DATA_DIRS keeps the precedence
        // given there.
        if (!cleaned.contains(clean))
            cleaned << clean;
    }
    return cleaned;
}

// An entry with OnlyShowIn needs at least one current desktop in it, and a match in NotShowIn
// excludes it even then. With the desktops ubuntu and GNOME, OnlyShowIn=GNOME is shown and
// NotShowIn=GNOME is not. The names are compared case-sensitively.
bool shownOn(const DesktopEntryFile& file, const QStringList& currentDesktops)
{
    const auto isCurrent = [&](const QString& desktop) { return currentDesktops.contains(desktop); };
    const QStringList onlyShowIn = file.listValue(QStringLiteral("OnlyShowIn"));
    if (!onlyShowIn.isEmpty() && std::none_of(onlyShowIn.begin(), onlyShowIn.end(), isCurrent))
        return false;
    const QStringList notShowIn = file.listValue(QStringLiteral("NotShowIn"));
    return std::none_of(notShowIn.begin(), notShowIn.end(), isCurrent);
}

std::optional<DesktopApplication>
listedApplication(const QString& path, const QStringList& languageNames, const QStringList& currentDesktops)
{
    const std::optional<DesktopEntryFile> file = DesktopEntryFile::read(path);
    if (!file || file->booleanValue(QStringLiteral("Hidden")) || file->booleanValue(QStringLiteral("NoDisplay")))
        return std::nullopt;
    // The parsed command is thrown away; parsing it only proves that the entry is an application
    // with a usable Exec line, so the menu offers nothing that launching would reject.
    if (!shownOn(*file, currentDesktops) || !DesktopEntry::fromFile(*file, path))
        return std::nullopt;
    return DesktopApplication::fromFile(*file, path, languageNames);
}

// Every .desktop file below the folder, keyed by its desktop-file ID ("kde4/app.desktop" is "kde4-app.desktop").
QList<std::pair<QString, QString>> entriesWithIDs(const QString& folder)
{
    QList<std::pair<QString, QString>> entries;
    const QDir root(folder);
    QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Two files of one folder can share an ID: a-b.desktop and a/b.desktop both give
        // a-b.desktop. The sort then compares the paths, where the hyphen comes before the slash,
        // so a-b.desktop is the one that list keeps.
        entries.append({root.relativeFilePath(path).replace(u'/', u'-'), path});
    }
    // Directory order is arbitrary; sorting keeps the outcome the same from run to run.
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

QStringList InstalledApplications::applicationFolders(const QProcessEnvironment& environment)
{
    QStringList folders;
    for (const QString& folder : dataFolders(environment))
        folders << folder + QStringLiteral("/applications");
    return folders;
}

QList<DesktopApplication> InstalledApplications::list(const QStringList& folders,
                                                      const QStringList& languageNames,
                                                      const QStringList& currentDesktops)
{
    QSet<QString> seenIDs;
    QList<DesktopApplication> applications;
    for (const QString& folder : folders) {
        for (const auto& [id, path] : entriesWithIDs(folder)) {
            if (seenIDs.contains(id))
                continue;
            // The ID is claimed before the file is looked at, so an entry that proves unreadable,
            // unlaunchable or meant for another desktop still shadows the later ones.
            seenIDs.insert(id);
            if (std::optional<DesktopApplication> application = listedApplication(path, languageNames, currentDesktops))
                applications.append(std::move(*application));
        }
    }
    QLocale locale;
    // Qt collates the C locale by code units, ignoring numeric mode; a menu sorts as people read.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    // Compares digits as numbers, so App 2 comes before App 10.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // A stable sort keeps entries with equal names in the order of folder precedence, then ID,
    // instead of an arbitrary one.
    std::stable_sort(applications.begin(), applications.end(), [&](const auto& a, const auto& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return applications;
}

QList<DesktopApplication> InstalledApplications::ofSession()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    return list(applicationFolders(environment),
                DesktopLocale::languageNames(environment),
                environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts));
}

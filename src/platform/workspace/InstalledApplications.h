#pragma once

#include "platform/workspace/DesktopApplication.h"

#include <QList>
#include <QProcessEnvironment>
#include <QStringList>

// The applications installed for the user: the desktop entries of the XDG data folders' "applications"
// folders, one per desktop-file ID, as a desktop's application menu lists them. Any thread; reads files.
class InstalledApplications
{
public:
    // The "applications" folders from the highest precedence down: XDG_DATA_HOME (default
    // ~/.local/share), then XDG_DATA_DIRS (default /usr/local/share:/usr/share), then the flatpak
    // export folders of the user and of the system when XDG_DATA_DIRS does not name them already.
    static QStringList applicationFolders(const QProcessEnvironment& environment);

    // The launchable applications that a menu of one of the current desktops (XDG_CURRENT_DESKTOP's
    // names) shows, sorted by name. An entry shadows those of the same ID in later folders, also when
    // it is hidden itself, so a user's Hidden=true entry removes a system application.
    static QList<DesktopApplication>
    list(const QStringList& folders, const QStringList& languageNames, const QStringList& currentDesktops);
    // The list for this process's environment.
    static QList<DesktopApplication> ofSession();
};

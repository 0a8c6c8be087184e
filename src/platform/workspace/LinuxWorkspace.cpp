/*
 * Connects the Workspace interface to the Linux desktop: launching goes through DesktopEntry and
 * QProcess, addresses go to Qt, and calls about other applications are forwarded to
 * EwmhWindowControl. The display name given at construction decides whether those forwarded calls
 * do anything.
 */
#include "platform/workspace/LinuxWorkspace.h"

#include "platform/workspace/DesktopEntry.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

LinuxWorkspace::LinuxWorkspace(QByteArray x11Display)
    : m_windows(std::move(x11Display))
{}

QByteArray LinuxWorkspace::x11DisplayOfSession()
{
    // DISPLAY alone is not enough, because a Wayland session often sets it too, for XWayland.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return qgetenv("DISPLAY");
}

void LinuxWorkspace::openApplication(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isAbsolute() || !file.isFile())
        return;
    if (file.suffix() != QLatin1String("desktop")) {
        if (file.isExecutable())
            QProcess::startDetached(file.absoluteFilePath(), {});
        return;
    }
    const std::optional<DesktopEntry> entry = DesktopEntry::load(file.absoluteFilePath());
    if (!entry)
        return;
    // first() is valid because DesktopEntry never returns an empty argument list. With an empty
    // Path the program inherits this process's working folder.
    QProcess::startDetached(entry->arguments.first(), entry->arguments.mid(1), entry->workingDirectory);
}

void LinuxWorkspace::openURL(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

QList<RunningApplication> LinuxWorkspace::runningApplications()
{
    return m_windows.runningApplications();
}

void LinuxWorkspace::hide(const RunningApplication& application)
{
    m_windows.hide(application);
}

void LinuxWorkspace::terminate(const RunningApplication& application)
{
    m_windows.requestClose(application);
}

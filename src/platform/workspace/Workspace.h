#pragma once

#include "platform/workspace/RunningApplication.h"

#include <QList>
#include <QString>
#include <QUrl>

// Opening applications and addresses and acting on the other running applications. Nothing here reports
// failure: a launch, an address or a window that cannot be handled passes silently. Main thread.
class Workspace
{
public:
    virtual ~Workspace() = default;

    // Launches the application at the absolute path of a .desktop file or an executable; does not wait.
    virtual void openApplication(const QString& path) = 0;
    // Opens the address with the desktop's default handler.
    virtual void openURL(const QUrl& url) = 0;
    // The applications with managed top-level windows, in the window manager's order; empty without X11.
    virtual QList<RunningApplication> runningApplications() = 0;
    // Minimises the application's windows.
    virtual void hide(const RunningApplication& application) = 0;
    // Asks the application's windows to close, as the close button would; never forces it.
    virtual void terminate(const RunningApplication& application) = 0;
};

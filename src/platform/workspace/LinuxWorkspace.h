#pragma once

#include "platform/workspace/EwmhWindowControl.h"
#include "platform/workspace/Workspace.h"

// Launches without a shell, opens addresses through the desktop's handler (QDesktopServices) and acts on
// other applications over EWMH. On Wayland there is no way to reach other applications' windows, so
// hiding and quitting do nothing there. Main thread.
class LinuxWorkspace final : public Workspace
{
public:
    // The X11 display to act on; empty on Wayland or without a display.
    explicit LinuxWorkspace(QByteArray x11Display);
    // The display of the running Qt session when it is X11, else empty. Needs a QGuiApplication.
    static QByteArray x11DisplayOfSession();

    // A path ending in ".desktop" runs the file's Exec command in its Path; any other path must be an
    // existing executable regular file. Relative paths are refused, so the working folder never decides.
    void openApplication(const QString& path) override;
    void openURL(const QUrl& url) override;
    QList<RunningApplication> runningApplications() override;
    void hide(const RunningApplication& application) override;
    void terminate(const RunningApplication& application) override;

private:
    EwmhWindowControl m_windows;
};

#pragma once

#include "platform/workspace/RunningApplication.h"

#include <QByteArray>
#include <QList>

// The other applications' windows on an X11 display, through the window manager's EWMH lists and
// requests. Each call opens its own short connection, so a restarted X server or window manager never
// leaves a stale one behind. Without a display, or without an EWMH window manager, nothing is listed.
// Main thread.
class EwmhWindowControl
{
public:
    // displayName as in $DISPLAY; empty: no display, every call does nothing.
    explicit EwmhWindowControl(QByteArray displayName);

    // Managed windows grouped by owning process (host name and _NET_WM_PID), in _NET_CLIENT_LIST order.
    QList<RunningApplication> runningApplications() const;
    // Iconifies each window with the ICCCM WM_CHANGE_STATE request.
    void hide(const RunningApplication& application) const;
    // _NET_CLOSE_WINDOW when the window manager offers it, else WM_DELETE_WINDOW to the window itself.
    // A window that does not take WM_DELETE_WINDOW is left alone: closing it would mean killing its client.
    void requestClose(const RunningApplication& application) const;

private:
    QByteArray m_displayName;
};

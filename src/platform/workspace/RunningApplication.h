#pragma once

#include <QList>
#include <QtGlobal>

// One running program as the window system shows it: the top-level windows of one process.
struct RunningApplication
{
    // regular: has a window in the task bar; accessory: only windows that skip it (tray pop-ups, tool
    // windows); prohibited: only dock, panel or desktop windows.
    enum class ActivationPolicy
    {
        regular,
        accessory,
        prohibited
    };

    qint64 processIdentifier = 0; // 0 when its window names no process
    bool isCurrentProcess = false;
    ActivationPolicy activationPolicy = ActivationPolicy::prohibited;
    QList<quint32> windows; // the task-bar windows, the ones that hiding and quitting act on
};

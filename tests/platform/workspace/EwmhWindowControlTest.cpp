/*
 * Runs the window control against a window manager on a virtual X display, where the tests create
 * client windows with chosen properties. One test reads the windows back as a list of
 * applications. The others hide or close an application and compare the requests the manager
 * received. The last one uses displays that cannot be reached and expects the calls to do nothing.
 */
#include "platform/workspace/EwmhWindowControl.h"

#include "support/XvfbWindowManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Policy = RunningApplication::ActivationPolicy;
using Request = XvfbWindowManager::Request;

QByteArray hostName()
{
    // The zeroed buffer and the size less one keep a terminating zero even if the name is cut off.
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

} // namespace

TEST(EwmhWindowControl, ListsWindowsGroupedByProcessWithTheirPolicy)
{
    XvfbWindowManager manager;
    ASSERT_FALSE(manager.displayName().isEmpty());
    const quint32 ownPid = getpid();
    // The second window of process 100 is added two clients later, so grouping must not depend on
    // windows being neighbours.
    const quint32 editor = manager.addClient({100, "remote", {"_NET_WM_WINDOW_TYPE_NORMAL"}, {}});
    // Without a process number the window is listed under 0, and without a type it counts as an
    // ordinary one.
    const quint32 untyped = manager.addClient({{}, {}, {}, {}});
    manager.addClient({200, {}, {"_NET_WM_WINDOW_TYPE_DOCK"}, {}});
    const quint32 editorDialog = manager.addClient({100, "remote", {"_NET_WM_WINDOW_TYPE_DIALOG"}, {}});
    manager.addClient({300, {}, {"_NET_WM_WINDOW_TYPE_DESKTOP"}, {}});
    manager.addClient({400, {}, {"_NET_WM_WINDOW_TYPE_NORMAL"}, {"_NET_WM_STATE_SKIP_TASKBAR"}});
    manager.addClient({500, {}, {"_NET_WM_WINDOW_TYPE_UTILITY"}, {}});
    // Process number and host name both match this test, which makes it the current process.
    const quint32 own = manager.addClient({ownPid, hostName(), {}, {}});
    // The same process number on another machine is another program.
    const quint32 elsewhere = manager.addClient({ownPid, "elsewhere", {}, {}});
    // A file manager that also draws the desktop: only its ordinary window is acted on.
    const quint32 files = manager.addClient({600, {}, {"_NET_WM_WINDOW_TYPE_NORMAL"}, {}});
    manager.addClient({600, {}, {"_NET_WM_WINDOW_TYPE_DESKTOP"}, {}});

    struct Expected
    {
        qint64 pid;
        bool current;
        Policy policy;
        QList<quint32> windows;
    };
    // The order follows the first window of each process. Only regular applications list windows:
    // docks and desktops are prohibited, while utility windows and those that skip the task bar
    // are accessories. Process 600 is regular because of its ordinary window, and its desktop
    // window is left out.
    const QList<Expected> expected = {
        {100, false, Policy::regular, {editor, editorDialog}},
        {0, false, Policy::regular, {untyped}},
        {200, false, Policy::prohibited, {}},
        {300, false, Policy::prohibited, {}},
        {400, false, Policy::accessory, {}},
        {500, false, Policy::accessory, {}},
        {ownPid, true, Policy::regular, {own}},
        {ownPid, false, Policy::regular, {elsewhere}},
        {600, false, Policy::regular, {files}},
    };
    const QList<RunningApplication> listed = EwmhWindowControl(manager.displayName()).runningApplications();
    // The loop reads both lists by the same index, so it must not start with different sizes.
    ASSERT_EQ(listed.size(), expected.size());
    for (qsizetype i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listed[i].processIdentifier, expected[i].pid);
        EXPECT_EQ(listed[i].isCurrentProcess, expected[i].current);
        EXPECT_EQ(listed[i].activationPolicy, expected[i].policy);
        EXPECT_EQ(listed[i].windows, expected[i].windows);
    }
}

TEST(EwmhWindowControl, HideAsksTheWindowManagerToIconifyEachWindow)
{
    XvfbWindowManager manager;
    ASSERT_FALSE(manager.displayName().isEmpty());
    const quint32 main = manager.addClient({100, {}, {"_NET_WM_WINDOW_TYPE_NORMAL"}, {}});
    const quint32 dialog = manager.addClient({100, {}, {"_NET_WM_WINDOW_TYPE_DIALOG"}, {}});
    const EwmhWindowControl control(manager.displayName());
    // value(0) gives an empty application if nothing was listed, so the test fails on the
    // comparison below instead of reading past the end.
    control.hide(control.runningApplications().value(0));
    // 3 is IconicState in the ICCCM, the state a client asks for to be minimised.
    const QList<Request> iconify = {{"WM_CHANGE_STATE", main, 3, 0}, {"WM_CHANGE_STATE", dialog, 3, 0}};
    EXPECT_EQ(manager.takeRequests(), iconify);
}

TEST(EwmhWindowControl, CloseRequestsOnlyWindowsThatTakeAPoliteClose)
{
    // Covers a window manager that closes windows on request and one that does not, where the
    // client has to be asked directly.
    for (const bool managerCloses : {true, false}) {
        SCOPED_TRACE(managerCloses);
        XvfbWindowManager manager(managerCloses);
        ASSERT_FALSE(manager.displayName().isEmpty());
        const quint32 polite = manager.addClient({100, {}, {}, {}, true});
        // This window differs only in the last field and must get no request in either round.
        manager.addClient({100, {}, {}, {}, false});
        const EwmhWindowControl control(manager.displayName());
        control.requestClose(control.runningApplications().value(0));
        const QList<Request> requests = manager.takeRequests();
        ASSERT_EQ(requests.size(), 1);
        if (managerCloses) {
            // Source 2: a request on the user's behalf, like a task bar's.
            EXPECT_EQ(requests[0], (Request{"_NET_CLOSE_WINDOW", polite, 0, 2}));
        } else {
            // The window itself is told through WM_PROTOCOLS, with the WM_DELETE_WINDOW atom as
            // the first value.
            EXPECT_EQ(requests[0], (Request{"WM_PROTOCOLS", polite, manager.atom("WM_DELETE_WINDOW"), 0}));
        }
    }
}

TEST(EwmhWindowControl, WithoutADisplayNothingIsListedOrSent)
{
    for (const QByteArray& display : {QByteArray(), QByteArray(":65000")}) {
        SCOPED_TRACE(display.constData());
        const EwmhWindowControl control(display);
        EXPECT_TRUE(control.runningApplications().isEmpty());
        RunningApplication application;
        // Gives hide and requestClose windows to act on, so that they do not return early for want
        // of any.
        application.windows = {1, 2};
        control.hide(application);
        control.requestClose(application);
    }
}

/*
 * Runs the USB monitor over a temporary /sys and /proc, so that devices come and go as directories
 * are made and removed. The monitor raises events from two sources: a changed entry count seen by
 * a poll, and a changed mount table. Tests either call poll() themselves or let waitForEvents turn
 * the event loop. Both the number of events and the logged lines are checked.
 */
#include "engine/sensors/USBMonitor.h"

#include "platform/usb/LinuxUsbService.h"
#include "support/DiagnosticsCapture.h"

#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A stand-in /sys with a USB bus of `count` entries, and a /proc whose "self" is the test's chosen process.
struct UsbFixture
{
    UsbFixture()
    {
        std::filesystem::create_directories(proc);
        // A root hub, an interface and a device: each entry counts, whatever its sort, so the
        // tests start from 3.
        for (const char* entry : {"usb1", "1-0:1.0", "1-2"})
            addEntry(entry);
        std::filesystem::create_directory_symlink("/proc/self", proc / "self");
    }

    void addEntry(const char* name) { std::filesystem::create_directories(sys / "bus" / "usb" / "devices" / name); }
    void removeEntry(const char* name) { std::filesystem::remove(sys / "bus" / "usb" / "devices" / name); }

    // Runs the event loop until `count` events arrived or a generous time-out passed.
    bool waitForEvents(int count)
    {
        // The count is a total since the fixture was built, not a number of further events, so a
        // second wait asks for 2.
        if (events >= count)
            return true;
        QEventLoop loop;
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        monitor.setOnUSBEvent([&] {
            if (++events >= count)
                loop.quit();
        });
        loop.exec();
        // The callback used while waiting refers to the local loop, so it must be replaced before
        // this function returns.
        monitor.setOnUSBEvent([this] { ++events; });
        return events >= count;
    }

    // The order matters: both paths are made from dir, the service from the paths and the monitor
    // from the service. The constructor body fills the tree only after all of them exist.
    QTemporaryDir dir;
    std::filesystem::path sys = std::filesystem::path(dir.path().toStdString()) / "sys";
    std::filesystem::path proc = std::filesystem::path(dir.path().toStdString()) / "proc";
    DiagnosticsCapture capture;
    LinuxUsbService usb{sys, proc};
    USBMonitor monitor{usb};
    int events = 0;
};

} // namespace

TEST(USBMonitor, StartAndStopAreIdempotentAndWhatIsPresentRaisesNothing)
{
    UsbFixture usb;
    usb.monitor.setOnUSBEvent([&] { ++usb.events; });

    usb.monitor.start();
    usb.monitor.start();
    usb.monitor.poll();
    EXPECT_EQ(usb.monitor.lastDeviceCount(), 3);
    usb.monitor.stop();
    usb.monitor.stop();

    EXPECT_EQ(usb.events, 0);
    EXPECT_EQ(usb.capture.lines(),
              (std::vector<std::string>{"USB monitor started (IOKit + NSWorkspace + polling)", "USB monitor stopped"}));
}

TEST(USBMonitor, PollReportsOnlyAChangedCount)
{
    UsbFixture usb;
    usb.monitor.setOnUSBEvent([&] { ++usb.events; });
    usb.monitor.start();
    usb.capture.clear();

    usb.addEntry("1-2:1.0");
    usb.monitor.poll();
    // The first poll has taken 4 as the new count, so this one must stay silent.
    usb.monitor.poll();
    // One out and one in between two polls leaves the count as it was.
    usb.removeEntry("1-2:1.0");
    usb.addEntry("1-3");
    usb.monitor.poll();
    usb.removeEntry("1-3");
    usb.removeEntry("1-2");
    usb.monitor.poll();

    EXPECT_EQ(usb.events, 2);
    EXPECT_EQ(usb.capture.lines(),
              (std::vector<std::string>{"USB event (poll: 3 -> 4 devices)", "USB event (poll: 4 -> 2 devices)"}));
}

TEST(USBMonitor, RestartTakesAFreshCount)
{
    UsbFixture usb;
    usb.monitor.setOnUSBEvent([&] { ++usb.events; });
    usb.monitor.start();
    usb.monitor.stop();
    // Added while stopped, so the next start() takes it into its first count of 4 and the poll has
    // nothing to report.
    usb.addEntry("1-4");
    usb.monitor.start();
    usb.monitor.poll();
    EXPECT_EQ(usb.events, 0);
    EXPECT_EQ(usb.monitor.lastDeviceCount(), 4);
}

TEST(USBMonitor, PollsEveryTwoSecondsWhileRunning)
{
    UsbFixture usb;
    usb.monitor.start();
    usb.addEntry("1-5");
    // The timer can fire only while the loop turns in here, so the callback is in place before the
    // first timed poll.
    ASSERT_TRUE(usb.waitForEvents(1));
    EXPECT_EQ(usb.capture.lines().back(), "USB event (poll: 3 -> 4 devices)");
}

TEST(USBMonitor, EachVolumeMountAndUnmountRaisesAnEvent)
{
    // A child in a mount namespace of its own mounts and unmounts a tmpfs; the monitor watches that
    // namespace's mount table through the fixture's /proc/self.
    QTemporaryDir mountPoint;
    QProcess child;
    // The script takes one step for each line it reads, and finds the mount point in $0, the
    // argument after the script. Private propagation keeps the mount out of the surrounding
    // namespace. Seeing "ready" proves that the new namespace exists before the monitor looks at
    // it.
    child.start("unshare",
                {"--mount",
                 "--propagation",
                 "private",
                 "sh",
                 "-c",
                 "echo ready; read a; mount -t tmpfs bonkly \"$0\" && echo mounted; read b; umount \"$0\"; read c",
                 mountPoint.path()});
    if (!child.waitForReadyRead(10000) || !child.readLine().startsWith("ready"))
        GTEST_SKIP() << "mount namespaces are not available here";

    UsbFixture usb;
    std::filesystem::remove(usb.proc / "self");
    // unshare replaces itself with the shell, so the process ID Qt knows is that of the shell
    // inside the namespace. The link is changed before start(), so that the monitor watches the
    // child's table from the outset.
    std::filesystem::create_directory_symlink("/proc/" + std::to_string(child.processId()), usb.proc / "self");
    usb.monitor.start();

    child.write("\n");
    ASSERT_TRUE(usb.waitForEvents(1));
    child.write("\n");
    ASSERT_TRUE(usb.waitForEvents(2));
    // The last read kept the child, and with it its /proc entry, alive until the unmount had been
    // noticed.
    child.write("\n");
    child.waitForFinished(10000);

    EXPECT_EQ(usb.events, 2);
    const auto lines = usb.capture.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "USB event (volume mount/unmount)"), 2);
}

#include "platform/usb/UdevDeviceWatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <string>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Set for the copy of this test that runs in namespaces of its own.
constexpr const char* insideVariable = "BONKLY_TEST_UDEV_NAMESPACE";
constexpr unsigned udevGroup = 2;

struct Uevent
{
    const char* action;
    const char* devtype;
    const char* subsystem = "usb";
};

// Broadcasts uevents on the udev group the way the device manager does, in the kernel's text form.
class UeventSender
{
public:
    UeventSender()
        : m_fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT))
    {}
    ~UeventSender() { ::close(m_fd); }
    UeventSender(const UeventSender&) = delete;
    UeventSender& operator=(const UeventSender&) = delete;

    void send(const Uevent& event)
    {
        const std::string devpath = "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1." + std::to_string(m_seqnum);
        std::string message = std::string(event.action) + "@" + devpath + '\0';
        for (const std::string& property : {"ACTION=" + std::string(event.action),
                                            "DEVPATH=" + devpath,
                                            "SUBSYSTEM=" + std::string(event.subsystem),
                                            "DEVTYPE=" + std::string(event.devtype),
                                            "SEQNUM=" + std::to_string(m_seqnum++)})
            message += property + '\0';
        sockaddr_nl group{};
        group.nl_family = AF_NETLINK;
        group.nl_groups = udevGroup;
        // The copy to the kernel's own socket may be refused; the group has the message by then.
        ::sendto(m_fd, message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&group), sizeof group);
    }

private:
    int m_fd;
    int m_seqnum = 1;
};

// libudev keeps its monitors deaf unless the device manager runs; in this private mount namespace a
// tmpfs over /run says it does.
bool pretendTheDeviceManagerRuns()
{
    if (::mount("bonkly", "/run", "tmpfs", 0, nullptr) != 0 || ::mkdir("/run/udev", 0755) != 0)
        return false;
    const int control = ::open("/run/udev/control", O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ::close(control);
    return control >= 0;
}

void burstRaisesEvents()
{
    ASSERT_TRUE(pretendTheDeviceManagerRuns()) << std::strerror(errno);
    struct Case
    {
        const char* name;
        std::vector<Uevent> burst;
        int events;
    };
    const std::vector<Case> cases = {
        {"a device and its three interfaces arrive",
         {{"add", "usb_device"}, {"add", "usb_interface"}, {"add", "usb_interface"}, {"add", "usb_interface"}},
         2},
        {"a device leaves with its interface", {{"remove", "usb_interface"}, {"remove", "usb_device"}}, 2},
        {"one device leaves, another arrives", {{"remove", "usb_device"}, {"add", "usb_device"}}, 2},
        {"binding drivers and property changes are no plug",
         {{"bind", "usb_device"}, {"change", "usb_interface"}, {"unbind", "usb_device"}, {"add", "usb_device"}},
         1},
        {"another subsystem is not watched", {{"add", "disk", "block"}, {"add", "usb_interface"}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int events = 0;
        UdevDeviceWatch watch([&] { ++events; });
        UeventSender sender;
        // Netlink queues the whole burst before the event loop runs again.
        for (const Uevent& event : c.burst)
            sender.send(event);
        QDeadlineTimer deadline(20000);
        while (events < c.events && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        QCoreApplication::processEvents();
        EXPECT_EQ(events, c.events);
    }
}

} // namespace

TEST(UdevDeviceWatch, ABurstRaisesOneEventPerKindOfChange)
{
    if (qEnvironmentVariableIsSet(insideVariable)) {
        burstRaisesEvents();
        return;
    }
    // Run this test again in a network namespace (so no other listener hears the made-up devices) and a
    // mount namespace of its own.
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(insideVariable, "1");
    child.setProcessEnvironment(environment);
    child.start("unshare",
                {"--mount",
                 "--net",
                 "--propagation",
                 "private",
                 QCoreApplication::applicationFilePath(),
                 "--gtest_filter=UdevDeviceWatch.ABurstRaisesOneEventPerKindOfChange"});
    if (!child.waitForStarted(10000))
        GTEST_SKIP() << "unshare is not installed";
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (output.startsWith("unshare:"))
        GTEST_SKIP() << "namespaces are not available here: " << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
}

#include "platform/usb/UdevDeviceWatch.h"

#include <QSocketNotifier>
#include <cstring>
#include <libudev.h>

UdevDeviceWatch::UdevDeviceWatch(std::function<void()> onDeviceEvent)
    : m_onDeviceEvent(std::move(onDeviceEvent))
    , m_udev(udev_new())
{
    if (!m_udev)
        return;
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", "usb_device") < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", "usb_interface") < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { receive(); });
}

UdevDeviceWatch::~UdevDeviceWatch()
{
    m_notifier.reset();
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

void UdevDeviceWatch::receive()
{
    // The monitor's socket is non-blocking: drain every queued device.
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        const char* action = udev_device_get_action(device);
        // Binding drivers and property changes are no plug-in or plug-out.
        const bool counts = action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0);
        udev_device_unref(device);
        if (counts)
            m_onDeviceEvent();
    }
}

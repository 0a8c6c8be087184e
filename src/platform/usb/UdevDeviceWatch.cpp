#include "platform/usb/UdevDeviceWatch.h"

#include <QSocketNotifier>
#include <bitset>
#include <cstring>
#include <libudev.h>
#include <optional>

namespace {

// A device or an interface, arriving or leaving. Binding drivers and property changes are no plug-in or
// plug-out.
std::optional<std::size_t> kindOf(const char* devtype, const char* action)
{
    if (!devtype || !action)
        return std::nullopt;
    const bool isInterface = std::strcmp(devtype, "usb_interface") == 0;
    if (!isInterface && std::strcmp(devtype, "usb_device") != 0)
        return std::nullopt;
    const std::size_t first = isInterface ? 2 : 0;
    if (std::strcmp(action, "add") == 0)
        return first;
    if (std::strcmp(action, "remove") == 0)
        return first + 1;
    return std::nullopt;
}

} // namespace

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
    // The monitor's socket is non-blocking: drain every queued device. Like a notification that delivers
    // all the services it has gathered, a burst raises one event per kind of change, however many devices
    // or interfaces it held.
    std::bitset<4> kinds;
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        const auto kind = kindOf(udev_device_get_devtype(device), udev_device_get_action(device));
        udev_device_unref(device);
        if (kind)
            kinds.set(*kind);
    }
    for (std::size_t i = 0; i < kinds.count(); ++i)
        m_onDeviceEvent();
}

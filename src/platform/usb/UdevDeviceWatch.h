#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;

// USB devices and interfaces arriving and leaving, from udev's netlink monitor. Threads: main thread.
class UdevDeviceWatch
{
public:
    // Calls onDeviceEvent once per kind of change (device or interface, added or removed) in each burst of
    // changes after construction. Without udev it stays quiet.
    explicit UdevDeviceWatch(std::function<void()> onDeviceEvent);
    ~UdevDeviceWatch();
    UdevDeviceWatch(const UdevDeviceWatch&) = delete;
    UdevDeviceWatch& operator=(const UdevDeviceWatch&) = delete;

private:
    void receive();

    std::function<void()> m_onDeviceEvent;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

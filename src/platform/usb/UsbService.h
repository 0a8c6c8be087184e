#pragma once

#include <cstdint>
#include <functional>

// The machine's USB devices and mounted volumes.
// Threads: main thread; the callbacks run there, from its event loop.
class UsbService
{
public:
    using EventCallback = std::function<void()>;

    virtual ~UsbService() = default;

    // Calls onDeviceEvent for USB devices and interfaces that arrive or leave from now on, once per kind of
    // change (device or interface, arriving or leaving) in each burst; those present now are not reported.
    // Replaces an earlier registration.
    virtual void startDeviceNotifications(EventCallback onDeviceEvent) = 0;
    virtual void stopDeviceNotifications() = 0;

    // Calls onVolumeEvent once for every volume mounted or unmounted from now on, of any kind.
    virtual void startVolumeNotifications(EventCallback onVolumeEvent) = 0;
    virtual void stopVolumeNotifications() = 0;

    // The USB devices, interfaces and ports present now; 0 when they cannot be listed.
    virtual std::int64_t countUSBDevices() const = 0;
};

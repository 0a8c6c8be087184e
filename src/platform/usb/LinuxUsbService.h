#pragma once

#include "platform/usb/UsbService.h"

#include <filesystem>
#include <memory>

class MountInfoWatch;
class UdevDeviceWatch;

// USB on Linux: udev's device monitor, the process's mountinfo, and the entries of <sysfs>/bus/usb/devices.
// Threads: main thread.
class LinuxUsbService final : public UsbService
{
public:
    // The roots stand for /sys and /proc.
    LinuxUsbService(std::filesystem::path sysfsRoot, std::filesystem::path procRoot);
    ~LinuxUsbService() override;

    void startDeviceNotifications(EventCallback onDeviceEvent) override;
    void stopDeviceNotifications() override;
    void startVolumeNotifications(EventCallback onVolumeEvent) override;
    void stopVolumeNotifications() override;
    std::int64_t countUSBDevices() const override;

private:
    std::filesystem::path m_sysfsRoot;
    std::filesystem::path m_procRoot;
    std::unique_ptr<UdevDeviceWatch> m_deviceWatch;
    std::unique_ptr<MountInfoWatch> m_mountWatch;
};

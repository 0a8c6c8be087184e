#pragma once

#include "platform/hid/HidService.h"

#include <filesystem>

// HID devices through the kernel's hidraw interface: discovery from <sysfs>/class/hidraw, nodes in <dev>.
// Threads: main thread; the devices it opens follow HidrawDevice's rules.
class HidrawService final : public HidService
{
public:
    // The roots stand for /sys and /dev.
    HidrawService(std::filesystem::path sysfsRoot, std::filesystem::path devRoot);

    std::optional<std::vector<HidDeviceInfo>> devices() const override;
    OpenResult openDevice(const HidDeviceInfo& device) override;
    // The kernel's HID drivers report as soon as the node is open.
    void wakeSensorDrivers() override {}

private:
    std::optional<HidDeviceInfo> readDevice(const std::filesystem::path& classEntry) const;

    std::filesystem::path m_sysfsRoot;
    std::filesystem::path m_devRoot;
};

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
    // The udev rule that gives the logged-in user the device's nodes, and the file it goes into.
    std::string accessHelp(const HidDeviceInfo& device) const override;

    static constexpr const char* udevRulesFile = "/etc/udev/rules.d/70-bonkly.rules";
    // SUBSYSTEM=="hidraw", KERNELS=="*:05AC:8104.*", TAG+="uaccess": the HID device's kernel name holds
    // the bus, vendor and product as upper-case hexadecimal.
    static std::string udevRule(const HidDeviceInfo& device);

private:
    std::optional<HidDeviceInfo> readDevice(const std::filesystem::path& classEntry) const;

    std::filesystem::path m_sysfsRoot;
    std::filesystem::path m_devRoot;
};

#pragma once

#include "platform/hid/HidDevice.h"
#include "platform/hid/HidDeviceInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The machine's HID devices: discovery, opening, and the sensor drivers' power requests.
// Threads: called from the main thread.
class HidService
{
public:
    enum class OpenStatus
    {
        opened,
        missingNode, // the device has no node to open (gone, or never created)
        failed       // the node refused to open; `error` holds the errno
    };

    struct OpenResult
    {
        OpenStatus status = OpenStatus::failed;
        int error = 0;
        std::unique_ptr<HidDevice> device; // set when opened
    };

    virtual ~HidService() = default;

    // Every HID device present, in a stable order; nothing when the system has no HID device list at all.
    virtual std::optional<std::vector<HidDeviceInfo>> devices() const = 0;

    // Opens a device found by devices() for reading input and feature reports.
    virtual OpenResult openDevice(const HidDeviceInfo& device) = 0;

    // Asks the motion sensor's drivers to power up and report; does nothing where drivers need no request.
    virtual void wakeSensorDrivers() = 0;

    // One sentence telling the user how to let this program open a device that refused, ready to follow.
    virtual std::string accessHelp(const HidDeviceInfo& device) const = 0;
};

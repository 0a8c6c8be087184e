#pragma once

#include "platform/hid/HidUsage.h"

#include <cstdint>
#include <string>
#include <vector>

// One HID device as discovery found it; nothing is open.
struct HidDeviceInfo
{
    std::string name;     // the kernel's name of the device, e.g. "hidraw3"
    std::string nodePath; // the device node that is opened for reports
    std::uint16_t bus = 0;
    std::uint32_t vendorID = 0;
    std::uint32_t productID = 0;
    // The top-level (application) collections in descriptor order; the first is the primary usage.
    std::vector<HidUsage> collections;

    bool hasPrimaryUsage(HidUsage usage) const { return !collections.empty() && collections.front() == usage; }
};

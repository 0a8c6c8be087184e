#pragma once

#include "platform/hid/HidUsage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Reads the collection structure of a HID report descriptor, the way the kernel's HID parser does.
class HidReportDescriptor
{
public:
    // The application collections at the top level, in descriptor order, each with its first usage.
    // Nothing when an item runs past the end of the bytes: a cut-off descriptor is not trusted.
    static std::optional<std::vector<HidUsage>> topLevelCollections(std::span<const std::uint8_t> bytes);
};

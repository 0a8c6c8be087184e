#pragma once

#include <cstdint>

// A HID usage: the page and the usage within it, as a report descriptor's collections name them.
struct HidUsage
{
    std::uint32_t usagePage = 0;
    std::uint32_t usage = 0;

    friend bool operator==(const HidUsage&, const HidUsage&) = default;
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// An open HID device. Closing is destruction.
// Threads: readReport() runs on one reading thread; interrupt() may be called from any thread.
class HidDevice
{
public:
    virtual ~HidDevice() = default;

    // Blocks until one input report arrives and copies it into the buffer; gives its length in bytes.
    // Gives nothing once interrupt() has been called or the device has gone away.
    virtual std::optional<std::size_t> readReport(std::span<std::uint8_t> buffer) = 0;

    // Makes a readReport() in progress, and every later one, return nothing at once.
    virtual void interrupt() = 0;

    // Reads feature report `reportID` into the buffer (byte 0 holds the report identifier);
    // gives the bytes delivered, or nothing when the device refuses.
    virtual std::optional<std::size_t> getFeatureReport(std::uint8_t reportID, std::span<std::uint8_t> buffer) = 0;
};

#pragma once

#include "platform/hid/HidDevice.h"

// An open /dev/hidrawN. Each read() of the node gives one whole report; an eventfd wakes the reader.
// Threads: readReport() on the reading thread, interrupt() from any thread, getFeatureReport() on the main thread.
class HidrawDevice final : public HidDevice
{
public:
    // Takes ownership of both descriptors.
    HidrawDevice(int fd, int interruptFd);
    ~HidrawDevice() override;
    HidrawDevice(const HidrawDevice&) = delete;
    HidrawDevice& operator=(const HidrawDevice&) = delete;

    std::optional<std::size_t> readReport(std::span<std::uint8_t> buffer) override;
    void interrupt() override;
    std::optional<std::size_t> getFeatureReport(std::uint8_t reportID, std::span<std::uint8_t> buffer) override;

private:
    int m_fd;
    int m_interruptFd;
};

/*
 * Waits on the device and an eventfd together, so that another thread can end a blocking read.
 * interrupt() makes the eventfd readable and nothing ever reads it back, which leaves the device
 * interrupted for good. The reading thread must have left readReport() before destruction, since
 * the destructor closes both descriptors.
 */
#include "platform/hid/HidrawDevice.h"

#include <cerrno>
#include <cstdint>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

HidrawDevice::HidrawDevice(int fd, int interruptFd)
    : m_fd(fd)
    , m_interruptFd(interruptFd)
{}

HidrawDevice::~HidrawDevice()
{
    ::close(m_fd);
    ::close(m_interruptFd);
}

std::optional<std::size_t> HidrawDevice::readReport(std::span<std::uint8_t> buffer)
{
    for (;;) {
        pollfd fds[2] = {{m_interruptFd, POLLIN, 0}, {m_fd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        // The interrupt stays readable once set, so every later call ends at once too.
        if (fds[0].revents != 0)
            return std::nullopt;
        if (fds[1].revents & POLLIN) {
            const ssize_t length = ::read(m_fd, buffer.data(), buffer.size());
            if (length > 0)
                return static_cast<std::size_t>(length);
            // The node may be open in non-blocking mode, so a wake-up without a report goes back
            // to poll() instead of ending the reading.
            if (length < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            return std::nullopt;
        }
        // Hang-up or error without data: the device is gone; stop rather than spin.
        if (fds[1].revents != 0)
            return std::nullopt;
    }
}

void HidrawDevice::interrupt()
{
    const std::uint64_t one = 1;
    // Only a write cut short by a signal is repeated. If the counter is full, the write fails but
    // the eventfd is readable already.
    while (::write(m_interruptFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

std::optional<std::size_t> HidrawDevice::getFeatureReport(std::uint8_t reportID, std::span<std::uint8_t> buffer)
{
    if (buffer.empty())
        return std::nullopt;
    // The ioctl takes the wanted report's number from byte 0 and then overwrites the buffer with
    // the answer.
    buffer[0] = reportID;
    const int length = ::ioctl(m_fd, HIDIOCGFEATURE(buffer.size()), buffer.data());
    if (length < 0)
        return std::nullopt;
    return static_cast<std::size_t>(length);
}

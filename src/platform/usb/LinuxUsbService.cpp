/*
 * Forwards notifications to two watch objects whose existence is the registration: creating one
 * starts it and resetting it ends it. The device count is read from sysfs afresh on each call and
 * depends on neither watch.
 */
#include "platform/usb/LinuxUsbService.h"

#include "platform/usb/MountInfoWatch.h"
#include "platform/usb/UdevDeviceWatch.h"

#include <system_error>

LinuxUsbService::LinuxUsbService(std::filesystem::path sysfsRoot, std::filesystem::path procRoot)
    : m_sysfsRoot(std::move(sysfsRoot))
    , m_procRoot(std::move(procRoot))
{}

// Defined here because unique_ptr needs the complete watch types to delete them, and the header
// only forward-declares them.
LinuxUsbService::~LinuxUsbService() = default;

void LinuxUsbService::startDeviceNotifications(EventCallback onDeviceEvent)
{
    // The old watch is destroyed first; assignment alone would build the new one while the old
    // still runs.
    m_deviceWatch.reset();
    m_deviceWatch = std::make_unique<UdevDeviceWatch>(std::move(onDeviceEvent));
}

void LinuxUsbService::stopDeviceNotifications()
{
    m_deviceWatch.reset();
}

void LinuxUsbService::startVolumeNotifications(EventCallback onVolumeEvent)
{
    m_mountWatch.reset();
    m_mountWatch = std::make_unique<MountInfoWatch>(m_procRoot / "self" / "mountinfo", std::move(onVolumeEvent));
}

void LinuxUsbService::stopVolumeNotifications()
{
    m_mountWatch.reset();
}

std::int64_t LinuxUsbService::countUSBDevices() const
{
    // Host controllers ("usb1"), devices ("1-2") and interfaces ("1-2:1.0") are all listed here.
    std::error_code error;
    std::filesystem::directory_iterator entries(m_sysfsRoot / "bus" / "usb" / "devices", error);
    if (error)
        return 0;
    std::int64_t count = 0;
    // A failed increment sets the error and ends the loop, leaving the count of the entries
    // reached so far.
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error))
        ++count;
    return count;
}

/*
 * Funnels device notifications, volume notifications and a polled device count into report(),
 * which logs the event and calls the owner. start() and stop() are paired through m_isRunning, and
 * the destructor stops too because the registered callbacks hold a pointer to this monitor.
 */
#include "engine/sensors/USBMonitor.h"

#include "common/Diagnostics.h"
#include "platform/usb/UsbService.h"

#include <QTimer>
#include <cstdio>

USBMonitor::USBMonitor(UsbService& usb)
    : m_usb(usb)
{}

USBMonitor::~USBMonitor()
{
    stop();
}

void USBMonitor::setOnUSBEvent(std::function<void()> onUSBEvent)
{
    m_onUSBEvent = std::move(onUSBEvent);
}

void USBMonitor::start()
{
    if (m_isRunning)
        return;
    m_usb.startDeviceNotifications([this] { report("USB event (IOKit notification)"); });
    m_usb.startVolumeNotifications([this] { report("USB event (volume mount/unmount)"); });
    // The baseline is taken before the timer starts, so the first poll has a real count to compare
    // with.
    m_lastDeviceCount = m_usb.countUSBDevices();
    m_pollTimer = std::make_unique<QTimer>();
    m_pollTimer->setInterval(pollIntervalMs);
    // The timer is the context: it goes with the monitor, so no tick outlives it.
    QObject::connect(m_pollTimer.get(), &QTimer::timeout, m_pollTimer.get(), [this] { poll(); });
    m_pollTimer->start();
    m_isRunning = true;
    Diagnostics::log("USB monitor started (IOKit + NSWorkspace + polling)");
}

void USBMonitor::stop()
{
    if (!m_isRunning)
        return;
    m_pollTimer.reset();
    m_usb.stopDeviceNotifications();
    m_usb.stopVolumeNotifications();
    m_isRunning = false;
    Diagnostics::log("USB monitor stopped");
}

void USBMonitor::poll()
{
    // Only the total is compared: one device swapped for another between two polls leaves it equal
    // and raises nothing here.
    const std::int64_t count = m_usb.countUSBDevices();
    if (count == m_lastDeviceCount)
        return;
    char message[96];
    std::snprintf(message,
                  sizeof message,
                  "USB event (poll: %lld -> %lld devices)",
                  static_cast<long long>(m_lastDeviceCount),
                  static_cast<long long>(count));
    // Moved on before reporting, so an owner that calls poll() from its callback does not get the
    // same change twice.
    m_lastDeviceCount = count;
    report(message);
}

void USBMonitor::report(const char* message)
{
    Diagnostics::log(message);
    if (m_onUSBEvent)
        m_onUSBEvent();
}

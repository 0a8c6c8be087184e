#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class QTimer;
class UsbService;

// Tells its owner that something was plugged in or out: device notifications, volume mounts and unmounts,
// and a poll of the USB device count every two seconds. No debouncing: one plug-in may raise several events.
// Threads: main thread only.
class USBMonitor
{
public:
    static constexpr int pollIntervalMs = 2000;

    explicit USBMonitor(UsbService& usb);
    ~USBMonitor();
    USBMonitor(const USBMonitor&) = delete;
    USBMonitor& operator=(const USBMonitor&) = delete;

    // Arms the three sources and takes the count; nothing while running. What is present raises no event.
    void start();
    // Disarms everything; nothing while stopped.
    void stop();
    // One poll: an event when the device count differs from the previous one.
    void poll();

    // Set by the owner; called once per event.
    void setOnUSBEvent(std::function<void()> onUSBEvent);
    bool isRunning() const { return m_isRunning; }
    std::int64_t lastDeviceCount() const { return m_lastDeviceCount; }

private:
    void report(const char* message);

    UsbService& m_usb;
    bool m_isRunning = false;
    std::unique_ptr<QTimer> m_pollTimer;
    std::int64_t m_lastDeviceCount = 0;
    std::function<void()> m_onUSBEvent;
};

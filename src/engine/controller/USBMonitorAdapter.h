#pragma once

#include "engine/controller/USBEventSource.h"
#include "engine/sensors/USBMonitor.h"

// The USB monitor as the controller's USB event source; owns the monitor. Main thread only.
class USBMonitorAdapter final : public USBEventSource
{
public:
    explicit USBMonitorAdapter(UsbService& usb)
        : m_monitor(usb)
    {}

    void start() override { m_monitor.start(); }
    void stop() override { m_monitor.stop(); }
    void setOnUSBEvent(EventCallback onUSBEvent) override { m_monitor.setOnUSBEvent(std::move(onUSBEvent)); }

private:
    USBMonitor m_monitor;
};

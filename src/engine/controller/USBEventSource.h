#pragma once

#include <functional>

// Device and volume arrivals and removals as the controller drives them. Main thread only.
class USBEventSource
{
public:
    using EventCallback = std::function<void()>;

    virtual ~USBEventSource() = default;

    // Does nothing while running.
    virtual void start() = 0;
    // Does nothing while stopped.
    virtual void stop() = 0;
    // Called once per event, on the main thread; one plug-in may raise several.
    virtual void setOnUSBEvent(EventCallback onUSBEvent) = 0;
};

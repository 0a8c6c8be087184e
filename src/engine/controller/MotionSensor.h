#pragma once

#include <functional>

// The motion sensor as the controller drives it. start() and stop() run on the main thread; the sample
// callback runs on the sensor thread.
class MotionSensor
{
public:
    using SampleCallback = std::function<void(double x, double y, double z)>;

    virtual ~MotionSensor() = default;

    // True when listening, also when it already was; false when the sensor cannot be started.
    virtual bool start() = 0;
    // True when the last start() found the sensor's device but could not open it.
    virtual bool isDeviceUnreadable() const = 0;
    // Does nothing while idle.
    virtual void stop() = 0;
    // Set once, before start(): receives every accepted sample, in g, on the sensor thread.
    virtual void setOnSample(SampleCallback onSample) = 0;
};

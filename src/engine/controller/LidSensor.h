#pragma once

#include <QString>
#include <functional>

// The lid-angle sensor as the controller drives it. Main thread only.
class LidSensor
{
public:
    using SampleCallback = std::function<void(double angle, double velocity, const QString& label)>;

    virtual ~LidSensor() = default;

    // True when polling, also when it already was; false when the sensor cannot be started.
    virtual bool start() = 0;
    // Does nothing while stopped.
    virtual void stop() = 0;
    // Whether the probe made at creation found the standard lid-angle device.
    virtual bool foundStandardDevice() const = 0;
    // The diagnosis's status sentence.
    virtual QString statusMessage() const = 0;
    // Receives every sample: angle in degrees, smoothed speed in degrees per second, position label.
    virtual void setOnSample(SampleCallback onSample) = 0;
};

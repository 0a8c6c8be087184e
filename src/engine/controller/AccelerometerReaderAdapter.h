#pragma once

#include "engine/controller/MotionSensor.h"
#include "engine/sensors/AccelerometerReader.h"

// The accelerometer reader as the controller's motion sensor; owns the reader. Main thread, samples on
// the reader's sensor thread.
class AccelerometerReaderAdapter final : public MotionSensor
{
public:
    explicit AccelerometerReaderAdapter(HidService& hid)
        : m_reader(hid)
    {}

    bool start() override { return m_reader.start(); }
    bool isDeviceUnreadable() const override { return m_reader.isDeviceUnreadable(); }
    void stop() override { m_reader.stop(); }
    void setOnSample(SampleCallback onSample) override { m_reader.setOnSample(std::move(onSample)); }

private:
    AccelerometerReader m_reader;
};

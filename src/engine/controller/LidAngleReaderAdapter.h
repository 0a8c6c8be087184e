#pragma once

#include "engine/controller/LidSensor.h"
#include "engine/sensors/LidAngleReader.h"

// The lid-angle reader as the controller's lid sensor; owns the reader, whose creation probes the device
// and writes the diagnosis lines. Main thread only.
class LidAngleReaderAdapter final : public LidSensor
{
public:
    LidAngleReaderAdapter(HidService& hid, const MachineModelSource& model, const MonotonicClock& clock)
        : m_reader(hid, model, clock)
    {}

    bool start() override { return m_reader.start(); }
    void stop() override { m_reader.stop(); }
    bool foundStandardDevice() const override
    {
        return m_reader.diagnostic().probeResult.kind() == LidAngleProbeResult::Case::foundStandard;
    }
    QString statusMessage() const override { return QString::fromStdString(m_reader.diagnostic().statusMessage()); }
    void setOnSample(SampleCallback onSample) override
    {
        m_reader.setOnSample([onSample = std::move(onSample)](double angle, double velocity, const std::string& label) {
            onSample(angle, velocity, QString::fromStdString(label));
        });
    }

private:
    LidAngleReader m_reader;
};

#pragma once

#include "engine/sensors/LidAngleDiagnostic.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class HidDevice;
class HidService;
class MachineModelSource;
class MonotonicClock;
class QTimer;

// Diagnoses the lid-angle sensor at creation, then polls it 30 times a second and reports the angle,
// a smoothed lid speed and a position label. Threads: main thread only (creation, timer, callback).
class LidAngleReader
{
public:
    using SampleCallback = std::function<void(double angle, double velocity, const std::string& label)>;

    static constexpr std::uint32_t vendorID = 0x05AC;
    static constexpr std::uint32_t productID = 0x8104;
    static constexpr std::uint32_t standardUsagePage = 0x20;
    static constexpr std::uint32_t standardUsage = 0x8A;
    static constexpr std::uint8_t angleReportID = 1;

    // Reads the model, probes for the device and logs the four diagnosis lines; nothing is left open.
    LidAngleReader(HidService& hid, const MachineModelSource& model, const MonotonicClock& clock);
    ~LidAngleReader();
    LidAngleReader(const LidAngleReader&) = delete;
    LidAngleReader& operator=(const LidAngleReader&) = delete;

    // True when polling, also when it already was; false without the standard device or when it will not open.
    bool start();
    // Stops polling and closes the device; harmless when stopped.
    void stop();
    // One timer tick: reads the angle, updates the smoothing and reports the sample. Skipped on a failed read.
    void readAngle();

    void setOnSample(SampleCallback onSample);
    const LidAngleDiagnostic& diagnostic() const { return m_diagnostic; }
    bool isRunning() const { return m_timer != nullptr; }

private:
    LidAngleDiagnostic diagnose(std::string modelIdentifier);
    LidAngleProbeResult probe();
    std::optional<HidDeviceInfo> findStandardDevice(std::uint32_t usagePage, std::uint32_t usage);
    bool vendorDeviceExists(std::uint32_t product) const;
    void update(double angle);
    void logDiagnostic() const;

    HidService& m_hid;
    const MonotonicClock& m_clock;
    std::optional<HidDeviceInfo> m_hidDevice;
    std::unique_ptr<HidDevice> m_openDevice; // set while the device is open
    std::unique_ptr<QTimer> m_timer;
    std::array<std::uint8_t, 8> m_hidReport{};
    double m_lastAngle = 0;
    double m_smoothedAngle = 0;
    double m_smoothedVelocity = 0;
    double m_lastUpdateTime = 0;
    double m_lastMovementTime = 0;
    bool m_isFirstUpdate = true;
    // What the user can do about a standard device that the probe found but could not open; empty when
    // there was none. Set while m_diagnostic is made, so declared before it.
    std::string m_probeRefusal;
    LidAngleDiagnostic m_diagnostic;
    SampleCallback m_onSample;
};

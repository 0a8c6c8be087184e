#pragma once

#include "engine/detection/DetectorConfig.h"
#include "engine/detection/SlapEvent.h"

#include <cstdint>
#include <functional>
#include <mutex>

// Turns the accelerometer stream (about 805 samples a second, in g) into slap events.
// Threads: process() runs on the sensor thread, setConfig() on the main thread; one mutex guards all state.
class SlapDetector final
{
public:
    using SlapCallback = std::function<void(const SlapEvent&)>;

    explicit SlapDetector(const DetectorConfig& config);

    // One sample in g. A non-finite sample is ignored, since it would poison the estimates for good.
    void process(double x, double y, double z);

    // Replaces the configuration, drops an impact in progress and cancels the refractory time.
    void setConfig(const DetectorConfig& config);

    // Called with the detector's lock held: it must only copy the event and post the work elsewhere.
    void setOnSlap(SlapCallback onSlap);

private:
    enum class State
    {
        idle,
        inImpact
    };

    void updateNoise(double mag);
    void emitSlap();

    DetectorConfig m_config;
    double m_gx = 0;
    double m_gy = 0;
    double m_gz = 0;
    bool m_gravInit = false;
    double m_prevLx = 0;
    double m_prevLy = 0;
    double m_prevLz = 0;
    bool m_havePrev = false;
    double m_noiseFloor = 0;
    double m_noiseDev = 0;
    bool m_noiseInit = false;
    State m_state = State::idle;
    double m_peakAmp = 0;
    double m_peakJerk = 0;
    std::int64_t m_impactSamples = 0;
    std::int64_t m_refractoryCount = 0;
    std::int64_t m_warmupCount = 0;
    std::mutex m_lock;
    SlapCallback m_onSlap;
};

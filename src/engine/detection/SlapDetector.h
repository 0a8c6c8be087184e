#pragma once

#include "engine/detection/DetectorConfig.h"
#include "engine/detection/SlapEvent.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

// Turns the accelerometer stream (about 805 samples a second, in g) into slap events.
// Threads: process() runs on the sensor thread, setConfig() and setOnSlap() on the main thread. The estimates
// and the state machine belong to the sensor thread alone; the lock guards only what the main thread hands
// over (a new configuration, the callback), so a sample costs one atomic load instead of a lock.
class SlapDetector final
{
public:
    using SlapCallback = std::function<void(const SlapEvent&)>;

    explicit SlapDetector(const DetectorConfig& config);

    // One sample in g. A non-finite sample is ignored, since it would poison the estimates for good.
    void process(double x, double y, double z);

    // Replaces the configuration, drops an impact in progress and cancels the refractory time, all from the
    // next sample on.
    void setConfig(const DetectorConfig& config);

    // Called with the detector's lock held: it must only copy the event and post the work elsewhere.
    void setOnSlap(SlapCallback onSlap);

private:
    enum class State
    {
        idle,
        inImpact
    };

    // Linear acceleration of one sample, g.
    struct Linear
    {
        double x, y, z;
    };

    void warmUp(double x, double y, double z);
    Linear removeGravity(double x, double y, double z);
    double jerkSince(const Linear& previous, const Linear& now) const;
    void trackNoise(double mag);
    double threshold() const;
    void step(double mag, double thr, double jerk);
    void adoptPendingConfig();
    void deriveFromConfig();
    void emitSlap();

    // Sensor thread only:
    DetectorConfig m_config;
    // Derived from m_config whenever it changes, so a sample does not recompute them:
    std::int64_t m_warmupLength = 0; // samples
    std::int64_t m_impactWindow = 0; // samples, at least 1
    std::int64_t m_refractory = 0;   // samples
    double m_gravityGain = 0;        // weight of the new sample in the gravity estimate
    double m_quietLimit = 0;         // g; below it an idle detector opens no impact
    double m_gx = 0;
    double m_gy = 0;
    double m_gz = 0;
    bool m_gravInit = false;
    Linear m_prev{0, 0, 0};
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
    // Set once a configuration waits in m_pendingConfig; read on every sample without the lock.
    std::atomic<bool> m_configPending = false;
    // Guards m_pendingConfig and m_onSlap; held while the callback runs.
    std::mutex m_lock;
    DetectorConfig m_pendingConfig;
    SlapCallback m_onSlap;
};

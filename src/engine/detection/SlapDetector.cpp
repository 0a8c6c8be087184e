#include "engine/detection/SlapDetector.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double warmupSeconds = 0.3;
constexpr double noiseDecay = 0.999;

// Every seconds-to-samples conversion truncates toward zero.
std::int64_t samples(double seconds, double rate)
{
    return static_cast<std::int64_t>(seconds * rate);
}

double intensityOf(double peak, const DetectorConfig& config)
{
    const double x = (peak - config.intensityLowG) / (config.intensityHighG - config.intensityLowG);
    const double y = x < 1 ? std::max(x, 0.0) * 99 + 1 : 100;
    return std::log(y) / std::log(100.0);
}

SlapSeverity severityOf(double peak, const DetectorConfig& config)
{
    if (peak >= config.majorShockThreshold)
        return SlapSeverity::majorShock;
    if (peak >= config.mediumShockThreshold)
        return SlapSeverity::mediumShock;
    return SlapSeverity::microShock;
}

// v − v is 0 for every finite v and NaN otherwise: one test for the three axes.
bool allFinite(double x, double y, double z)
{
    return (x - x) + (y - y) + (z - z) == 0;
}

} // namespace

SlapDetector::SlapDetector(const DetectorConfig& config)
    : m_config(config)
{
    deriveFromConfig();
}

void SlapDetector::process(double x, double y, double z)
{
    if (!allFinite(x, y, z)) [[unlikely]]
        return;
    if (m_configPending.load(std::memory_order_acquire)) [[unlikely]]
        adoptPendingConfig();
    // Once the noise estimate exists, the gravity and previous-sample estimates exist too and the warm-up is over.
    if (!m_noiseInit) [[unlikely]] {
        warmUp(x, y, z);
        return;
    }
    const Linear now = removeGravity(x, y, z);
    const Linear previous = m_prev;
    m_prev = now;

    const double mag = std::sqrt(now.x * now.x + now.y * now.y + now.z * now.z);
    trackNoise(mag);
    if (m_refractoryCount >= 1) {
        m_refractoryCount -= 1;
        return;
    }
    // The adaptive threshold never falls below the amplitude threshold, so a sample below both fixed
    // thresholds opens nothing, whatever the noise estimate says.
    if (m_state == State::idle && mag < m_quietLimit) [[likely]]
        return;
    step(mag, threshold(), jerkSince(previous, now));
}

// The first samples only train gravity and the previous value; the last of them seeds the noise estimate and
// goes on through the state machine like any later sample.
void SlapDetector::warmUp(double x, double y, double z)
{
    if (!m_gravInit) {
        m_gravInit = true;
        m_gx = x;
        m_gy = y;
        m_gz = z;
    }
    const Linear now = removeGravity(x, y, z);
    // Without a previous value the jerk is zero.
    const Linear previous = m_havePrev ? m_prev : now;
    m_prev = now;
    m_havePrev = true;

    m_warmupCount += 1;
    if (m_warmupCount < m_warmupLength)
        return;

    const double mag = std::sqrt(now.x * now.x + now.y * now.y + now.z * now.z);
    m_noiseFloor = mag;
    m_noiseDev = 0.01;
    m_noiseInit = true;
    if (m_refractoryCount >= 1) {
        m_refractoryCount -= 1;
        return;
    }
    if (m_state == State::idle && mag < m_quietLimit)
        return;
    step(mag, threshold(), jerkSince(previous, now));
}

SlapDetector::Linear SlapDetector::removeGravity(double x, double y, double z)
{
    const double a = m_config.gravityAlpha;
    const double gain = m_gravityGain;
    m_gx = a * m_gx + gain * x;
    m_gy = a * m_gy + gain * y;
    m_gz = a * m_gz + gain * z;
    return {x - m_gx, y - m_gy, z - m_gz};
}

// The sum of the absolute differences, scaled to g per second.
double SlapDetector::jerkSince(const Linear& previous, const Linear& now) const
{
    return m_config.sampleRate *
           (std::abs(now.x - previous.x) + std::abs(now.y - previous.y) + std::abs(now.z - previous.z));
}

// Only quiet samples move the estimate, so an impact does not raise its own threshold.
void SlapDetector::trackNoise(double mag)
{
    double floor = m_noiseFloor;
    double dev = m_noiseDev;
    if (mag <= floor + 4 * dev + 0.02) [[likely]] {
        floor = noiseDecay * floor + (1 - noiseDecay) * mag;
        dev = noiseDecay * dev + (1 - noiseDecay) * std::abs(mag - floor);
        m_noiseFloor = floor;
        m_noiseDev = dev;
    }
}

double SlapDetector::threshold() const
{
    return std::max(m_noiseFloor + m_config.sigmaMult * m_noiseDev, m_config.ampThreshold);
}

// The state machine, past the refractory time, for a sample that may open or is inside an impact.
void SlapDetector::step(double mag, double thr, double jerk)
{
    if (m_state == State::idle) {
        if ((mag >= thr && jerk >= m_config.jerkThreshold) || mag >= m_config.hardAmpThreshold) {
            m_state = State::inImpact;
            m_peakAmp = mag;
            m_peakJerk = jerk;
            m_impactSamples = 0;
        }
        return;
    }

    m_impactSamples += 1;
    m_peakAmp = std::max(m_peakAmp, mag);
    m_peakJerk = std::max(m_peakJerk, jerk);
    if (mag < 0.5 * thr || m_impactSamples >= m_impactWindow) {
        emitSlap();
        m_state = State::idle;
        m_refractoryCount = m_refractory;
    }
}

void SlapDetector::setConfig(const DetectorConfig& config)
{
    std::lock_guard guard(m_lock);
    m_pendingConfig = config;
    m_configPending.store(true, std::memory_order_release);
}

void SlapDetector::adoptPendingConfig()
{
    std::lock_guard guard(m_lock);
    m_config = m_pendingConfig;
    deriveFromConfig();
    m_configPending.store(false, std::memory_order_relaxed);
    m_state = State::idle;
    m_refractoryCount = 0;
}

void SlapDetector::deriveFromConfig()
{
    const double rate = m_config.sampleRate;
    m_warmupLength = samples(warmupSeconds, rate);
    // A window of zero samples or less closes the impact on the next sample.
    m_impactWindow = std::max<std::int64_t>(samples(m_config.impactWindow, rate), 1);
    m_refractory = samples(m_config.refractory, rate);
    m_quietLimit = std::min(m_config.ampThreshold, m_config.hardAmpThreshold);
    m_gravityGain = 1 - m_config.gravityAlpha;
}

void SlapDetector::setOnSlap(SlapCallback onSlap)
{
    std::lock_guard guard(m_lock);
    m_onSlap = std::move(onSlap);
}

void SlapDetector::emitSlap()
{
    const double intensity = intensityOf(m_peakAmp, m_config);
    const SlapSeverity severity = severityOf(m_peakAmp, m_config);
    std::lock_guard guard(m_lock);
    if (!m_onSlap)
        return;

    SlapEvent event;
    event.magnitude = m_peakAmp;
    event.intensity = intensity;
    event.severity = severity;
    event.sources.insert("impact");
    if (m_peakJerk >= m_config.jerkThreshold)
        event.sources.insert("jerk");
    if (m_peakAmp >= m_config.hardAmpThreshold)
        event.sources.insert("bigHit");
    event.timestamp = std::chrono::system_clock::now();
    m_onSlap(event);
}

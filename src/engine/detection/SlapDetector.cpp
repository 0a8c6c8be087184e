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

} // namespace

SlapDetector::SlapDetector(const DetectorConfig& config)
    : m_config(config)
    , m_warmupLength(samples(warmupSeconds, config.sampleRate))
{}

void SlapDetector::process(double x, double y, double z)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) [[unlikely]]
        return;
    if (m_configPending.load(std::memory_order_acquire)) [[unlikely]]
        adoptPendingConfig();
    const double rate = m_config.sampleRate;
    const double a = m_config.gravityAlpha;

    // Once the noise estimate exists, the gravity and previous-sample estimates exist too.
    const bool trained = m_noiseInit;
    if (!trained && !m_gravInit) [[unlikely]] {
        m_gravInit = true;
        m_gx = x;
        m_gy = y;
        m_gz = z;
    }
    m_gx = a * m_gx + (1 - a) * x;
    m_gy = a * m_gy + (1 - a) * y;
    m_gz = a * m_gz + (1 - a) * z;

    const double lx = x - m_gx;
    const double ly = y - m_gy;
    const double lz = z - m_gz;

    double jerk = 0;
    if (trained || m_havePrev)
        jerk = rate * (std::abs(lx - m_prevLx) + std::abs(ly - m_prevLy) + std::abs(lz - m_prevLz));
    m_prevLx = lx;
    m_prevLy = ly;
    m_prevLz = lz;
    m_havePrev = true;

    m_warmupCount += 1;
    if (m_warmupCount < m_warmupLength) [[unlikely]]
        return;

    const double mag = std::sqrt(lx * lx + ly * ly + lz * lz);
    double floor = m_noiseFloor;
    double dev = m_noiseDev;
    if (!trained) [[unlikely]] {
        floor = mag;
        dev = 0.01;
        m_noiseInit = true;
    } else if (mag <= floor + 4 * dev + 0.02) [[likely]] {
        floor = noiseDecay * floor + (1 - noiseDecay) * mag;
        dev = noiseDecay * dev + (1 - noiseDecay) * std::abs(mag - floor);
    }
    m_noiseFloor = floor;
    m_noiseDev = dev;

    if (m_refractoryCount >= 1) {
        m_refractoryCount -= 1;
        return;
    }
    const double thr = std::max(floor + m_config.sigmaMult * dev, m_config.ampThreshold);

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
    const std::int64_t window = std::max<std::int64_t>(samples(m_config.impactWindow, rate), 1);
    if (mag < 0.5 * thr || m_impactSamples >= window) {
        emitSlap();
        m_state = State::idle;
        m_refractoryCount = samples(m_config.refractory, rate);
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
    m_warmupLength = samples(warmupSeconds, m_config.sampleRate);
    m_configPending.store(false, std::memory_order_relaxed);
    m_state = State::idle;
    m_refractoryCount = 0;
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

/*
 * Finds the lid-angle HID device, then turns its feature reports into samples of angle, smoothed
 * speed and position label. The constructor runs the whole probe and keeps the description of the
 * device it found. start() opens that device again and arms a timer; each tick goes through
 * readAngle() to update() and on to the sample callback. stop() leaves the smoothing state alone,
 * so a restart carries on from the last values.
 */
#include "engine/sensors/LidAngleReader.h"

#include "common/Diagnostics.h"
#include "common/MonotonicClock.h"
#include "engine/sensors/SensorAccessHelp.h"
#include "platform/hid/HidService.h"
#include "platform/hid/MachineModelSource.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// A report must reach byte 2, the high byte of the angle, for readAngle() to decode it.
constexpr std::size_t minimumReportLength = 3;
constexpr int pollIntervalMs = 1000 / 30;
constexpr const char* sensorName = "lid angle sensor";

// Each bound belongs to the next band: 4 is closed, 5 slightly open, 119 mostly open and 120 fully
// open.
std::string positionLabel(int angle)
{
    if (angle < 5)
        return "Lid is closed";
    if (angle < 45)
        return "Lid slightly open";
    if (angle < 90)
        return "Lid partially open";
    if (angle < 120)
        return "Lid mostly open";
    return "Lid fully open";
}

} // namespace

LidAngleReader::LidAngleReader(HidService& hid, const MachineModelSource& model, const MonotonicClock& clock)
    : m_hid(hid)
    , m_clock(clock)
    , m_diagnostic(diagnose(model.modelIdentifier()))
{
    m_hidDevice = m_diagnostic.probeResult.device();
    logDiagnostic();
    if (!m_probeRefusal.empty())
        Diagnostics::log(m_probeRefusal);
}

LidAngleReader::~LidAngleReader()
{
    stop();
}

void LidAngleReader::setOnSample(SampleCallback onSample)
{
    m_onSample = std::move(onSample);
}

LidAngleDiagnostic LidAngleReader::diagnose(std::string modelIdentifier)
{
    auto support = LidAngleHardwareSupport::forModel(modelIdentifier);
    return {std::move(modelIdentifier), std::move(support), probe()};
}

LidAngleProbeResult LidAngleReader::probe()
{
    if (auto device = findStandardDevice(standardUsagePage, standardUsage))
        return LidAngleProbeResult::foundStandard(std::move(*device));
    // Tried second because it matches the ids alone and opens nothing, so its result carries no
    // device for start() to use.
    if (vendorDeviceExists(productID))
        return LidAngleProbeResult::foundVendorSpecific();
    return LidAngleProbeResult::notFound();
}

std::optional<HidDeviceInfo> LidAngleReader::findStandardDevice(std::uint32_t usagePage, std::uint32_t usage)
{
    const auto devices = m_hid.devices();
    if (!devices)
        return std::nullopt;
    for (const auto& device : *devices) {
        const auto& collections = device.collections;
        if (device.vendorID != vendorID || device.productID != productID ||
            std::find(collections.begin(), collections.end(), HidUsage{usagePage, usage}) == collections.end())
            continue;
        const auto opened = m_hid.openDevice(device);
        if (!opened.device) {
            // Only the first refusal is kept, and a later device that answers clears it, so the
            // constructor logs help only when no standard device was usable.
            if (m_probeRefusal.empty())
                m_probeRefusal = SensorAccessHelp::line(sensorName, device, opened.error, m_hid);
            continue;
        }
        std::array<std::uint8_t, 8> report{};
        const auto length = opened.device->getFeatureReport(angleReportID, report);
        if (length && *length >= minimumReportLength) {
            m_probeRefusal.clear();
            return device; // closed again as `opened` goes; start() reopens it
        }
    }
    return std::nullopt;
}

bool LidAngleReader::vendorDeviceExists(std::uint32_t product) const
{
    const auto devices = m_hid.devices();
    return devices && std::any_of(devices->begin(), devices->end(), [&](const HidDeviceInfo& device) {
               return device.vendorID == vendorID && device.productID == product;
           });
}

void LidAngleReader::logDiagnostic() const
{
    Diagnostics::log("[LAS] Model: " + m_diagnostic.modelIdentifier);
    Diagnostics::log("[LAS] Hardware support: " + m_diagnostic.hardwareSupport.description());
    Diagnostics::log("[LAS] Probe: " + m_diagnostic.probeResult.description());
    Diagnostics::log("[LAS] Status: " + m_diagnostic.statusMessage());
}

bool LidAngleReader::start()
{
    if (m_diagnostic.probeResult.kind() != LidAngleProbeResult::Case::foundStandard)
        return false;
    if (m_timer)
        return true;
    if (!m_hidDevice)
        return false;
    auto opened = m_hid.openDevice(*m_hidDevice);
    if (!opened.device) {
        Diagnostics::log("Failed to open lid angle sensor");
        Diagnostics::log(SensorAccessHelp::line(sensorName, *m_hidDevice, opened.error, m_hid));
        return false;
    }
    m_openDevice = std::move(opened.device);
    m_timer = std::make_unique<QTimer>();
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(pollIntervalMs);
    // The timer is the context: it dies with the reader, so no tick can reach a destroyed reader.
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { readAngle(); });
    m_timer->start();
    Diagnostics::log("Lid angle sensor started");
    return true;
}

void LidAngleReader::stop()
{
    m_timer.reset();
    m_openDevice.reset();
}

void LidAngleReader::readAngle()
{
    if (!m_openDevice)
        return;
    const auto length = m_openDevice->getFeatureReport(angleReportID, m_hidReport);
    if (!length || *length < minimumReportLength)
        return;
    // Low byte first: bytes 0x2C and 0x01 give 44 + 256 = 300.
    const int angle = m_hidReport[1] + 256 * m_hidReport[2];
    update(angle);
    if (m_onSample)
        m_onSample(angle, m_smoothedVelocity, positionLabel(angle));
}

void LidAngleReader::update(double angle)
{
    const double now = m_clock.now();
    if (m_isFirstUpdate) {
        // Seeding from the first reading keeps the opening angle from counting as a movement up
        // from 0.
        m_lastAngle = m_smoothedAngle = angle;
        m_lastUpdateTime = m_lastMovementTime = now;
        m_isFirstUpdate = false;
        return;
    }
    const double dt = now - m_lastUpdateTime;
    // A gap of a second or more (a stop and a start) only restarts the clock.
    if (dt > 0 && dt < 1.0) {
        // Each reading closes a twentieth of the gap: from 90, a reading of 110 gives 5.5 + 85.5 =
        // 91. With dt at 0.04 that is 1 / 0.04 = 25 a second, and a speed of 0 becomes 0.3 * 25 =
        // 7.5.
        m_smoothedAngle = 0.05 * angle + 0.95 * m_smoothedAngle;
        // Below 0.5 m_lastAngle stays where it is, so slow movement adds up until it crosses the
        // limit; until then the speed halves per tick.
        if (std::abs(m_smoothedAngle - m_lastAngle) < 0.5) {
            m_smoothedVelocity *= 0.5;
        } else {
            const double raw = (m_smoothedAngle - m_lastAngle) / dt;
            m_lastAngle = m_smoothedAngle;
            if (raw != 0 && !std::isnan(raw)) {
                m_smoothedVelocity = 0.3 * std::abs(raw) + 0.7 * m_smoothedVelocity;
                m_lastMovementTime = now;
            } else {
                m_smoothedVelocity *= 0.5;
            }
        }
        // Speeds up the decay once the lid rests: at 33 ms ticks a speed of 10 falls to 5 on the
        // first still tick, then to 5 * 0.5 * 0.8 = 2 on the second.
        if (now - m_lastMovementTime > 0.05)
            m_smoothedVelocity *= 0.8;
    }
    // Runs after a long gap too, so the next tick measures a normal interval.
    m_lastUpdateTime = now;
}

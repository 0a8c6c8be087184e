/*
 * Finds the motion sensor among the HID devices, opens it and reads its reports on a dedicated
 * thread, turning each into at most one plausible sample for the callback. Each successful start
 * creates a session that owns the device, the stop flag and the thread. The report buffer and the
 * counters belong to the reader and outlast sessions, which works because stopping joins the old
 * thread before another can start.
 */
#include "engine/sensors/AccelerometerReader.h"

#include "common/Diagnostics.h"
#include "engine/sensors/SensorAccessHelp.h"
#include "platform/hid/HidService.h"

#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Lengths in bytes: three 32-bit axes ending at byte 18, or three 16-bit axes filling 6. The scan
// for the short form looks no further than byte 9.
constexpr std::size_t fullLayoutLength = 18;
constexpr std::size_t minimumLength = 6;
constexpr std::size_t scanLimit = 9;
constexpr double scanScale = 16384.0;
// At about 805 samples a second this is one log line a minute.
constexpr std::int64_t aliveInterval = 48000;

template <class T> T readLittleEndian(const std::uint8_t* bytes)
{
    // The sensor and every Linux target are little-endian; memcpy allows the unaligned offsets.
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

double magnitudeOf(double x, double y, double z)
{
    return std::sqrt(x * x + y * y + z * z);
}

// Both bounds are exclusive. A sensor at rest reads about 1 g and passes; an all-zero report has
// magnitude 0 and is dropped.
bool isPlausible(double magnitude)
{
    return magnitude > 0.2 && magnitude < 25.0;
}

} // namespace

AccelerometerReader::AccelerometerReader(HidService& hid)
    : m_hid(hid)
{}

AccelerometerReader::~AccelerometerReader()
{
    stop();
}

void AccelerometerReader::setOnSample(SampleCallback onSample)
{
    m_onSample = std::move(onSample);
}

bool AccelerometerReader::start()
{
    if (m_isListening)
        return true;
    m_isDeviceUnreadable = false;
    m_hid.wakeSensorDrivers();
    const auto devices = m_hid.devices();
    if (!devices) {
        Diagnostics::log("No AppleSPUHIDDevice services found");
        return false;
    }
    // The first device that matches both vendor and usage is taken; later matches are not tried,
    // even if it fails to open.
    const auto match = std::find_if(devices->begin(), devices->end(), [](const HidDeviceInfo& device) {
        return device.vendorID == targetVendorID && device.hasPrimaryUsage({targetUsagePage, targetUsage});
    });
    if (match == devices->end()) {
        Diagnostics::log("No accelerometer device found among SPU devices");
        return false;
    }
    if (!openDevice(*match))
        return false;
    m_hid.wakeSensorDrivers();
    // Must exist before the thread starts, as the thread reads straight into it; later sessions
    // reuse it.
    if (!m_reportBuffer)
        m_reportBuffer = std::make_unique<std::uint8_t[]>(reportBufferSize);

    // The thread borrows the session by plain pointer, which stays valid because stop() joins the
    // thread before it destroys the session.
    Session* session = m_session.get();
    m_session->thread.reset(QThread::create([this, session] { runHIDThread(*session); }));
    // Name and stack size take effect only if set before the thread starts.
    m_session->thread->setObjectName(QString::fromLatin1(threadName));
    m_session->thread->setStackSize(threadStackSize);
    m_session->thread->start();

    m_isListening = true;
    Diagnostics::log("Accelerometer started (~805Hz full rate, dedicated thread)");
    return true;
}

// Leaves a new session holding the open device; a refusal is logged with what the user can do about it.
bool AccelerometerReader::openDevice(const HidDeviceInfo& device)
{
    auto opened = m_hid.openDevice(device);
    if (opened.status == HidService::OpenStatus::opened) {
        m_session = std::make_unique<Session>();
        m_session->device = std::move(opened.device);
        return true;
    }
    if (opened.status == HidService::OpenStatus::missingNode) {
        Diagnostics::log("Failed to create IOHIDDevice");
    } else {
        // The error is logged negated: 13 appears as -13 (0xfffffff3).
        const std::int32_t result = -opened.error;
        char message[96];
        std::snprintf(message,
                      sizeof message,
                      "Failed to open accelerometer: %d (0x%x)",
                      result,
                      static_cast<std::uint32_t>(result));
        Diagnostics::log(message);
    }
    // Set for a missing node as well as for a refused open, since in both cases the device itself
    // was found.
    m_isDeviceUnreadable = true;
    Diagnostics::log(SensorAccessHelp::line("motion sensor", device, opened.error, m_hid));
    return false;
}

void AccelerometerReader::stop()
{
    if (!m_isListening)
        return;
    m_isListening = false;
    // The flag drops before the interrupt, so a thread coming back from its read finds the loop
    // already ended instead of starting another read.
    m_session->threadShouldRun.store(false, std::memory_order_release);
    m_session->device->interrupt();
    // Joining costs at most the report in hand, and guarantees no report reaches a later session's
    // callback from this thread, nor any report a destroyed reader.
    m_session->thread->wait();
    m_session.reset();
}

void AccelerometerReader::runHIDThread(Session& session)
{
    while (session.threadShouldRun.load(std::memory_order_acquire)) {
        const auto length = session.device->readReport({m_reportBuffer.get(), reportBufferSize});
        // A read without a report ends the thread, whatever the flag says.
        if (!length)
            return;
        handleReport(m_reportBuffer.get(), *length);
    }
}

void AccelerometerReader::handleReport(const std::uint8_t* report, std::size_t length)
{
    // Counts every report, including those dropped below as too short or implausible.
    ++m_decimationCounter;
    if (length < minimumLength)
        return;
    // A raw 65536 is 1 g here. If the magnitude is implausible, the same report still goes through
    // the 16-bit scan.
    if (length >= fullLayoutLength) {
        const double x = readLittleEndian<std::int32_t>(report + 6) / accelScale;
        const double y = readLittleEndian<std::int32_t>(report + 10) / accelScale;
        const double z = readLittleEndian<std::int32_t>(report + 14) / accelScale;
        const double magnitude = magnitudeOf(x, y, z);
        if (isPlausible(magnitude)) {
            accept(x, y, z, magnitude);
            return;
        }
    }
    // The length is at least 6 here, so this cannot wrap below zero. 6 bytes allow only offset 0,
    // 8 allow 0 to 2, and 9 or more allow 0 to 3, so the last axis never reads past the report.
    const std::size_t lastOffset = std::min(length, scanLimit) - minimumLength;
    for (std::size_t k = 0; k <= lastOffset; ++k) {
        const double x = readLittleEndian<std::int16_t>(report + k) / scanScale;
        const double y = readLittleEndian<std::int16_t>(report + k + 2) / scanScale;
        const double z = readLittleEndian<std::int16_t>(report + k + 4) / scanScale;
        const double magnitude = magnitudeOf(x, y, z);
        // The lowest plausible offset wins, and returning keeps one report from giving several
        // samples.
        if (isPlausible(magnitude)) {
            accept(x, y, z, magnitude);
            return;
        }
    }
}

void AccelerometerReader::accept(double x, double y, double z, double magnitude)
{
    noteSample(magnitude);
    if (m_onSample)
        m_onSample(x, y, z);
}

void AccelerometerReader::noteSample(double magnitude)
{
    ++m_acceptedSamples;
    char message[96];
    // The counter survives a restart, so this line appears once per reader, not once per start.
    if (m_acceptedSamples == 1) {
        std::snprintf(message, sizeof message, "Accelerometer streaming OK \u2014 first sample mag=%.3fg", magnitude);
        Diagnostics::log(message);
    } else if (m_acceptedSamples % aliveInterval == 0) {
        std::snprintf(
            message, sizeof message, "Accelerometer alive: %lld samples", static_cast<long long>(m_acceptedSamples));
        Diagnostics::log(message);
    }
}

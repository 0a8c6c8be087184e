#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class HidDevice;
class HidService;
struct HidDeviceInfo;
class QThread;

// Streams the built-in motion sensor (about 805 reports a second) as (x, y, z) samples in g.
// Threads: start(), stop() and destruction on the main thread; handleReport() and onSample on the sensor thread.
class AccelerometerReader
{
public:
    using SampleCallback = std::function<void(double x, double y, double z)>;

    static constexpr double accelScale = 65536.0;
    static constexpr std::size_t reportBufferSize = 256;
    static constexpr std::uint32_t targetUsagePage = 0xFF00;
    static constexpr std::uint32_t targetUsage = 3;
    static constexpr std::uint32_t targetVendorID = 0x05AC;
    // Linux keeps 15 bytes of a thread's name.
    static constexpr const char* threadName = "bonkly.accel";
    static constexpr std::size_t threadStackSize = 524288;

    explicit AccelerometerReader(HidService& hid);
    ~AccelerometerReader();
    AccelerometerReader(const AccelerometerReader&) = delete;
    AccelerometerReader& operator=(const AccelerometerReader&) = delete;

    // True when listening, also when it already was; false, with one diagnostic line, on any failure.
    bool start();
    // Ends and joins the sensor thread; does nothing while idle.
    void stop();

    // Set by the owner before start(); called on the sensor thread with each plausible sample.
    void setOnSample(SampleCallback onSample);

    // Decodes one input report and passes a plausible sample on; implausible and short reports are dropped.
    void handleReport(const std::uint8_t* report, std::size_t length);

    bool isListening() const { return m_isListening; }
    // True when the last start() found the sensor's device but could not open it.
    bool isDeviceUnreadable() const { return m_isDeviceUnreadable; }
    // Both counters survive stop() and start(); read them while the sensor thread is not running.
    std::int64_t decimationCounter() const { return m_decimationCounter; }
    std::int64_t acceptedSamples() const { return m_acceptedSamples; }

private:
    // One run of the sensor thread with its own device, stop token and wake-up, so a stop() followed at
    // once by start() can never leave two threads delivering.
    struct Session
    {
        std::unique_ptr<HidDevice> device;
        std::atomic<bool> threadShouldRun{true};
        std::unique_ptr<QThread> thread;
    };

    void runHIDThread(Session& session);
    void noteSample(double magnitude);
    void accept(double x, double y, double z, double magnitude);
    bool openDevice(const HidDeviceInfo& device);

    HidService& m_hid;
    std::unique_ptr<std::uint8_t[]> m_reportBuffer;
    bool m_isListening = false;
    bool m_isDeviceUnreadable = false;
    std::int64_t m_decimationCounter = 0;
    std::int64_t m_acceptedSamples = 0;
    std::unique_ptr<Session> m_session;
    SampleCallback m_onSample;
};

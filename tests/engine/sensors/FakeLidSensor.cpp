/*
 * Offers one made-up HID device whose answers come from a State block shared between the service
 * and the devices it opens, so a test can change the angle or switch failures on while a reader
 * holds the device. Each device counts itself in when built and out when destroyed, which shows
 * whether a reader has let go of it. A refused open creates no device and leaves that count alone.
 */
#include "FakeLidSensor.h"

#include <cerrno>

namespace {

class FakeLidDevice final : public HidDevice
{
public:
    explicit FakeLidDevice(std::shared_ptr<FakeLidSensor::State> state)
        : m_state(std::move(state))
    {
        ++m_state->openDevices;
    }
    ~FakeLidDevice() override { --m_state->openDevices; }

    std::optional<std::size_t> readReport(std::span<std::uint8_t>) override { return std::nullopt; }
    void interrupt() override {}

    std::optional<std::size_t> getFeatureReport(std::uint8_t reportID, std::span<std::uint8_t> buffer) override
    {
        // Counted before the checks, so a refused request counts as well.
        ++m_state->featureReads;
        if (m_state->failReads || reportID != 1 || buffer.size() < 3)
            return std::nullopt;
        buffer[0] = reportID;
        buffer[1] = static_cast<std::uint8_t>(m_state->angle & 0xFF);
        buffer[2] = static_cast<std::uint8_t>(m_state->angle >> 8);
        return m_state->reportLength;
    }

private:
    std::shared_ptr<FakeLidSensor::State> m_state;
};

} // namespace

FakeLidSensor::FakeLidSensor()
    : m_state(std::make_shared<State>())
{}

std::optional<std::vector<HidDeviceInfo>> FakeLidSensor::devices() const
{
    return std::vector<HidDeviceInfo>{{"hidraw5", "/dev/hidraw5", 3, 0x05AC, 0x8104, {{0x20, 0x8A}}}};
}

HidService::OpenResult FakeLidSensor::openDevice(const HidDeviceInfo&)
{
    if (m_state->failOpen)
        return {OpenStatus::failed, EACCES, nullptr};
    return {OpenStatus::opened, 0, std::make_unique<FakeLidDevice>(m_state)};
}

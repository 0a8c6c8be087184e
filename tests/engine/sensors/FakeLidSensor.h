#pragma once

#include "platform/hid/HidService.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A lid-angle sensor answering feature report 1, for the HID feature requests that no fixture node can
// answer. Tests set the hinge angle and make reads or opens fail.
class FakeLidSensor final : public HidService
{
public:
    struct State
    {
        std::uint16_t angle = 90;
        std::size_t reportLength = 3; // bytes delivered per feature report; below 3 is a short report
        bool failReads = false;
        bool failOpen = false;
        int openDevices = 0;
        int featureReads = 0;
    };

    FakeLidSensor();

    State& state() { return *m_state; }

    std::optional<std::vector<HidDeviceInfo>> devices() const override;
    OpenResult openDevice(const HidDeviceInfo& device) override;
    void wakeSensorDrivers() override {}
    std::string accessHelp(const HidDeviceInfo&) const override { return "Grant access to the lid sensor."; }

private:
    std::shared_ptr<State> m_state;
};

#pragma once

#include "platform/hid/HidDeviceInfo.h"

#include <optional>
#include <string>

// What the probe for the lid-angle device found: the standard sensor (with the device), only the vendor's
// own interface, or nothing.
class LidAngleProbeResult
{
public:
    enum class Case
    {
        foundStandard,
        foundVendorSpecific,
        notFound
    };

    static LidAngleProbeResult foundStandard(HidDeviceInfo device) { return {Case::foundStandard, std::move(device)}; }
    static LidAngleProbeResult foundVendorSpecific() { return {Case::foundVendorSpecific, std::nullopt}; }
    static LidAngleProbeResult notFound() { return {Case::notFound, std::nullopt}; }

    Case kind() const { return m_case; }
    // The standard device; set only for foundStandard.
    const std::optional<HidDeviceInfo>& device() const { return m_device; }
    std::string description() const;

private:
    LidAngleProbeResult(Case kind, std::optional<HidDeviceInfo> device)
        : m_case(kind)
        , m_device(std::move(device))
    {}

    Case m_case;
    std::optional<HidDeviceInfo> m_device;
};

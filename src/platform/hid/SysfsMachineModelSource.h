#pragma once

#include "platform/hid/MachineModelSource.h"

#include <filesystem>

// The model identifier from the firmware: DMI's product name, else the device tree's model.
class SysfsMachineModelSource final : public MachineModelSource
{
public:
    // `sysfsRoot` stands for /sys.
    explicit SysfsMachineModelSource(std::filesystem::path sysfsRoot);

    std::string modelIdentifier() const override;

private:
    std::filesystem::path m_sysfsRoot;
};

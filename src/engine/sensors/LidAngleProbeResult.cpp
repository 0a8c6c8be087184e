/*
 * Turns a probe outcome into the log text; notFound shares the closing return with values outside
 * the enum.
 */
#include "engine/sensors/LidAngleProbeResult.h"

std::string LidAngleProbeResult::description() const
{
    switch (m_case) {
    case Case::foundStandard:
        return "found (standard UsagePage 0x0020)";
    case Case::foundVendorSpecific:
        return "found (vendor-specific UsagePage 0xFF00)";
    case Case::notFound:
        break;
    }
    return "not found";
}

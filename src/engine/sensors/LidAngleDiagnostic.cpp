/*
 * Picks the user's sentence from two independent findings: what the probe saw and what the model
 * list says. The probe decides first; the model list decides alone only when nothing was found.
 */
#include "engine/sensors/LidAngleDiagnostic.h"

namespace {

using Support = LidAngleHardwareSupport::Case;
using Probe = LidAngleProbeResult::Case;

const char* const vendorSpecificTail = " exposed through an unsupported vendor-specific HID interface.";

} // namespace

std::string LidAngleDiagnostic::statusMessage() const
{
    const Support support = hardwareSupport.kind();
    switch (probeResult.kind()) {
    case Probe::foundStandard:
        // A model listed as unsupported still gets the ready message below, since a detected
        // sensor outweighs the list.
        if (support == Support::unknown)
            return "Lid angle sensor detected. Model " + modelIdentifier + " is not in the compatibility list yet.";
        return "Lid angle sensor detected and ready.";
    case Probe::foundVendorSpecific:
        if (support == Support::supported)
            return hardwareSupport.text() + " has lid angle hardware, but it is" + vendorSpecificTail;
        return std::string("Lid angle hardware was found, but it is") + vendorSpecificTail;
    case Probe::notFound:
        break;
    }
    if (support == Support::supported)
        return hardwareSupport.text() + " should have a lid angle sensor, but Bonkly could not detect it.";
    // For an unsupported model the text is already a full sentence, while for a supported one it
    // is just the model's name.
    if (support == Support::unsupported)
        return hardwareSupport.text();
    return "No lid angle sensor detected on this computer.";
}

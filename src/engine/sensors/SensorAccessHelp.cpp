/*
 * Builds one sentence from the sensor's name, its node and the errno text, then appends the HID
 * service's own advice.
 */
#include "engine/sensors/SensorAccessHelp.h"

#include "platform/hid/HidService.h"

#include <system_error>

std::string
SensorAccessHelp::line(std::string_view sensor, const HidDeviceInfo& device, int error, const HidService& hid)
{
    std::string text = "Cannot open the ";
    text.append(sensor);
    text += " " + device.nodePath + ": " + std::generic_category().message(error) + ". " + hid.accessHelp(device);
    return text;
}

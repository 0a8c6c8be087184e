#pragma once

#include <string>
#include <string_view>

class HidService;
struct HidDeviceInfo;

// The diagnostic line for a sensor that is present but refused to open: its node, the reason and what the
// user can do to let the program read it.
class SensorAccessHelp
{
public:
    // `sensor` names it for the user ("motion sensor"); `error` is the errno of the refused open.
    static std::string line(std::string_view sensor, const HidDeviceInfo& device, int error, const HidService& hid);
};

#pragma once

#include <QString>

// Writes a raw brightness value for a device the process may not write itself (the login manager does).
class BacklightWriter
{
public:
    virtual ~BacklightWriter() = default;

    // `subsystem` is "backlight", `name` the device's folder name under /sys/class/backlight.
    virtual void setBrightness(const QString& subsystem, const QString& name, quint32 brightness) = 0;

    // Returns once the writes made so far have been carried out or have failed.
    virtual void waitForWrites() = 0;
};

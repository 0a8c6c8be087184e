#pragma once

#include "platform/backlight/Backlight.h"

#include <QString>

class BacklightWriter;

// The backlight under <sysfs>/class/backlight: firmware devices first, then platform, then raw ones (the
// kernel's advice), by name within a type. Read from sysfs; written there when the file is writable
// for us, otherwise through the privileged writer (the login manager). Main thread only.
class LinuxBacklight final : public Backlight
{
public:
    LinuxBacklight(QString sysfsRoot, BacklightWriter& privilegedWriter);

    std::optional<float> brightness() override;
    void setBrightness(float level) override;
    void waitForWrites() override;

private:
    struct Device
    {
        QString name;
        QString folder;
        quint32 maxBrightness = 0;
    };

    std::optional<Device> findDevice() const;

    QString m_sysfsRoot;
    BacklightWriter& m_privilegedWriter;
    std::optional<Device> m_device;
};

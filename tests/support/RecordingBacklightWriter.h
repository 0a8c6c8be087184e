/*
 * Appends each brightness write to a public list in call order and counts the waits, so a test can
 * compare both directly.
 */
#pragma once

#include "platform/backlight/BacklightWriter.h"

#include <QString>
#include <vector>

// Stands in for the login manager: records each privileged brightness write.
class RecordingBacklightWriter final : public BacklightWriter
{
public:
    struct Write
    {
        QString subsystem;
        QString name;
        quint32 brightness;
        bool operator==(const Write&) const = default;
    };

    void setBrightness(const QString& subsystem, const QString& name, quint32 brightness) override
    {
        writes.push_back(Write{subsystem, name, brightness});
    }
    // Nothing is pending here, since setBrightness() records at once.
    void waitForWrites() override { ++waits; }

    std::vector<Write> writes;
    int waits = 0;
};

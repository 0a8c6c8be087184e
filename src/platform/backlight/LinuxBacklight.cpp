/*
 * Maps a level from 0 to 1 onto the raw range of one sysfs backlight device. Reading the
 * brightness searches for the device afresh and remembers it; setting the level uses that
 * remembered device, so a successful read has to come first. A write goes straight to sysfs where
 * possible and otherwise to the privileged writer.
 */
#include "platform/backlight/LinuxBacklight.h"

#include "platform/backlight/BacklightWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

std::optional<quint32> readNumber(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    // The kernel ends the value with a newline, which is trimmed off. Empty or non-numeric text
    // fails the conversion and counts as unreadable.
    const quint32 value = file.read(32).trimmed().toUInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

int typeRank(const QString& folder)
{
    QFile file(folder + QStringLiteral("/type"));
    const QByteArray type = file.open(QIODevice::ReadOnly) ? file.read(32).trimmed() : QByteArray();
    if (type == "firmware")
        return 0;
    if (type == "platform")
        return 1;
    // Raw devices end up here, as do those whose type is unknown or cannot be read.
    return 2;
}

} // namespace

LinuxBacklight::LinuxBacklight(QString sysfsRoot, BacklightWriter& privilegedWriter)
    : m_sysfsRoot(std::move(sysfsRoot))
    , m_privilegedWriter(privilegedWriter)
{}

std::optional<LinuxBacklight::Device> LinuxBacklight::findDevice() const
{
    const QDir classDir(m_sysfsRoot + QStringLiteral("/class/backlight"));
    std::optional<Device> best;
    int bestRank = 0;
    for (const QString& name : classDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = classDir.filePath(name);
        const std::optional<quint32> maxBrightness = readNumber(folder + QStringLiteral("/max_brightness"));
        // A maximum of zero would make brightness() divide by zero.
        if (!maxBrightness || *maxBrightness == 0)
            continue;
        const int rank = typeRank(folder);
        // Strictly less, so among equal ranks the first by name stays: two firmware devices a and
        // b give a, while a raw a loses to a firmware b.
        if (!best || rank < bestRank) {
            best = Device{name, folder, *maxBrightness};
            bestRank = rank;
        }
    }
    return best;
}

std::optional<float> LinuxBacklight::brightness()
{
    m_device = findDevice();
    if (!m_device)
        return std::nullopt;
    const std::optional<quint32> raw = readNumber(m_device->folder + QStringLiteral("/brightness"));
    if (!raw) {
        // Forgotten again, so that setBrightness does nothing after a failed read.
        m_device.reset();
        return std::nullopt;
    }
    return std::min(static_cast<float>(*raw) / static_cast<float>(m_device->maxBrightness), 1.0f);
}

void LinuxBacklight::setBrightness(float level)
{
    // NaN would pass through the clamp below and has no meaningful integer value.
    if (!m_device || !std::isfinite(level))
        return;
    // Rounded to the nearest step: level 0.5 with a maximum of 937 gives 468.5, written as 469.
    const auto raw = static_cast<quint32>(std::lround(std::clamp(level, 0.0f, 1.0f) * m_device->maxBrightness));
    const QString path = m_device->folder + QStringLiteral("/brightness");
    if (QFileInfo(path).isWritable()) {
        // Unbuffered, so a value the driver refuses fails here and the login manager gets to try.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(QByteArray::number(raw)) > 0)
            return;
    }
    m_privilegedWriter.setBrightness(QStringLiteral("backlight"), m_device->name, raw);
}

void LinuxBacklight::waitForWrites()
{
    m_privilegedWriter.waitForWrites();
}

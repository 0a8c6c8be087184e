#pragma once

#include "platform/backlight/BacklightWriter.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <optional>

// Asks the login manager to set the brightness (SetBrightness of the caller's session on the system bus),
// which it allows the user of the active session without root rights. Calls do not wait for the answer;
// a refused call leaves the brightness as it is. Main thread only.
class LogindBacklightWriter final : public BacklightWriter
{
public:
    explicit LogindBacklightWriter(QDBusConnection bus = QDBusConnection::systemBus());

    void setBrightness(const QString& subsystem, const QString& name, quint32 brightness) override;
    void waitForWrites() override;

private:
    QDBusConnection m_bus;
    // Calls on one connection are handled in order, so the last one finishing means all have.
    std::optional<QDBusPendingCall> m_lastCall;
};

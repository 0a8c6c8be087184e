/*
 * Asks logind over D-Bus to set the brightness, without waiting for the reply, so the caller is
 * not held up until it calls waitForWrites.
 */
#include "platform/backlight/LogindBacklightWriter.h"

#include <QDBusMessage>

LogindBacklightWriter::LogindBacklightWriter(QDBusConnection bus)
    : m_bus(std::move(bus))
{}

void LogindBacklightWriter::setBrightness(const QString& subsystem, const QString& name, quint32 brightness)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                                       QStringLiteral("/org/freedesktop/login1/session/auto"),
                                                       QStringLiteral("org.freedesktop.login1.Session"),
                                                       QStringLiteral("SetBrightness"));
    // The argument types form the call's signature, two strings and an unsigned 32-bit number, so
    // the value must stay a quint32.
    call << subsystem << name << brightness;
    // Only the newest call is kept to wait on; replacing the handle does not cancel the earlier
    // one.
    m_lastCall = m_bus.asyncCall(call);
}

void LogindBacklightWriter::waitForWrites()
{
    if (m_lastCall)
        m_lastCall->waitForFinished();
}

/*
 * Checks LogindBacklightWriter over real D-Bus calls, without touching the machine's own login
 * manager. A PrivateBus starts a dbus-daemon and publishes a fake session on it; the writer
 * connects to the same address, sends its levels, and waitForWrites() holds the test until they
 * are dealt with. The fake records calls on its own thread and the test reads them from the main
 * one, so the record is guarded by a mutex.
 */
#include "platform/backlight/LogindBacklightWriter.h"

#include "support/DiagnosticsCapture.h"
#include "support/QtMessageCapture.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The login manager's session object on a private bus, recording what it is asked to set.
class FakeLoginSession : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")

public:
    // Returns a copy made under the lock, so the caller can compare it while the server thread
    // goes on recording.
    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

public slots:
    // The slot's name and parameter types form the D-Bus method that is exported, two strings and
    // an unsigned integer, so changing either makes the writer's call miss it.
    void SetBrightness(const QString& subsystem, const QString& name, uint brightness)
    {
        QMutexLocker lock(&m_mutex);
        m_calls.push_back(subsystem + QLatin1Char(' ') + name + QLatin1Char(' ') + QString::number(brightness));
    }

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
};

// A dbus-daemon of the test's own, with the fake session served from a thread of its own (the writer
// blocks the main thread while it waits for answers).
struct PrivateBus
{
    // On a failed start the constructor returns early, leaving the address empty and registered
    // false; tests must check one of them before going on.
    PrivateBus()
    {
        // Without forking, the daemon stays the direct child that kill() reaches, and it prints
        // its address on standard output, where readLine() picks it up.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted(10000) || !daemon.waitForReadyRead(10000))
            return;
        address = QString::fromUtf8(daemon.readLine().trimmed());
        serverThread.start();
        // Moved before it is registered, so that incoming calls run on the server thread from the
        // start.
        session.moveToThread(&serverThread);
        QDBusConnection server = QDBusConnection::connectToBus(address, QStringLiteral("fake-login1"));
        registered = server.registerService(QStringLiteral("org.freedesktop.login1")) &&
                     server.registerObject(QStringLiteral("/org/freedesktop/login1/session/auto"),
                                           &session,
                                           QDBusConnection::ExportAllSlots);
    }
    ~PrivateBus()
    {
        // Qt keeps connections by name and connectToBus() hands back an existing one, so both
        // names must be freed before another PrivateBus uses them.
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-login1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("writer"));
        serverThread.quit();
        // The thread has to be finished before the members, among them the session living in it,
        // are destroyed.
        serverThread.wait();
        daemon.kill();
        daemon.waitForFinished(10000);
    }

    QProcess daemon;
    QString address;
    QThread serverThread;
    FakeLoginSession session;
    bool registered = false;
};

} // namespace

TEST(LogindBacklightWriter, AsksTheSessionForEachLevelInOrder)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.registered) << "dbus-daemon did not start";
    LogindBacklightWriter writer(QDBusConnection::connectToBus(bus.address, QStringLiteral("writer")));

    writer.setBrightness(QStringLiteral("backlight"), QStringLiteral("intel_backlight"), 240);
    writer.setBrightness(QStringLiteral("backlight"), QStringLiteral("intel_backlight"), 512);
    writer.setBrightness(QStringLiteral("backlight"), QStringLiteral("intel_backlight"), 800);
    // The record is complete only after this wait.
    writer.waitForWrites();

    EXPECT_EQ(bus.session.calls(),
              (QStringList{QStringLiteral("backlight intel_backlight 240"),
                           QStringLiteral("backlight intel_backlight 512"),
                           QStringLiteral("backlight intel_backlight 800")}));
}

TEST(LogindBacklightWriter, WithoutALoginManagerWritesFailQuietly)
{
    struct Case
    {
        const char* name;
        bool busRunning; // else the writer's connection never reached a bus
    };
    const Case cases[] = {{"no login manager on the bus", true}, {"no bus at all", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateBus bus;
        ASSERT_FALSE(bus.address.isEmpty());
        const QString address = c.busRunning ? bus.address : QStringLiteral("unix:path=/nonexistent/bonkly-bus");
        LogindBacklightWriter writer(QDBusConnection::connectToBus(address, QStringLiteral("writer")));
        // Takes the fake service off the bus while the daemon keeps running, so the name has no
        // owner.
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-login1"));

        // The captures begin after the set-up, so what they hold comes from the writes.
        const DiagnosticsCapture diagnostics;
        const QtMessageCapture qtMessages;
        QElapsedTimer waited;
        waited.start();
        // The second level shows that a write after a failed one is just as quiet.
        for (const quint32 level : {1u, 2u}) {
            writer.setBrightness(QStringLiteral("backlight"), QStringLiteral("panel"), level);
            writer.waitForWrites();
        }
        // Refused at once, not given up on after the bus's call time-out of 25 s.
        EXPECT_LT(waited.elapsed(), 20000);
        EXPECT_TRUE(bus.session.calls().isEmpty());
        EXPECT_EQ(diagnostics.raw(), "");
        EXPECT_EQ(qtMessages.messages(), QStringList());
    }
}

#include "LogindBacklightWriterTest.moc"

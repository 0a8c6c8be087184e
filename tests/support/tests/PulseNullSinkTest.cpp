/*
 * Checks that PulseNullSink can start while another PulseAudio daemon already owns its names on
 * the session bus. UserSession builds that setting in a fixed order: a bus daemon, its exported
 * address, then PulseAudio, and isReady() tells whether the last step succeeded. The test holds
 * the session for its whole body, so the sink starts and stops while the other daemon is still
 * running.
 */
#include "support/PulseNullSink.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// What a desktop login session runs: a session bus at $XDG_RUNTIME_DIR/bus, exported, and the user's
// PulseAudio holding its names on that bus.
class UserSession
{
public:
    UserSession()
        : m_runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"))
        , m_address("unix:path=" + m_runtime + "/bus")
    {
        m_bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--address=" + m_address});
        // QProcess::start() returns before the daemon listens, so the socket file is the sign to
        // go on. On a timeout the constructor leaves early and m_ready stays false.
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(m_runtime + "/bus"); }, 10000))
            return;
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A runtime folder of its own keeps this daemon's socket apart from that of a sink started
        // later.
        environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_runtime + "/user-pulse");
        m_pulse.setProcessEnvironment(environment);
        m_pulse.start(QStringLiteral("pulseaudio"),
                      {"-n", "--daemonize=no", "--exit-idle-time=-1", "--load=module-native-protocol-unix"});
        const QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("user-session"));
        m_ready = QTest::qWaitFor(
            [&] { return bus.interface()->isServiceRegistered(QStringLiteral("org.PulseAudio1")).value(); }, 10000);
    }
    ~UserSession()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("user-session"));
        // PulseAudio stops before the bus it is connected to.
        for (QProcess* process : {&m_pulse, &m_bus}) {
            process->terminate();
            process->waitForFinished(10000);
        }
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    bool isReady() const { return m_ready; }

private:
    QString m_runtime;
    QString m_address;
    QProcess m_bus;
    QProcess m_pulse;
    bool m_ready = false;
};

} // namespace

TEST(PulseNullSink, StartsWhileTheUsersSoundServerHoldsItsNamesOnTheSessionBus)
{
    const UserSession desktop;
    ASSERT_TRUE(desktop.isReady()) << "the user's session did not come up";
    const PulseNullSink sink;
    EXPECT_TRUE(sink.isRunning()) << sink.failure();
}

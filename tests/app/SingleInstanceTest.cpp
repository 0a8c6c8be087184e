/*
 * Checks that one home and runtime folder end up with a single running program, whether the rival
 * is found through the socket in the runtime folder or through a name on the session bus. Some
 * tests hold the claim inside the test process and start the real executable against it; another
 * runs two executables side by side. Each test has its own home, runtime folder and, where needed,
 * its own bus daemon, so the user's session plays no part. The claim or the first program must be
 * in place before the second start.
 */
#include "app/SingleInstance.h"

#include "support/TempHome.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int generousWaitMs = 60000;

// A runtime folder of the test's own, with no session bus socket in it.
QString makeRuntimeFolder(const TempHome& home)
{
    const QString runtime = home.path() + "/runtime";
    QDir().mkpath(runtime);
    // Owner-only access is what the XDG base directory rules demand of a runtime folder.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return runtime;
}

// The program's environment in the temporary HOME: offscreen, the given runtime folder and only the given
// session bus; without one there is none to find (no address, no display to start one for, no `bus` socket).
QProcessEnvironment programEnvironment(const TempHome& home, const QString& runtime, const QString& busAddress = {})
{
    // Starts from the inherited environment so that library and plugin paths keep working, then
    // replaces whatever could lead to the user's own session.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.configHome());
    environment.insert("XDG_DATA_HOME", home.dataHome());
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    if (busAddress.isEmpty())
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
    else
        environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    EXPECT_FALSE(QFileInfo::exists(runtime + "/bus"));
    return environment;
}

// A session bus of the test's own, listening below HOME.
class PrivateBus
{
public:
    explicit PrivateBus(const TempHome& home)
    {
        // --nofork keeps the daemon a direct child, so terminate() in the destructor reaches it;
        // --print-address makes it write the address that is read below.
        m_daemon.start("dbus-daemon",
                       {"--session", "--nofork", "--print-address", "--address=unix:path=" + home.path() + "/bus"});
        // An empty address when the daemon did not come up; the tests that need it fail on that.
        if (m_daemon.waitForStarted(generousWaitMs) &&
            QTest::qWaitFor([this] { return m_daemon.canReadLine(); }, generousWaitMs))
            m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }
    ~PrivateBus()
    {
        // Connections are kept by name, and connectToBus returns an existing one. Dropping it here
        // keeps a later PrivateBus from being handed a connection to this daemon.
        QDBusConnection::disconnectFromBus(QStringLiteral("test bus"));
        m_daemon.terminate();
        m_daemon.waitForFinished(generousWaitMs);
    }

    QString address() const { return m_address; }
    QDBusConnection connection() const { return QDBusConnection::connectToBus(m_address, QStringLiteral("test bus")); }

private:
    QProcess m_daemon;
    QString m_address;
};

QDBusConnection noBus()
{
    // No connection was ever registered under this name, so the result is a disconnected one.
    return QDBusConnection(QStringLiteral("no bus"));
}

bool finishes(QProcess& process)
{
    // Runs this process's event loop while waiting. A SingleInstance living in the test needs that
    // loop to answer the program being waited for, which a blocking waitForFinished would not give
    // it.
    return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, generousWaitMs);
}

} // namespace

TEST(SingleInstance, ASecondStartExitsZeroAndTheFirstShowsItsDashboard)
{
    TempHome home;
    const QString runtime = makeRuntimeFolder(home);
    SingleInstance first(runtime, noBus());
    ASSERT_TRUE(first.claim());
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    QProcess second;
    second.setProcessEnvironment(programEnvironment(home, runtime));
    second.start(QStringLiteral(BONKLY_EXECUTABLE));
    ASSERT_TRUE(finishes(second));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The request may be handled only after the second program has exited, so this waits for the
    // signal instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.size() == 1; }, generousWaitMs));
}

// The first start never had a bus; the second has none either, or finds one that came up in between.
TEST(SingleInstance, TwoRunningProgramsInOneHomeLeaveOneWhateverTheBus)
{
    for (const bool secondHasABus : {false, true}) {
        SCOPED_TRACE(secondHasABus ? "second start with a bus" : "no bus");
        TempHome home;
        const QString runtime = makeRuntimeFolder(home);
        QProcess first;
        first.setProcessEnvironment(programEnvironment(home, runtime));
        first.start(QStringLiteral(BONKLY_EXECUTABLE));
        ASSERT_TRUE(first.waitForStarted(generousWaitMs));
        // A started process has not necessarily claimed anything yet. The socket file shows that
        // it got that far; without this wait the second start could win the race.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(runtime + "/bonkly.socket"); }, generousWaitMs));

        std::optional<PrivateBus> bus;
        if (secondHasABus) {
            // Started only now, so the first program ran its start-up without a bus and cannot
            // hold a name on this one.
            bus.emplace(home);
            ASSERT_FALSE(bus->address().isEmpty()) << "dbus-daemon did not start";
        }
        QProcess second;
        second.setProcessEnvironment(programEnvironment(home, runtime, bus ? bus->address() : QString()));
        second.start(QStringLiteral(BONKLY_EXECUTABLE));
        // waitForFinished is enough here because both rivals are separate processes with event
        // loops of their own.
        EXPECT_TRUE(second.waitForFinished(20000)) << "the second start kept running beside the first";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(first.state(), QProcess::Running);
        // Does nothing when the second has already exited; after a failed check it keeps a stray
        // program from living on into the next round.
        second.kill();
        second.waitForFinished(generousWaitMs);
        // Asks the first program to quit, and the exit code of 0 shows that it shut down normally
        // instead of dying from the signal.
        first.terminate();
        EXPECT_TRUE(first.waitForFinished(generousWaitMs));
        EXPECT_EQ(first.exitCode(), 0);
    }
}

TEST(SingleInstance, ABusNameHeldByAnotherProcessIsLoggedBeforeExitingZero)
{
    TempHome home;
    const QString runtime = makeRuntimeFolder(home);
    PrivateBus bus(home);
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    // The test process owns the name itself, which is why the expected message carries getpid().
    // Nothing has claimed the runtime folder, so only the bus name can stop the program.
    QDBusConnection holder = bus.connection();
    ASSERT_TRUE(holder.registerService(QString::fromLatin1(SingleInstance::serviceName)));

    QProcess program;
    program.setProcessEnvironment(programEnvironment(home, runtime, bus.address()));
    program.start(QStringLiteral(BONKLY_EXECUTABLE));
    ASSERT_TRUE(finishes(program));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QByteArray expected = "[Bonkly] Not starting: another process (pid " + QByteArray::number(getpid()) +
                                ") holds the bus name org.bonkly.Bonkly\n";
    EXPECT_TRUE(program.readAllStandardError().contains(expected));
}

TEST(SingleInstance, ASocketLeftByACrashedRunDoesNotBlockStartUp)
{
    TempHome home;
    const QString runtime = makeRuntimeFolder(home);
    SingleInstance instance(runtime, noBus());
    // A bound socket whose process is gone: the file stays and connections are refused.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zero-filled, so a path shorter than sun_path stays terminated although the copy leaves out
    // its final zero.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = instance.socketPath().toLocal8Bit();
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(stale);
    ASSERT_TRUE(QFileInfo::exists(instance.socketPath()));
    // The leftover file alone must not count as a running program. The claim then has to be a
    // working one: the later instance is refused while this one is still alive.
    EXPECT_TRUE(instance.claim());
    SingleInstance later(runtime, noBus());
    EXPECT_FALSE(later.claim());
}

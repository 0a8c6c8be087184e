#include "app/TrayHostCheck.h"
#include "platform/defaults/IniUserDefaults.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

constexpr quint16 reactionPort = 47777;
constexpr int generousWaitMs = 60000;

// The built program under the offscreen platform in a temporary HOME, with its stderr collected.
class RunningProgram
{
public:
    // `childSetup` runs in the child between fork and exec; `extra` adds to or overrides its environment.
    explicit RunningProgram(const TempHome& home,
                            std::function<void()> childSetup = {},
                            const QProcessEnvironment& extra = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.configHome());
        environment.insert("XDG_DATA_HOME", home.dataHome());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // A runtime folder and no session bus of its own, so no other run counts as the running instance.
        const QString runtime = home.path() + "/runtime";
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
        environment.insert(extra);
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(QStringLiteral(BONKLY_EXECUTABLE));
        if (childSetup)
            m_process.setChildProcessModifier(childSetup);
        m_process.start();
    }

    ~RunningProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(generousWaitMs);
        }
    }

    QProcess& process() { return m_process; }
    QByteArray stderrText()
    {
        m_stderr += m_process.readAllStandardError();
        return m_stderr;
    }

    // Waits until stderr holds the line after `from` bytes; true when it came.
    bool waitForLine(const QByteArray& line, qsizetype from = 0)
    {
        const QDeadlineTimer deadline(generousWaitMs);
        while (stderrText().indexOf(line, from) < 0) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return stderrText().indexOf(line, from) >= 0;
            m_process.waitForReadyRead(100);
        }
        return true;
    }

private:
    QProcess m_process;
    QByteArray m_stderr;
};

QByteArray post(const QByteArray& body)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, reactionPort);
    if (!socket.waitForConnected(generousWaitMs))
        return {};
    socket.write("POST /reaction HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray answer;
    const QDeadlineTimer deadline(generousWaitMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
    }
    return answer + socket.readAll();
}

// True once the process holds an eventfd, as an event loop's wake-up.
bool hasEventDescriptor(const QString& descriptorFolder)
{
    const QFileInfoList descriptors = QDir(descriptorFolder).entryInfoList(QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(descriptors.begin(), descriptors.end(), [](const QFileInfo& descriptor) {
        return descriptor.symLinkTarget().endsWith("anon_inode:[eventfd]");
    });
}

bool portIsFree()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, reactionPort);
}

} // namespace

TEST(Program, ServesAReactionAndShutsDownInOrderOnSigterm)
{
    if (!portIsFree())
        GTEST_SKIP() << "port 47777 is in use by another program";
    TempHome home;
    IniUserDefaults(home.configHome()).setBool(QStringLiteral("codexReactionsEnabled"), true);

    RunningProgram program(home);
    ASSERT_TRUE(program.waitForLine("[Bonkly] Codex reaction server listening on 127.0.0.1:47777\n"))
        << program.stderrText().toStdString();

    const QByteArray answer = post(R"({"event":"Stop","variant":"finished","level":1})");
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n")) << answer.toStdString();
    EXPECT_TRUE(answer.endsWith("\r\n\r\n{\"ok\":true}\n")) << answer.toStdString();
    EXPECT_TRUE(program.waitForLine("[Bonkly] Codex reaction hook=Stop variant=finished pack=developerPain "))
        << program.stderrText().toStdString();

    const qsizetype beforeSignal = program.stderrText().size();
    ::kill(pid_t(program.process().processId()), SIGTERM);
    ASSERT_TRUE(program.process().waitForFinished(generousWaitMs));
    const QByteArray shutdown = program.stderrText().mid(beforeSignal);
    EXPECT_TRUE(shutdown.contains("[Bonkly] Codex reaction server stopped\n")) << program.stderrText().toStdString();
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0) << program.stderrText().toStdString();
}

TEST(Program, EndsInOrderWithStatusZeroOnHangUpAndOnInterruptsWhileStopping)
{
    struct Case
    {
        const char* name;
        int signalNumber;
        bool repeatedUntilGone; // further signals every millisecond while the program stops
    };
    const Case cases[] = {
        {"terminal closed", SIGHUP, false},
        {"interrupts while stopping", SIGINT, true},
        {"terminations while stopping", SIGTERM, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        IniUserDefaults(home.configHome()).setBool(QStringLiteral("codexReactionsEnabled"), false);
        RunningProgram program(home);
        // Start-up applies the settings, which stops the (never started) reaction server.
        ASSERT_TRUE(program.waitForLine("[Bonkly] Codex reaction server stopped\n"))
            << program.stderrText().toStdString();

        const qsizetype beforeSignal = program.stderrText().size();
        const pid_t pid = pid_t(program.process().processId());
        ::kill(pid, c.signalNumber);
        const QDeadlineTimer deadline(generousWaitMs);
        if (c.repeatedUntilGone) {
            // The process is reaped only inside waitForFinished, so the pid cannot be reused meanwhile.
            while (!program.process().waitForFinished(1) && !deadline.hasExpired())
                ::kill(pid, c.signalNumber);
        }
        if (program.process().state() != QProcess::NotRunning)
            program.process().waitForFinished(int(deadline.remainingTime()));
        ASSERT_EQ(program.process().state(), QProcess::NotRunning);
        EXPECT_TRUE(program.stderrText().mid(beforeSignal).contains("[Bonkly] Codex reaction server stopped\n"))
            << "no orderly stop: " << program.stderrText().toStdString();
        EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit) << "ended by a signal";
        EXPECT_EQ(program.process().exitCode(), 0) << program.stderrText().toStdString();
    }
}

TEST(Program, StartedWithHangUpsIgnoredOutlivesTheTerminal)
{
    TempHome home;
    RunningProgram program(home, [] { ::signal(SIGHUP, SIG_IGN); }); // as nohup starts it
    ASSERT_TRUE(program.waitForLine("[Bonkly] Codex reaction server stopped\n")) << program.stderrText().toStdString();

    ::kill(pid_t(program.process().processId()), SIGHUP);
    // Nothing to wait for when the signal is ignored: give a program that would stop ample time to do so.
    EXPECT_FALSE(program.process().waitForFinished(1000)) << program.stderrText().toStdString();

    ::kill(pid_t(program.process().processId()), SIGTERM);
    ASSERT_TRUE(program.process().waitForFinished(generousWaitMs));
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0) << program.stderrText().toStdString();
}

TEST(Program, SaysAFewSecondsAfterStartUpThatNoSystemTrayCameUp)
{
    TempHome home;
    QElapsedTimer sinceStart;
    sinceStart.start();
    RunningProgram program(home); // offscreen: a desktop without a tray host
    ASSERT_TRUE(program.waitForLine("[Bonkly] No system tray found: ")) << program.stderrText().toStdString();
    // Hosts that start after the session's autostart programs get their few seconds first (a coarse timer
    // may fire up to 5 % early).
    EXPECT_GE(sinceStart.elapsed(), TrayHostCheck::defaultDelayMs * 95 / 100);
    EXPECT_TRUE(program.stderrText().contains("On GNOME, install and enable the AppIndicator extension"));
    EXPECT_EQ(program.stderrText().count("No system tray found"), 1);
}

namespace {

// A private X server without a window manager, for the tray host; empty display name when it could not start.
class PrivateXServer
{
public:
    PrivateXServer()
    {
        // -displayfd picks a free display number and writes it to our stdout once the server accepts clients.
        m_server.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        const QDeadlineTimer deadline(generousWaitMs);
        QByteArray output;
        while (!output.contains('\n') && !deadline.hasExpired() && m_server.state() != QProcess::NotRunning) {
            m_server.waitForReadyRead(200);
            output += m_server.readAllStandardOutput();
        }
        if (output.contains('\n'))
            m_display = ":" + QString::fromLatin1(output.trimmed());
    }
    ~PrivateXServer()
    {
        m_server.terminate();
        m_server.waitForFinished(generousWaitMs);
    }

    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

} // namespace

TEST(Program, SaysNothingOfATrayHostThatStartsJustAfterIt)
{
    PrivateXServer server;
    if (server.display().isEmpty())
        GTEST_SKIP() << "Xvfb could not start";
    QProcessEnvironment x11;
    x11.insert("QT_QPA_PLATFORM", "xcb");
    x11.insert("DISPLAY", server.display());
    TempHome home;
    QElapsedTimer sinceStart;
    sinceStart.start();
    RunningProgram program(home, {}, x11);
    ASSERT_TRUE(program.waitForLine("[Bonkly] Codex reaction server stopped\n")) << program.stderrText().toStdString();

    // As a panel that the session starts after its autostart programs.
    QProcess trayer;
    QProcessEnvironment trayerEnvironment = QProcessEnvironment::systemEnvironment();
    trayerEnvironment.insert("DISPLAY", server.display());
    trayer.setProcessEnvironment(trayerEnvironment);
    trayer.start("trayer", {});
    ASSERT_TRUE(trayer.waitForStarted(generousWaitMs));

    // Past the second look, with a margin.
    while (sinceStart.elapsed() < 8000 && program.process().state() == QProcess::Running)
        program.process().waitForReadyRead(100);
    EXPECT_EQ(program.process().state(), QProcess::Running) << program.stderrText().toStdString();
    EXPECT_FALSE(program.stderrText().contains("No system tray found")) << program.stderrText().toStdString();
    trayer.kill();
    trayer.waitForFinished(generousWaitMs);
}

TEST(Program, AStandardStreamClosedAtStartIsNotTakenByAFileOfTheProgram)
{
    TempHome home;
    RunningProgram program(home, [] { ::close(STDERR_FILENO); });
    ASSERT_TRUE(program.process().waitForStarted(generousWaitMs));
    const QString runtime = home.path() + "/runtime";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(runtime + "/bonkly.socket"); }, generousWaitMs));
    const QString stream = QString("/proc/%1/fd/2").arg(program.process().processId());
    EXPECT_EQ(QFileInfo(stream).symLinkTarget(), "/dev/null") << "diagnostic lines would go into whatever took it";

    ::kill(pid_t(program.process().processId()), SIGTERM);
    ASSERT_TRUE(program.process().waitForFinished(generousWaitMs));
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
}

TEST(Program, AReaderOfItsOutputThatGoesAwayDoesNotEndIt)
{
    TempHome home;
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]); // as `bonkly 2>&1 | head -1` once head has its line
    const int writeEnd = ends[1];
    RunningProgram program(home, [writeEnd] {
        ::dup2(writeEnd, STDOUT_FILENO);
        ::dup2(writeEnd, STDERR_FILENO);
    });
    ASSERT_TRUE(program.process().waitForStarted(generousWaitMs));
    ::close(writeEnd);
    const QString settings = home.configHome() + "/Bonkly/Bonkly.ini";
    const QString runtime = home.path() + "/runtime";
    // Start-up writes to stderr and stores the launch-at-login setting.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return program.process().state() == QProcess::NotRunning ||
                   (QFileInfo::exists(runtime + "/bonkly.socket") && QFileInfo(settings).size() > 0);
        },
        generousWaitMs));
    ASSERT_EQ(program.process().state(), QProcess::Running) << "ended by a broken pipe";

    ::kill(pid_t(program.process().processId()), SIGTERM);
    ASSERT_TRUE(program.process().waitForFinished(generousWaitMs));
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
    EXPECT_TRUE(IniUserDefaults(home.configHome()).textForKey(QStringLiteral("launchAtLogin"))) << "the saved settings";
}

TEST(Program, ASignalInItsFirstMillisecondsStopsItInOrder)
{
    // From the moment its own code runs: the loader's work before main is beyond any program's reach. The
    // application object makes its event loop's wake-up descriptor early in main; the signals come from then
    // on, spread over the time start-up once took before the handlers were in place.
    constexpr int tries = 20;
    constexpr int spreadMs = 100;
    for (int attempt = 0; attempt < tries; ++attempt) {
        const int delayUs = attempt * spreadMs * 1000 / tries;
        SCOPED_TRACE(delayUs);
        TempHome home;
        RunningProgram program(home);
        ASSERT_TRUE(program.process().waitForStarted(generousWaitMs));
        const QString descriptors = QString("/proc/%1/fd").arg(program.process().processId());
        const QDeadlineTimer deadline(generousWaitMs);
        while (!hasEventDescriptor(descriptors) && !deadline.hasExpired())
            ::usleep(100);
        ::usleep(useconds_t(delayUs));
        ::kill(pid_t(program.process().processId()), attempt % 2 ? SIGTERM : SIGINT);
        ASSERT_TRUE(program.process().waitForFinished(generousWaitMs));
        EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit) << program.stderrText().toStdString();
        EXPECT_EQ(program.process().exitCode(), 0) << program.stderrText().toStdString();
    }
}

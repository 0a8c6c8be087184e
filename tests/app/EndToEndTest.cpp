#include "platform/defaults/IniUserDefaults.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>
#include <gtest/gtest.h>

namespace {

constexpr quint16 reactionPort = 47777;
constexpr int generousWaitMs = 60000;

// The built program under the offscreen platform in a temporary HOME, with its stderr collected.
class RunningProgram
{
public:
    explicit RunningProgram(const TempHome& home)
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
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(QStringLiteral(BONKLY_EXECUTABLE));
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

#include "agent/CodexHookInstaller.h"
#include "platform/defaults/IniUserDefaults.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

constexpr int turnTimeoutMs = 400000;

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Why this machine cannot give the test a loopback interface of its own, or nothing when it can.
std::optional<QString> privateLoopbackUnavailable()
{
    QProcess probe;
    probe.start("unshare", {"--user", "--map-root-user", "--net", "--", "/bin/true"});
    if (!probe.waitForFinished(60000))
        return QStringLiteral("unshare did not run");
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QString::fromUtf8(probe.readAllStandardError()).trimmed();
    return std::nullopt;
}

// The agent's configuration as a user of a local model provider writes it; the address is set per run.
const QByteArray agentConfiguration = "model = \"mock-model\"\n"
                                      "model_provider = \"mock\"\n"
                                      "\n"
                                      "[model_providers.mock]\n"
                                      "name = \"mock\"\n"
                                      "base_url = \"http://127.0.0.1:9/v1\"\n"
                                      "wire_api = \"responses\"\n";

// A project whose tests fail without saying "error".
const QByteArray failingProject =
    R"({"name": "demo", "version": "1.0.0", "scripts": {"test": "echo '1 failing'; exit 1"}})";

} // namespace

// The agent CLI, as a user runs it: our hook installed and trusted in the agent's own review, one turn with
// a failing test run and a listing, and the program reacting to every step.
TEST(AgentCli, ReactionsOfOneTurnReachTheProgram)
{
    const QString codex = QStringLiteral(BONKLY_CODEX_EXECUTABLE);
    if (!QFileInfo(codex).isExecutable())
        GTEST_SKIP() << "the agent CLI is not installed at " << codex.toStdString() << ": run scripts/install-deps";
    if (const std::optional<QString> reason = privateLoopbackUnavailable())
        GTEST_SKIP() << "no user and network namespaces for a private loopback: " << reason->toStdString();

    TempHome home;
    IniUserDefaults(home.configHome()).setBool(QStringLiteral("codexReactionsEnabled"), true);
    home.writeFile(".codex/config.toml", agentConfiguration);
    const QString work = QFileInfo(home.writeFile("project/package.json", failingProject)).path();
    const QString output = home.path() + "/output";
    ASSERT_TRUE(QDir().mkpath(output));
    ASSERT_TRUE(QDir().mkpath(home.path() + "/runtime"));
    QFile::setPermissions(home.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path() + "/runtime"));

    CodexHookInstaller installer(home.path(), home.dataHome());
    ASSERT_FALSE(installer.install());

    QProcess turn;
    turn.setProcessChannelMode(QProcess::MergedChannels);
    turn.start("unshare",
               {"--user",
                "--map-root-user",
                "--net",
                "--",
                "/usr/bin/python3",
                "-I",
                QStringLiteral(BONKLY_AGENT_TEST_TOOLS "/run_agent_turn.py"),
                QStringLiteral(BONKLY_EXECUTABLE),
                codex,
                work,
                output});
    const bool finished = turn.waitForFinished(turnTimeoutMs);
    if (!finished)
        turn.kill();
    const QByteArray log = turn.readAll();
    const QByteArray program = contents(output + "/program.stderr");
    const std::string report = "runner:\n" + log.toStdString() + "\nsteps:\n" +
                               contents(output + "/status").toStdString() + "\nprogram:\n" + program.toStdString() +
                               "\nagent:\n" + contents(output + "/codex.stderr").toStdString();
    ASSERT_TRUE(finished) << report;
    ASSERT_EQ(turn.exitCode(), 0) << report;

    // The agent took every hook of the block with its time limit, had nothing to say about it, and trusts
    // each one now.
    QList<QByteArray> hooks = contents(output + "/trust.out").trimmed().split('\n');
    std::sort(hooks.begin(), hooks.end());
    const QList<QByteArray> expected = {"permissionRequest timeout=2 trusted",
                                        "postCompact timeout=2 trusted",
                                        "postToolUse timeout=2 trusted",
                                        "preCompact timeout=2 trusted",
                                        "preToolUse timeout=2 trusted",
                                        "sessionStart timeout=2 trusted",
                                        "stop timeout=2 trusted",
                                        "userPromptSubmit timeout=2 trusted"};
    EXPECT_EQ(hooks, expected) << report;
    for (const char* reaction : {"hook=SessionStart variant=startup ",
                                 "hook=PreToolUse variant=toolStart ",
                                 "hook=PostToolUse variant=testsFailed ",
                                 "hook=PostToolUse variant=success ",
                                 "hook=Stop variant=success "}) {
        EXPECT_TRUE(program.contains(QByteArray("[Bonkly] Codex reaction ") + reaction))
            << "missing " << reaction << "\n"
            << report;
    }
    // The trust the agent recorded stays with the block, and the configuration still parses as the agent's.
    EXPECT_EQ(installer.installState(), CodexHookInstallState::installed);
    ASSERT_FALSE(installer.install());
    EXPECT_TRUE(contents(installer.configPath()).contains("trusted_hash"));
}

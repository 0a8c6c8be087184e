/*
 * Runs the installed Codex hook script as a real child process and checks what it posts, what it
 * leaves on disk and how long it takes. The fixture writes the script into a temporary home,
 * pointed at a capturing HTTP server. A test feeds a JSON payload to the script's standard input,
 * waits for the exit, and compares the captured request with a Sent value. The state file is
 * shared by the runs of one test, so loops delete or edit it where an earlier run's rate limit or
 * repeat count would change the next result. Some tests rewrite the script with a second
 * installer, which sends the next run to a closed, silent or very slow port.
 */
#include "agent/CodexHookInstaller.h"
#include "support/HttpCaptureServer.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// A listening socket on a free loopback port.
int listenOnLoopback(int backlog, quint16& port)
{
    // The caller owns the returned descriptor and has to close it. Close-on-exec keeps it out of
    // the script processes started by the tests; an inherited copy would hold the port open after
    // the test closed its own.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0 from the zero initialisation, which makes bind pick a free one. The number
    // is known only once getsockname has written it back into the same structure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener, backlog);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

// The outcome of one run. The defaults describe a run that never ended, so a test that looks at
// the exit code alone still fails on -1.
struct ScriptRun
{
    // True only when the process ended within the time allowed and was not killed by a signal.
    bool finished = false;
    int exitCode = -1;
    QByteArray standardOutput;
};

// The part of a posted body that tests compare. The tool name is empty for events that concern no
// tool, and the expected levels run from 1 to 3.
struct Sent
{
    QString variant;
    int level;
    QString toolName;
    QString summary;
};

// Builds the payload of a finished shell command. The exit code decides what it means: with 0 it
// describes a command that worked, and several cases use it that way. QJsonObject writes its keys
// in sorted order, so the command, the tool name and the exit code all come before the output in
// the bytes sent.
QByteArray failedTool(const QByteArray& command, int exitCode, const QByteArray& output)
{
    const QJsonObject payload{
        {"hook_event_name", "PostToolUse"},
        {"tool_name", "Bash"},
        {"tool_input", QJsonObject{{"command", QString(command)}}},
        {"tool_response", QJsonObject{{"exit_code", exitCode}, {"output", QString(output)}}},
    };
    return QJsonDocument(payload).toJson(QJsonDocument::Compact);
}

// A patch with 80 removed lines and exit code 0. As nothing failed, a reaction of panicDelete can
// come only from counting the removed lines.
QByteArray largeDeletion()
{
    QString patch = "*** Begin Patch\n*** Update File: src/main.cpp\n";
    for (int i = 0; i < 80; ++i)
        patch += "-old line " + QString::number(i) + "\n";
    const QJsonObject payload{{"tool_name", "apply_patch"},
                              {"tool_input", QJsonObject{{"command", patch}}},
                              {"tool_response", QJsonObject{{"exit_code", 0}}}};
    return QJsonDocument(payload).toJson(QJsonDocument::Compact);
}

QByteArray largeBuildFailure()
{
    // Five MiB of filler come before the one line that names the error, so a script that looked at
    // the start of the output alone would miss that line. The exit code 2 stands ahead of the
    // filler.
    return failedTool("swift build", 2, QByteArray(5 * 1024 * 1024, 'x') + "\nerror: linker command failed\n");
}

// `ls -la` in a folder of 100 files and an .editorconfig: the listing's lines begin with "-rw-".
QByteArray folderListing()
{
    QByteArray listing = "total 404\n-rw-r--r-- 1 dev dev 120 Dec 19 10:00 .editorconfig\n";
    // Together with .editorconfig this makes 101 lines that begin with a dash, more than the 80 in
    // the deletion payloads. A script that merely counted leading dashes would take this listing
    // for a large deletion.
    for (int i = 0; i < 100; ++i)
        listing += "-rw-r--r-- 1 dev dev 10 Dec 19 10:00 file" + QByteArray::number(i) + ".txt\n";
    return failedTool("ls -la", 0, listing);
}

// An edit tool that reports the diff it applied.
QByteArray editToolDiff()
{
    // Here the removed lines stand in the tool's response and not in its input, so the script has
    // to look for a diff on both sides.
    QString diff = "--- a/src/main.cpp\n+++ b/src/main.cpp\n@@ -1,80 +0,0 @@\n";
    for (int i = 0; i < 80; ++i)
        diff += "-old line " + QString::number(i) + "\n";
    const QJsonObject payload{{"tool_name", "Edit"},
                              {"tool_input", QJsonObject{{"file_path", "src/main.cpp"}}},
                              {"tool_response", QJsonObject{{"diff", diff}, {"exit_code", 0}}}};
    return QJsonDocument(payload).toJson(QJsonDocument::Compact);
}

// The same 80 removed lines, but wrapped in a here-document inside a shell command. The tool name
// alone does not reveal the patch; it has to be found in the command text.
QByteArray deletionRunBy(const QByteArray& tool)
{
    QByteArray command = "apply_patch <<'EOF'\n*** Begin Patch\n*** Update File: src/main.cpp\n";
    for (int i = 0; i < 80; ++i)
        command += "-old line " + QByteArray::number(i) + "\n";
    command += "*** End Patch\nEOF";
    // The tool name is swapped in the finished JSON. The quoted word occurs once there, as the
    // value of tool_name, so nothing else changes.
    return failedTool(command, 0, "Success. Updated the following files:\nM src/main.cpp")
        .replace("\"Bash\"", "\"" + tool + "\"");
}

// Each test has a TMPDIR of its own and finds it empty at the end: the script leaves nothing there.
class CodexHookScriptTest : public ::testing::Test
{
protected:
    // The environment has to be changed before a script starts, because a QProcess without an
    // environment of its own passes on that of the test. Writing the script here also creates the
    // folder in which the state file will lie.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(temporaryFolder()));
        // Being unset and being set to an empty value are different things, and TearDown restores
        // whichever it was.
        if (qEnvironmentVariableIsSet("TMPDIR"))
            m_savedTemporaryFolder = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporaryFolder()));
        ASSERT_FALSE(installer.writeHookScript());
    }

    void TearDown() override
    {
        // Hidden and System are needed to see dot files, pipes and sockets; without them such
        // leftovers would go unnoticed.
        EXPECT_EQ(
            QDir(temporaryFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList())
            << "the script left files in its TMPDIR";
        if (m_savedTemporaryFolder)
            qputenv("TMPDIR", *m_savedTemporaryFolder);
        else
            qunsetenv("TMPDIR");
    }

    QString temporaryFolder() const { return home.path() + "/tmp"; }

    // What the script remembers between runs: the time of the last post for each event and
    // variant, and the count of equal failures in a row.
    QString statePath() const { return home.dataHome() + "/Bonkly/Codex/hook-state.json"; }

    // A missing file, broken JSON and JSON that is not an object all come back as an empty object,
    // so callers can test for emptiness without telling these apart.
    QJsonObject state() const
    {
        QFile file(statePath());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    // The assertion leaves only this helper when the file cannot be opened; the calling test runs
    // on. The file is flushed and closed as the function returns, so the next run sees the whole
    // text.
    void writeState(const QByteArray& text) const
    {
        QFile file(statePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Starts the script without waiting. The path is that of the fixture's installer, which is
    // also the file a second installer for the same home rewrites; that is how a test changes the
    // port and still uses this helper.
    void startScript(QProcess& process, const QString& event, const QString& workingFolder = {}) const
    {
        if (!workingFolder.isEmpty())
            process.setWorkingDirectory(workingFolder);
        process.start(installer.hookScriptPath(), {event});
    }

    // Sends the payload and then closes the pipe, since its end tells the script that the payload
    // is complete. QProcess buffers the write and closes the channel after the pending bytes are
    // out, so a payload of several MiB arrives whole as long as the script reads on.
    ScriptRun finish(QProcess& process, const QByteArray& payload) const
    {
        process.write(payload);
        process.closeWriteChannel();
        ScriptRun run;
        // The limit of 30 seconds only keeps a hanging script from blocking the suite. Tests that
        // care about speed measure the time themselves.
        run.finished = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit;
        run.exitCode = process.exitCode();
        run.standardOutput = process.readAllStandardOutput();
        return run;
    }

    ScriptRun runScript(const QString& event, const QByteArray& payload, const QString& workingFolder = {}) const
    {
        QProcess process;
        startScript(process, event, workingFolder);
        return finish(process, payload);
    }

    // Runs the script, expects the quiet success every run must end with, and returns what it posted.
    std::optional<Sent> react(const QString& event, const QByteArray& payload) const
    {
        // The server keeps the requests of all runs in a test, so the count from before the run
        // tells a new request from older ones.
        const qsizetype before = server.requests().size();
        const ScriptRun run = runScript(event, payload);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.standardOutput, QByteArray());
        const QList<HttpCaptureServer::Request> requests = server.requests();
        // One run may post once or not at all. The empty result below means that nothing was
        // posted, which for some cases is the right outcome.
        EXPECT_LE(requests.size(), before + 1);
        if (requests.size() == before)
            return std::nullopt;
        const QJsonObject body = QJsonDocument::fromJson(requests.last().body).object();
        // The body carries the event under two keys, and both have to hold the name given as the
        // script's argument.
        EXPECT_EQ(body["event"], body["hook"]);
        EXPECT_EQ(body["event"].toString(), event);
        return Sent{
            body["variant"].toString(), body["level"].toInt(), body["toolName"].toString(), body["summary"].toString()};
    }

    // The order of these three members matters: the installer's initialiser needs the home's paths
    // and the server's port, so both must be built before it.
    TempHome home;
    HttpCaptureServer server;
    CodexHookInstaller installer{home.path(), home.dataHome(), server.port()};

private:
    // Empty means that TMPDIR was not set before the test.
    std::optional<QByteArray> m_savedTemporaryFolder;
};

void expectSent(const std::optional<Sent>& sent, const Sent& expected)
{
    // Leaves the helper before an empty optional is dereferenced. The calling test goes on, so a
    // loop still reports its remaining cases.
    ASSERT_TRUE(sent) << "nothing was posted";
    EXPECT_EQ(sent->variant, expected.variant);
    EXPECT_EQ(sent->level, expected.level);
    EXPECT_EQ(sent->toolName, expected.toolName);
    EXPECT_EQ(sent->summary, expected.summary);
}

} // namespace

// Pins the whole request, not just the fields that react picks out, because the receiving side
// depends on method, target, headers and body.
TEST_F(CodexHookScriptTest, PostsTheSessionStartAsTheServerExpectsIt)
{
    const ScriptRun run = runScript("SessionStart", R"({"session_id":"abc","cwd":"/home/dev"})");
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput, QByteArray());
    ASSERT_EQ(server.requests().size(), 1);
    const HttpCaptureServer::Request request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/reaction");
    EXPECT_EQ(request.header("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Origin"), QByteArray());
    // The body is compared as raw bytes, so the order of the keys and the space after each colon
    // and comma count too. Changing how the script serialises its JSON breaks this test even if
    // the values stay the same.
    EXPECT_EQ(request.body,
              R"({"event": "SessionStart", "variant": "startup", "level": 1, "hook": "SessionStart", )"
              R"("toolName": "", "summary": "session started"})");
    EXPECT_EQ(::access(QFile::encodeName(statePath()).constData(), F_OK), 0);
    struct stat status
    {};
    ::stat(QFile::encodeName(statePath()).constData(), &status);
    // The mask drops the file type bits and leaves the permissions, which must let the owner alone
    // read and write.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// Walks through the script's decision table, one fresh run per case. Several inputs fit more than
// one class and so fix the order of the checks: "xcodebuild test" names a build tool but counts as
// tests, and "Operation timed out" from curl is a timeout and not a network problem.
TEST_F(CodexHookScriptTest, ClassifiesEachEventAndToolOutcome)
{
    struct Case
    {
        const char* name;
        QString event;
        QByteArray payload;
        // Empty when the script must stay silent.
        std::optional<Sent> expected;
    };
    // The summary is the command with runs of spaces collapsed, so "npm   test" is expected as
    // "npm test". Without a command a fixed text such as "tool failed" takes its place. A large
    // deletion outranks the exit code: those payloads report 0 and still reach level 3.
    const std::vector<Case> cases = {
        {"stop after passing tests",
         "Stop",
         R"({"last_assistant_message":"All tests passed, done."})",
         Sent{"success", 1, "", "success"}},
        {"stop asking to choose",
         "Stop",
         R"({"last_assistant_message":"Which one should I choose?"})",
         Sent{"needsUser", 1, "", "needsUser"}},
        {"first matching list wins",
         "Stop",
         R"({"last_assistant_message":"I gave up, the build is blocked."})",
         Sent{"gaveUp", 1, "", "gaveUp"}},
        {"stop saying nothing", "Stop", "{}", Sent{"idle", 1, "", "idle"}},
        {"prompt", "UserPromptSubmit", R"({"prompt":"fix it"})", Sent{"prompt", 1, "", "prompt submitted"}},
        {"permission",
         "PermissionRequest",
         R"({"tool_name":"Bash"})",
         Sent{"permission", 1, "Bash", "permission requested"}},
        {"compaction start", "PreCompact", "", Sent{"compactStart", 1, "", "context compaction started"}},
        {"compaction end", "PostCompact", "", Sent{"compactDone", 1, "", "context compaction finished"}},
        {"tool start",
         "PreToolUse",
         R"({"tool_name":"Bash","tool_input":{"command":"npm   test"}})",
         Sent{"toolStart", 1, "Bash", "npm test"}},
        {"tool success", "PostToolUse", failedTool("ls -la", 0, "total 0"), Sent{"success", 1, "Bash", "ls -la"}},
        {"failed tests",
         "PostToolUse",
         failedTool("npm test", 1, "1 failing"),
         Sent{"testsFailed", 2, "Bash", "npm test"}},
        {"tests run by the build tool",
         "PostToolUse",
         failedTool("xcodebuild test -scheme App", 65, "** FAILED **"),
         Sent{"testsFailed", 2, "Bash", "xcodebuild test -scheme App"}},
        {"failed build",
         "PostToolUse",
         failedTool("swift build", 1, "compile stopped"),
         Sent{"buildFailed", 2, "Bash", "swift build"}},
        {"permission problem",
         "PostToolUse",
         failedTool("cat /root/x", 1, "cat: /root/x: Permission denied"),
         Sent{"permissionDenied", 2, "Bash", "cat /root/x"}},
        {"timed out is a timeout first",
         "PostToolUse",
         failedTool("curl x", 28, "Operation timed out"),
         Sent{"timeout", 2, "Bash", "curl x"}},
        {"network problem",
         "PostToolUse",
         failedTool("curl x", 6, "Could not resolve host: x"),
         Sent{"networkError", 2, "Bash", "curl x"}},
        {"other failure", "PostToolUse", failedTool("false", 2, ""), Sent{"genericFailure", 1, "Bash", "false"}},
        {"exit code only in the text",
         "PostToolUse",
         R"({"tool_name":"Bash","output":"Process exited with exit code 3"})",
         Sent{"genericFailure", 1, "Bash", "tool failed"}},
        {"large deletion, even when it succeeded",
         "PostToolUse",
         largeDeletion(),
         Sent{"panicDelete", 3, "apply_patch", "large deletion detected"}},
        {"large deletion applied through the shell",
         "PostToolUse",
         deletionRunBy("Bash"),
         Sent{"panicDelete", 3, "Bash", "large deletion detected"}},
        {"large deletion by an edit tool",
         "PostToolUse",
         editToolDiff(),
         Sent{"panicDelete", 3, "Edit", "large deletion detected"}},
        {"a listing is no deletion, whatever its file names",
         "PostToolUse",
         folderListing(),
         Sent{"success", 1, "Bash", "ls -la"}},
        {"failed build with more output than the old bound",
         "PostToolUse",
         largeBuildFailure(),
         Sent{"buildFailed", 2, "Bash", "swift build"}},
        {"no outcome", "PostToolUse", R"({"tool_name":"Read","path":"README.md"})", std::nullopt},
        {"event the script does not know", "Notification", R"({"message":"hello"})", std::nullopt},
        {"no event at all", "", "{}", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases end in the same event and variant, such as PostToolUse with success. With
        // the old state in place the rate limit could swallow a post, or an equal failure could
        // count as a repeat.
        QFile::remove(statePath());
        const std::optional<Sent> sent = react(c.event, c.payload);
        if (c.expected)
            expectSent(sent, *c.expected);
        else
            EXPECT_FALSE(sent);
    }
}

// Follows one failure through three runs. The first is reported as what it is, testsFailed at
// level 2; the second becomes repeatedFailure at level 2, the third repeatedFailure at level 3. A
// success in between would start the count again, which the last run shows.
TEST_F(CodexHookScriptTest, SameFailureInARowEscalatesAndSuccessResetsIt)
{
    // The same bytes are sent each time, so both the command and the error text match those
    // remembered from the run before.
    const QByteArray failure = failedTool("npm test", 1, "Error: expected 2 to equal 3");
    const std::vector<Sent> expected = {{"testsFailed", 2, "Bash", "npm test"},
                                        {"repeatedFailure", 2, "Bash", "npm test"},
                                        {"repeatedFailure", 3, "Bash", "npm test"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        expectSent(react("PostToolUse", failure), expected[i]);
        QJsonObject stored = state();
        // The count includes the first failure: index 0 expects 1, index 2 expects 3.
        EXPECT_EQ(stored["repeatCount"].toInt(), int(i) + 1);
        EXPECT_EQ(stored["lastNormalizedCommand"].toString(), "npm test");
        // Only the length of the hash is pinned, which leaves the script free to change how it
        // prepares the error text.
        EXPECT_EQ(stored["lastErrorHash"].toString().size(), 64);
        // Let the next run through the rate limit without waiting for it.
        for (const QString& key : stored.keys()) {
            // Only the time stamps go. The count, the command and the error hash have to stay, or
            // the next run would look like a first failure. The loop runs over a separate list of
            // keys, so removing entries does not disturb it.
            if (key.startsWith("lastSent:"))
                stored.remove(key);
        }
        writeState(QJsonDocument(stored).toJson());
    }
    expectSent(react("PostToolUse", failedTool("npm test", 0, "ok")), {"success", 1, "Bash", "npm test"});
    EXPECT_EQ(state()["repeatCount"].toInt(), 0);
}

// Writes a state with one time stamp of known age, runs the script once and checks whether it
// posted. The ages lie on both sides of each cooldown: a failed build is held back at 0.2 s and
// let through at 0.8 s, a success is held back at 0.3 s and let through at 1.5 s.
TEST_F(CodexHookScriptTest, RateLimitsEachEventAndVariant)
{
    struct Case
    {
        const char* name;
        QByteArray payload;
        const char* key;
        // The age at the moment of seeding. The script sees a slightly larger one, as its own
        // start-up is added, so a case that expects silence needs some room below the cooldown.
        double secondsSinceLast;
        bool sent;
    };
    // In the last case the stamp is brand new but belongs to buildFailed, while the run yields
    // success. The key holds event and variant, so that stamp must not hold the post back.
    const std::vector<Case> cases = {
        {"failed build soon after another",
         failedTool("swift build", 1, ""),
         "lastSent:PostToolUse:buildFailed",
         0.2,
         false},
        {"failed build after its shorter cooldown",
         failedTool("swift build", 1, ""),
         "lastSent:PostToolUse:buildFailed",
         0.8,
         true},
        {"success soon after another", failedTool("ls", 0, ""), "lastSent:PostToolUse:success", 0.3, false},
        {"success after a second", failedTool("ls", 0, ""), "lastSent:PostToolUse:success", 1.5, true},
        {"another variant is not limited", failedTool("ls", 0, ""), "lastSent:PostToolUse:buildFailed", 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state stores seconds with a fraction, hence the division. With the clock at 1000.0
        // and an age of 0.8 the stamp is 999.2.
        const double last = QDateTime::currentMSecsSinceEpoch() / 1000.0 - c.secondsSinceLast;
        // The extra key is one the script has no use for. It must still be there afterwards,
        // whether the run posted or was held back.
        writeState(QJsonDocument(QJsonObject{{c.key, last}, {"keepMe", "yes"}}).toJson());
        EXPECT_EQ(react("PostToolUse", c.payload).has_value(), c.sent);
        EXPECT_EQ(state()["keepMe"].toString(), "yes");
        // The seeded state lacks this key, so finding it proves that this run wrote it, and it may
        // do so only when it posted.
        EXPECT_EQ(state().contains("lastReactionTimestamp"), c.sent);
    }
}

// Damaged input must neither print anything nor change the exit code; react checks both. In most
// cases the script still posts, since the event comes from its argument and not from the payload.
TEST_F(CodexHookScriptTest, BadStateAndPayloadsEndQuietly)
{
    QByteArray huge = R"({"output":")" + QByteArray(6 * 1024 * 1024, 'x') + R"("})";
    // The text with the exit code sits 900 arrays deep. A post is expected, so the script has to
    // find it there without running into a recursion limit.
    const QByteArray deep = QByteArray(900, '[') + "\"exit code 1\"" + QByteArray(900, ']');
    struct Case
    {
        const char* name;
        QString event;
        QByteArray payload;
        // Empty means that the run starts without a state file.
        QByteArray state;
        bool sent;
    };
    // The last payload opens 100000 arrays and closes none. It yields no outcome, and for
    // PostToolUse no outcome means no post.
    const std::vector<Case> cases = {
        {"state that is not an object", "SessionStart", "{}", "[1, 2]", true},
        {"state that is not JSON", "SessionStart", "{}", "{\"lastSent:", true},
        {"time stamp that is not a number", "SessionStart", "{}", R"({"lastSent:SessionStart:startup":"noon"})", true},
        {"payload that is not JSON", "SessionStart", "not json at all", "", true},
        {"payload that is not UTF-8", "Stop", "{\"message\":\"done \xff\xfe\"}", "", true},
        {"huge payload", "SessionStart", huge, "", true},
        {"deeply nested payload", "PostToolUse", deep, "", true},
        {"nesting beyond the parser", "PostToolUse", QByteArray(100000, '['), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(statePath());
        if (!c.state.isEmpty())
            writeState(c.state);
        EXPECT_EQ(react(c.event, c.payload).has_value(), c.sent);
        // After a post the file must hold a JSON object again, whatever it held before. A silent
        // run makes no such promise, so nothing is asked of it.
        if (c.sent) {
            EXPECT_FALSE(state().isEmpty()) << "the state was not rewritten as an object";
        }
    }
}

// A refused connection has to look like any other run to the agent: exit code 0 and no output.
TEST_F(CodexHookScriptTest, EndsQuietlyWhenTheServerIsDown)
{
    // The inner block starts a server just to learn a port that works, then destroys it, so that
    // nothing listens there when the script connects.
    quint16 closedPort = 0;
    {
        HttpCaptureServer gone;
        closedPort = gone.port();
    }
    // It shares the home and data folder with the fixture's installer, so it overwrites the same
    // script file, and runScript below picks up the closed port.
    CodexHookInstaller unreachable(home.path(), home.dataHome(), closedPort);
    ASSERT_FALSE(unreachable.writeHookScript());
    const ScriptRun run = runScript("SessionStart", "{}");
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput, QByteArray());
}

// The hook is started inside whatever project the user has open, so neither a module lying there
// nor proxy settings may influence it.
TEST_F(CodexHookScriptTest, IgnoresModulesOfTheWorkingFolderAndProxies)
{
    QTemporaryDir project;
    QFile shadow(project.filePath("json.py"));
    ASSERT_TRUE(shadow.open(QIODevice::WriteOnly));
    // If the interpreter took this file for its json module, two traces would remain: a file named
    // "imported" beside it and a line on standard output. Both are checked below.
    shadow.write("import pathlib\npathlib.Path(__file__).with_name('imported').touch()\nprint('shadowed')\n");
    shadow.close();
    // A second capturing server plays the proxy, so a request sent the wrong way is recorded and
    // not just lost.
    HttpCaptureServer proxy;
    const QByteArray proxyAddress = "http://127.0.0.1:" + QByteArray::number(proxy.port());
    for (const char* variable : {"http_proxy", "HTTP_PROXY", "all_proxy"})
        qputenv(variable, proxyAddress);
    // Points Python at the folder a second time, besides the working folder, so both ways of
    // finding the module are covered.
    qputenv("PYTHONPATH", QFile::encodeName(project.path()));

    // The variables reach the script by inheritance. They are removed right after the run and
    // before any check, so they do not leak into later tests.
    const ScriptRun run = runScript("SessionStart", "{}", project.path());
    for (const char* variable : {"http_proxy", "HTTP_PROXY", "all_proxy", "PYTHONPATH"})
        qunsetenv(variable);

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput, QByteArray());
    EXPECT_FALSE(QFile::exists(project.filePath("imported")));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(proxy.requests().isEmpty());
}

// Seven sessions update one state file. A run that read the file, changed it and wrote it back
// without a lock could erase another run's entry, which would show up as a missing key.
TEST_F(CodexHookScriptTest, ConcurrentSessionsLoseNoStateUpdate)
{
    // Each event appears once and so gets a rate limit key of its own; none of the runs can hold
    // back another.
    const QStringList events = {
        "SessionStart", "UserPromptSubmit", "PermissionRequest", "PreCompact", "PostCompact", "Stop", "PreToolUse"};
    // QProcess can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> processes;
    // All processes are started before the first one receives its payload.
    for (const QString& event : events) {
        processes.push_back(std::make_unique<QProcess>());
        startScript(*processes.back(), event);
    }
    for (const auto& process : processes) {
        const ScriptRun run = finish(*process, "{}");
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
    }
    EXPECT_EQ(server.requests().size(), events.size());
    const QJsonObject stored = state();
    for (const QString& key : stored.keys())
        EXPECT_TRUE(key.startsWith("lastSent:") || key == "lastReactionTimestamp") << key.toStdString();
    // Seven events leave seven time stamps plus the shared lastReactionTimestamp, eight keys in
    // all.
    EXPECT_EQ(stored.size(), events.size() + 1) << QJsonDocument(stored).toJson().toStdString();
    // Only the script and its state may lie here. A leftover lock file or temporary file from
    // replacing the state would appear in this list, hidden or not.
    const QStringList strays = QDir(home.dataHome() + "/Bonkly/Codex").entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(strays, QStringList({"bonkly-codex-hook", "hook-state.json"}));
}

namespace {

// Whether the process is the script's interpreter, sitting in a read of descriptor 3, where it takes its
// payload from.
bool isReadingPayload(qint64 pid)
{
    // The process id stays the same across an exec, so the name tells whether the interpreter has
    // taken over yet. A read made before that is not the read of the payload.
    QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!name.open(QIODevice::ReadOnly) || !name.readAll().startsWith("python3"))
        return false;
    QFile file(QStringLiteral("/proc/%1/syscall").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The kernel writes the number of the system call and then its arguments in hexadecimal, so a
    // read of descriptor 3 starts with SYS_read and "0x3". For a process on the CPU the file holds
    // the single word "running", which the size check turns away.
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() > 1 && fields[0] == QByteArray::number(SYS_read) && fields[1] == "0x3";
}

// Polls until the script blocks on its payload. A signal sent earlier would hit the start-up, and
// the tests below would not exercise the state they are about.
bool waitUntilReadingPayload(const QProcess& process)
{
    QDeadlineTimer deadline(30000);
    while (!isReadingPayload(process.processId())) {
        if (deadline.hasExpired() || process.state() != QProcess::Running)
            return false;
        QThread::msleep(2);
    }
    return true;
}

} // namespace

// The termination signal alone would end a process with a crash status. A normal exit with code 0
// therefore shows that the script handles the signal, and the empty request list shows that it
// does not react to a payload it never got.
TEST_F(CodexHookScriptTest, EndsQuietlyWhenTheAgentGivesUpOnIt)
{
    QProcess process;
    startScript(process, "SessionStart");
    // The process id used for the polling is valid only after the start.
    ASSERT_TRUE(process.waitForStarted(30000));
    ASSERT_TRUE(waitUntilReadingPayload(process));
    // As the agent gives up on a hook: a signal, then the end of the payload pipe.
    process.terminate();
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

// Kills the script while it holds part of a prompt. Nothing in the process can clean up after
// SIGKILL, so whatever it had put on disk by then would still be there to find.
TEST_F(CodexHookScriptTest, NothingOfThePayloadOutlivesARunKilledMidway)
{
    const QByteArray secret = "the user's secret prompt";
    QProcess process;
    startScript(process, "UserPromptSubmit");
    ASSERT_TRUE(process.waitForStarted(30000));
    // The JSON string is left open and so is the pipe, which keeps the script waiting for more
    // with the text already sent.
    process.write(R"({"prompt":")" + secret);
    process.waitForBytesWritten(30000);
    ASSERT_TRUE(waitUntilReadingPayload(process));
    ::kill(pid_t(process.processId()), SIGKILL);
    EXPECT_TRUE(process.waitForFinished(30000));
    // A crash status confirms that the signal ended the run; after a normal exit the search below
    // would prove nothing.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    // TMPDIR lies in HOME and is checked for emptiness after each test.
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    // Every file below the home is searched, hidden ones included, and one that cannot be opened
    // fails the test instead of being skipped.
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_FALSE(file.readAll().contains(secret)) << file.fileName().toStdString();
    }
}

// The response holds the word "error" but no exit code. With an unusable transcript path the
// script has to fall back on that text and still report a plain failure, not stop on the path.
TEST_F(CodexHookScriptTest, TranscriptPathsThatNameNoFileAreNoTranscript)
{
    struct Case
    {
        const char* name;
        // Kept as raw JSON so that the NUL escape, the lone surrogate and the bare number reach
        // the script exactly as written. Going through QString could alter them.
        QByteArray path; // as JSON text
    };
    const std::vector<Case> cases = {
        {"missing file", "\"/nonexistent/transcript.jsonl\""},
        {"NUL character", R"("/tmp/a\u0000b.jsonl")"},
        {"lone surrogate", R"("/tmp/a\ud800b.jsonl")"},
        {"not text", "17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(statePath());
        const QByteArray payload =
            R"({"hook_event_name":"PostToolUse","tool_name":"Bash","tool_use_id":"call_1",)"
            R"("tool_input":{"command":"false"},"tool_response":"error: boom","transcript_path":)" +
            c.path + "}";
        expectSent(react("PostToolUse", payload), {"genericFailure", 1, "Bash", "false"});
    }
}

// Covers the whole way from the configuration to the request. The other tests start the script
// directly and would not notice a command that was quoted wrongly.
TEST_F(CodexHookScriptTest, InstalledCommandRunsThroughTheShell)
{
    TempHome quoted;
    // The space, the apostrophe and the double quotes have to survive two layers of quoting, first
    // in the TOML file and then in the shell.
    const QString dataHome = quoted.path() + "/it's \"my\" data";
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    CodexHookInstaller agentFacing(quoted.path(), dataHome, server.port());
    // Unlike writeHookScript in the fixture, this must also enter the hook command in the agent's
    // configuration, which is read back below.
    ASSERT_FALSE(agentFacing.install());
    // What the agent does: read the command from its configuration and hand it to a shell.
    QProcess agent;
    // The small program looks up the command for UserPromptSubmit, runs it through a shell with an
    // empty object as payload and passes its exit code on, so the check below sees the hook's own
    // code. Reading TOML with tomllib needs Python 3.11 or later.
    agent.start("/usr/bin/python3",
                {"-I",
                 "-c",
                 "import subprocess, sys, tomllib\n"
                 "hooks = tomllib.load(open(sys.argv[1], 'rb'))['hooks']\n"
                 "command = hooks['UserPromptSubmit'][0]['hooks'][0]['command']\n"
                 "sys.exit(subprocess.run(command, shell=True, input=b'{}').returncode)",
                 quoted.filePath(".codex/config.toml")});
    EXPECT_TRUE(agent.waitForFinished(30000));
    EXPECT_EQ(agent.exitCode(), 0) << agent.readAllStandardError().toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(server.requests()[0].body).object()["variant"].toString(), "prompt");
    EXPECT_TRUE(QFile::exists(dataHome + "/Bonkly/Codex/hook-state.json"));
}

namespace {

// A payload captured from the agent CLI, pointing at the transcript copied to `transcript`.
QByteArray capturedPayload(const QString& name, const QString& transcript)
{
    QFile file(QStringLiteral(BONKLY_TEST_FIXTURES "/agent/codex-0.169.1/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return "missing fixture";
    QJsonObject payload = QJsonDocument::fromJson(file.readAll()).object();
    // A recorded path does not exist on this machine, so it is replaced. Payloads recorded without
    // one are left as they are.
    if (payload.contains("transcript_path"))
        payload["transcript_path"] = transcript;
    return QJsonDocument(payload).toJson(QJsonDocument::Compact);
}

// Accepts one connection and answers it one byte every 0.2 s for half a minute, noting whether the
// client hung up before the answer was through.
class TricklingServer
{
public:
    // The socket is listening before the thread starts, so a client may connect as soon as the
    // constructor is done.
    TricklingServer()
    {
        m_listener = listenOnLoopback(4, m_port);
        m_thread = std::thread([this] { serve(); });
    }
    // Shutting the listener down wakes a thread that still waits in accept; without it the join
    // would never return if no client came. The descriptor is closed only after the join, when the
    // thread no longer uses it.
    ~TricklingServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }

    quint16 port() const { return m_port; }
    bool accepted() const { return m_accepted; }
    // Waits until the answer is through or the client has gone, and tells which came first.
    bool clientLeftEarly()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_clientLeftEarly;
    }

private:
    void serve()
    {
        // Fails when the destructor shuts the listener down, which ends the thread without a
        // client.
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        m_accepted = true;
        // 150 bytes at 200 ms each make 30 seconds. A client whose timeout starts anew with every
        // byte would stay to the end.
        for (int i = 0; i < 150; ++i) {
            // Sending can still succeed just after the peer has closed, so the connection is
            // probed as well. MSG_NOSIGNAL turns a broken pipe into an error value; the signal
            // would end the test program.
            if (::send(connection, "H", 1, MSG_NOSIGNAL) != 1 || peerClosed(connection)) {
                m_clientLeftEarly = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ::close(connection);
    }

    // Reads away whatever the client has sent, because the end of the stream becomes visible only
    // behind those bytes. Zero means that the peer closed; "would block" means that it is still
    // there and has nothing more to say; another error counts as gone.
    static bool peerClosed(int connection)
    {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got == 0)
                return true;
            if (got < 0)
                return errno != EAGAIN && errno != EWOULDBLOCK;
        }
    }

    int m_listener = -1;
    quint16 m_port = 0;
    // Both flags are written by the serving thread and read by the test's thread, hence atomic.
    std::atomic<bool> m_accepted = false;
    std::atomic<bool> m_clientLeftEarly = false;
    std::thread m_thread;
};

} // namespace

// Runs recorded payloads against a copy of the recorded transcript. The last three cases show why
// the transcript matters: the payload of the command "false" yields a failure with it and nothing
// without it, so the outcome is not in the payload itself.
TEST_F(CodexHookScriptTest, ClassifiesWhatTheAgentCliSends)
{
    const QString transcript = home.writeFile("transcript.jsonl", [] {
        QFile file(QStringLiteral(BONKLY_TEST_FIXTURES "/agent/codex-0.169.1/transcript.jsonl"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    struct Case
    {
        const char* name;
        QString event;
        QByteArray payload;
        std::optional<Sent> expected;
    };
    const std::vector<Case> cases = {
        {"session start",
         "SessionStart",
         capturedPayload("session-start.json", transcript),
         Sent{"startup", 1, "", "session started"}},
        {"prompt",
         "UserPromptSubmit",
         capturedPayload("user-prompt-submit.json", transcript),
         Sent{"prompt", 1, "", "prompt submitted"}},
        {"tool start",
         "PreToolUse",
         capturedPayload("pre-tool-use-npm-test.json", transcript),
         Sent{"toolStart", 1, "Bash", "npm test"}},
        {"failing tests without an error word",
         "PostToolUse",
         capturedPayload("post-tool-use-npm-test-failed.json", transcript),
         Sent{"testsFailed", 2, "Bash", "npm test"}},
        {"failing command without output",
         "PostToolUse",
         capturedPayload("post-tool-use-false.json", transcript),
         Sent{"genericFailure", 1, "Bash", "false"}},
        {"command that worked",
         "PostToolUse",
         capturedPayload("post-tool-use-ls.json", transcript),
         Sent{"success", 1, "Bash", "ls"}},
        {"stop", "Stop", capturedPayload("stop.json", transcript), Sent{"success", 1, "", "success"}},
        {"transcript gone",
         "PostToolUse",
         capturedPayload("post-tool-use-false.json", home.filePath("gone.jsonl")),
         std::nullopt},
        {"transcript that is a pipe",
         "PostToolUse",
         capturedPayload("post-tool-use-false.json", home.filePath("pipe")),
         std::nullopt},
        {"transcript without the call",
         "PostToolUse",
         capturedPayload("post-tool-use-false.json", home.writeFile("other.jsonl", "{\"payload\":{}}\nnot json\n")),
         std::nullopt},
    };
    // The pipe has no writer, so a plain open for reading would block. The run must see that it is
    // no regular file and end silently. It has to exist before the loop, while the table above
    // needs only its path.
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.filePath("pipe")).constData(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(statePath());
        const std::optional<Sent> sent = react(c.event, c.payload);
        if (c.expected)
            expectSent(sent, *c.expected);
        else
            EXPECT_FALSE(sent);
    }
}

// Puts one record of more than 5 MiB, on a single line, near the end of the transcript. A reader
// that takes just the last part of the file sees this record without its beginning and must still
// get the exit code from it.
TEST_F(CodexHookScriptTest, FindsTheExitCodeOfARecordLongerThanTheTranscriptTail)
{
    // As the agent records a command with a long output: the exit code follows the output, the id precedes it.
    QString output;
    // The output has no word that hints at a failure, so the exit code 2 in the record is the one
    // sign of it.
    for (int i = 0; output.size() < 5 * 1024 * 1024; ++i)
        output += "compiling module " + QString::number(i) + "\n";
    const QJsonObject item{
        {"type", "CommandExecution"}, {"id", "call_9"}, {"aggregated_output", output}, {"exit_code", 2}};
    const QJsonObject record{{"type", "event_msg"},
                             {"payload", QJsonObject{{"type", "item_completed"}, {"item", item}}}};
    QFile fixture(QStringLiteral(BONKLY_TEST_FIXTURES "/agent/codex-0.169.1/transcript.jsonl"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // A further line follows the record, so the script cannot rely on the wanted one being the
    // last.
    const QString transcript = home.writeFile(
        "transcript.jsonl", fixture.readAll() + QJsonDocument(record).toJson(QJsonDocument::Compact) + "\n{}\n");
    QJsonObject payload =
        QJsonDocument::fromJson(capturedPayload("post-tool-use-npm-test-failed.json", transcript)).object();
    // The id ties the payload to the new record. The command is changed as well, so that the
    // failure is classed as a build and not as the recorded test run.
    payload["tool_use_id"] = "call_9";
    payload["tool_input"] = QJsonObject{{"command", "swift build"}};
    payload["tool_response"] = output;
    expectSent(react("PostToolUse", QJsonDocument(payload).toJson(QJsonDocument::Compact)),
               {"buildFailed", 2, "Bash", "swift build"});
}

// A timeout on each read is not enough here, since a byte arrives every 0.2 s; a limit on the
// whole exchange has to end it.
TEST_F(CodexHookScriptTest, ATricklingPeerCannotHoldTheAgentUp)
{
    TricklingServer trickler;
    CodexHookInstaller slow(home.path(), home.dataHome(), trickler.port());
    ASSERT_FALSE(slow.writeHookScript());
    const ScriptRun run = runScript("SessionStart", "{}");
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    // Without a connection the next check would have nothing to wait for and would say nothing
    // about the script.
    EXPECT_TRUE(trickler.accepted());
    // The answer would take half a minute; the script must have given up on it long before.
    EXPECT_TRUE(trickler.clientLeftEarly());
}

namespace {

// Whether the cache is a regular file of our own, 0600, whose leading SHA-256 digest matches the rest.
::testing::AssertionResult isSoundCache(const QString& path)
{
    struct stat status
    {};
    // lstat looks at the path itself, so a link fails the check even if its target is fine.
    // Judging the type before opening also avoids blocking on a pipe.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return ::testing::AssertionFailure() << "no cache";
    if (!S_ISREG(status.st_mode) || status.st_uid != ::getuid() || (status.st_mode & 0777) != 0600)
        return ::testing::AssertionFailure() << "mode " << std::oct << status.st_mode << " owner " << status.st_uid;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "unreadable";
    const QByteArray bytes = file.readAll();
    // The first 32 bytes are the digest of everything after them. A file shorter than that fails
    // too, as its few bytes cannot equal a full digest.
    if (QCryptographicHash::hash(bytes.mid(32), QCryptographicHash::Sha256) != bytes.left(32))
        return ::testing::AssertionFailure() << "digest does not match";
    return ::testing::AssertionSuccess();
}

// Tells a reused cache from a replaced one: a new file put in its place has another inode number.
// A missing file gives 0.
ino_t inodeOf(const QString& path)
{
    struct stat status
    {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

} // namespace

// Spoils the cached program in many ways. Each time the next run must still react correctly and
// leave a sound cache behind, and the run after that must use the cache without replacing it.
TEST_F(CodexHookScriptTest, ACacheThatCannotBeTrustedIsReplacedAndTheRunStillReacts)
{
    const QString cache = home.path() + "/.cache/Bonkly/codex-hook-program";
    // The first run creates the cache; its bytes serve as the sound original from which the
    // spoiled versions are made.
    ASSERT_TRUE(react("SessionStart", "{}"));
    ASSERT_TRUE(isSoundCache(cache));
    QFile sound(cache);
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    const QByteArray good = sound.readAll();
    sound.close();

    struct Case
    {
        std::string name;
        std::function<void()> spoil;
    };
    // Returns an action to be run later in the loop. The bytes and permissions are copied into it
    // because the arguments are gone by then.
    const auto replaceWith = [&](const QByteArray& bytes, QFile::Permissions permissions) {
        return [&, bytes, permissions] {
            // Removing the old entry first gives the bytes a new file, with no mode or owner
            // carried over from what was there.
            QFile::remove(cache);
            home.writeFile(".cache/Bonkly/codex-hook-program", bytes);
            QFile::setPermissions(cache, permissions);
        };
    };
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner;
    // Some cases keep the bytes intact, such as the file others may write to and the link to a
    // good copy. Their digest matches, so only a check of mode and file type can reject them.
    std::vector<Case> cases = {
        {"truncated", replaceWith(good.left(good.size() / 2), own)},
        {"empty", replaceWith("", own)},
        {"not a compiled program", replaceWith("not a compiled program", own)},
        {"sound but writable by others", replaceWith(good, own | QFile::WriteOther | QFile::WriteGroup)},
        {"a pipe",
         [&] {
             QFile::remove(cache);
             ::mkfifo(QFile::encodeName(cache).constData(), 0600);
         }},
        {"a folder",
         [&] {
             QFile::remove(cache);
             QDir().mkdir(cache);
         }},
        {"a link to a sound cache",
         [&] {
             QFile::remove(cache);
             const QString elsewhere = home.writeFile("elsewhere", good);
             QFile::setPermissions(elsewhere, own);
             QFile::link(elsewhere, cache);
         }},
    };
    // Giving a file away takes root rights, so this case is added only when the tests run as root.
    if (::getuid() == 0) {
        cases.push_back({"owned by another user", [&] {
                             replaceWith(good, own)();
                             ASSERT_EQ(::chown(QFile::encodeName(cache).constData(), 65534, 65534), 0);
                         }});
    }
    // Bytes across the whole file, the stored digest, the program text and the compiled program alike.
    for (int part = 0; part <= 16; ++part) {
        // Part 0 hits byte 5, inside the stored digest. The others are spread evenly up to the
        // last byte: for a file of 1601 bytes, part 1 gives 100 and part 16 gives 1600.
        const qsizetype position = part == 0 ? 5 : (good.size() - 1) * part / 16;
        QByteArray flipped = good;
        // Flips a single bit, a different one from part to part: part 3 changes bit 3, part 9 bit
        // 1.
        flipped[position] = char(flipped[position] ^ (1 << (part % 8)));
        cases.push_back({"byte " + std::to_string(position) + " flipped", replaceWith(flipped, own)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case sends the same event, so an old time stamp could hold its post back.
        QFile::remove(statePath());
        c.spoil();
        expectSent(react("UserPromptSubmit", "{}"), {"prompt", 1, "", "prompt submitted"});
        EXPECT_TRUE(isSoundCache(cache));
        // The next run takes the fresh cache as it is.
        const ino_t fresh = inodeOf(cache);
        QFile::remove(statePath());
        expectSent(react("PreCompact", "{}"), {"compactStart", 1, "", "context compaction started"});
        // An unchanged inode shows that the second run accepted the cache and did not write a new
        // one.
        EXPECT_EQ(inodeOf(cache), fresh);
    }
    // Replacing the cache must remove the link itself and leave the file it points to alone.
    EXPECT_TRUE(QFile::exists(home.path() + "/elsewhere")) << "the link's target was removed";
}

namespace {

// Listens on a loopback port and never accepts: connections complete in the kernel and are never answered.
class NeverAnsweringServer
{
public:
    // The backlog lets the kernel complete connections that nobody accepts, so the script can
    // connect and send but waits in vain for an answer.
    NeverAnsweringServer() { m_listener = listenOnLoopback(16, m_port); }
    ~NeverAnsweringServer() { ::close(m_listener); }

    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    quint16 m_port = 0;
};

// The agent allows a run two seconds; the script's own deadline is 1.2 s after its interpreter started.
constexpr qint64 runLimitMs = 1400;

// The runs that are timed against the deadline: CTest runs them alone, so no other test's load stretches the
// interpreter's start-up.
using CodexHookDeadlineTest = CodexHookScriptTest;

} // namespace

// Makes the script wait twice, for the lock and for the answer. Two separate limits of 1.2 s could
// add up to 2.4 s, beyond the 1400 ms allowed; one shared deadline stays below it.
TEST_F(CodexHookDeadlineTest, OneDeadlineCoversTheLockAndTheSend)
{
    NeverAnsweringServer silent;
    CodexHookInstaller stuck(home.path(), home.dataHome(), silent.port());
    ASSERT_FALSE(stuck.writeHookScript());
    // Another run that hangs while holding the state lock.
    const int folder = ::open(QFile::encodeName(home.dataHome() + "/Bonkly/Codex").constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    // The lock is taken on the data folder itself, through a descriptor of its own, and is held
    // until the descriptor is closed after the run.
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    QElapsedTimer clock;
    clock.start();
    const ScriptRun run = runScript("SessionStart", "{}");
    // Taken before the clean-up and the checks, so that only the run is measured.
    const qint64 elapsed = clock.elapsed();
    ::close(folder);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput, QByteArray());
    EXPECT_LT(elapsed, runLimitMs);
}

// The pipe is never closed and the JSON never completed. The script has to stop reading by itself
// early enough to leave time for the post, which is still expected because the event alone decides
// this variant.
TEST_F(CodexHookDeadlineTest, APayloadThatNeverEndsCostsOnlyTheTimeForReading)
{
    QProcess process;
    startScript(process, "UserPromptSubmit");
    QElapsedTimer clock;
    clock.start();
    process.write(R"({"prompt":"and then)");
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_LT(clock.elapsed(), runLimitMs);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput(), QByteArray());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(server.requests()[0].body).object()["variant"].toString(), "prompt");
}

// Sizes and line counts at which a slow scan of the text would use up the deadline. The measured
// time covers the start, the transfer through the pipe, the classification and the post.
TEST_F(CodexHookDeadlineTest, LargePayloadsAreClassifiedWithinTheDeadline)
{
    QByteArray lines;
    for (int i = 0; lines.size() < 10 * 1000 * 1000; ++i)
        lines += "line " + QByteArray::number(i % 1000) + "\n";
    struct Case
    {
        const char* name;
        QByteArray payload;
        std::optional<Sent> expected;
    };
    // The first and third payloads are no JSON at all: plain lines say nothing about an outcome,
    // while an error line at the very end is enough for a failure without a tool name. In the last
    // one the command and the exit code precede 20 MB of output, so they are found even if the
    // rest is not read.
    const std::vector<Case> cases = {
        {"10 MB of short lines", lines, std::nullopt},
        {"10 MB of short lines from a failed command",
         failedTool("make", 2, lines),
         Sent{"genericFailure", 1, "Bash", "make"}},
        {"10 MB of short lines with failure words",
         lines + "error: the last line failed\n",
         Sent{"genericFailure", 1, "", "tool failed"}},
        {"beyond what is read of it",
         failedTool("swift build", 1, lines + lines),
         Sent{"buildFailed", 2, "Bash", "swift build"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(statePath());
        QElapsedTimer clock;
        clock.start();
        const std::optional<Sent> sent = react("PostToolUse", c.payload);
        EXPECT_LT(clock.elapsed(), runLimitMs);
        if (c.expected)
            expectSent(sent, *c.expected);
        else
            EXPECT_FALSE(sent);
    }
}

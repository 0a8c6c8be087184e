/*
 * Checks that CodexHookInstaller adds a marked block of hooks to the agent's TOML configuration,
 * writes the script those hooks run, and takes the block out again without touching the user's
 * bytes. The tests work in temporary homes: they seed .codex/config.toml, call install or
 * uninstall, and compare the file byte for byte together with the reported state and the backup.
 * Both calls return an optional error, so ASSERT_FALSE on them means success. Python's tomllib
 * serves as an independent judge of whether a configuration parses. The last tests cover a full
 * disk, the quoting of paths and the test reaction sent over HTTP.
 */
#include "agent/CodexHookInstaller.h"

#include "agent/CodexHookEvent.h"
#include "agent/CodexHookScript.h"
#include "support/HttpCaptureServer.h"
#include "support/PrivateMountNamespace.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The markers are spelled out here instead of being read from the installer. Changing them there
// would leave blocks in existing configurations unrecognised, and these tests would show it.
const QString beginMarker = "# BEGIN BONKLY CODEX REACTIONS";
const QString endMarker = "# END BONKLY CODEX REACTIONS";

// A fixture that cannot be read turns into text that is not valid TOML, so tests that first
// require the configuration to parse stop there.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(BONKLY_TEST_FIXTURES "/agent/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing fixture");
}

// Nothing means the file could not be opened, which keeps a missing file apart from an empty one.
std::optional<QByteArray> contents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Returns the permission bits without the file type. A failed stat gives 0, which equals none of
// the modes expected below, so a missing file fails the comparison.
unsigned modeOf(const QString& path)
{
    struct stat status
    {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The [hooks] table of a configuration as the agent's TOML reader sees it; nothing when it does not parse.
std::optional<QJsonObject> parsedHooks(const QString& path)
{
    QProcess python;
    // The -I option keeps Python from reading its environment variables and the user's site
    // packages. The path travels as an argument and not as part of the program text, so quotes or
    // line feeds in it do no harm. The tomllib module needs Python 3.11 or later.
    python.start("/usr/bin/python3",
                 {"-I",
                  "-c",
                  "import json, sys, tomllib\n"
                  "print(json.dumps(tomllib.load(open(sys.argv[1], 'rb')).get('hooks', {})))",
                  path});
    // A parse error raises an exception in Python and ends it with a non-zero exit code. A missing
    // interpreter or a timeout also counts as nothing.
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return std::nullopt;
    // For "hooks = 1" Python prints a bare number, which is no JSON object, so the result is an
    // empty object and not nothing. That configuration therefore still counts as parsed.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Inside single quotes the shell takes everything literally except the quote itself. Each quote
// closes the string, adds an escaped quote and opens the string again: it's becomes 'it'\''s'.
QString shellQuoted(QString path)
{
    return "'" + path.replace("'", "'\\''") + "'";
}

class CodexHookInstallerTest : public ::testing::Test
{
protected:
    QString config() const { return home.filePath(".codex/config.toml"); }
    // The block ends with its end marker and has no line feed after it, so a freshly installed
    // configuration ends there too.
    QByteArray block() const { return installer.hookBlock().toUtf8(); }
    void writeConfig(const QByteArray& text) const { home.writeFile(".codex/config.toml", text); }

    // Installs and checks bytes, state and syntax together. It also serves for a repeated install,
    // which must give the same kind of result. A failed ASSERT in here leaves only this helper,
    // and the calling test goes on.
    void expectInstalled(const QByteArray& expected) const
    {
        ASSERT_FALSE(installer.install());
        EXPECT_EQ(contents(config()), expected);
        EXPECT_EQ(installer.installState(), CodexHookInstallState::installed);
        EXPECT_TRUE(parsedHooks(config()));
    }

    // Has to be declared before the installer, which is built from its paths, because members are
    // initialised in the order of their declaration.
    TempHome home;
    CodexHookInstaller installer{home.path(), home.dataHome()};
};

} // namespace

TEST_F(CodexHookInstallerTest, MissingConfigurationBecomesOneLineFeedAndTheBlock)
{
    EXPECT_EQ(installer.installState(), CodexHookInstallState::notInstalled);
    expectInstalled("\n" + block());
    // There was no configuration to save, so no backup may appear.
    EXPECT_FALSE(QFileInfo::exists(installer.backupPath()));
    // Folders that the installation has to create are open to their owner only.
    EXPECT_EQ(modeOf(home.filePath(".codex")), 0700u);
    EXPECT_EQ(modeOf(home.dataHome() + "/Bonkly"), 0700u);
    EXPECT_EQ(modeOf(home.dataHome() + "/Bonkly/Codex"), 0700u);
}

TEST_F(CodexHookInstallerTest, ReinstallReplacesTheBlockAndKeepsTheFirstBackup)
{
    // The file has no final line feed. Installing puts exactly one line ending before the block,
    // whatever the text ends with, and removal takes exactly one away. That is how "a = 1" comes
    // back without a line feed.
    writeConfig("a = 1");
    expectInstalled("a = 1\n" + block());
    expectInstalled("a = 1\n" + block());
    // The second install must not renew the backup, or it would hold a configuration that already
    // contains the block.
    EXPECT_EQ(contents(installer.backupPath()), "a = 1");

    ASSERT_FALSE(installer.uninstall());
    EXPECT_EQ(contents(config()), "a = 1");
    EXPECT_EQ(installer.installState(), CodexHookInstallState::notInstalled);
    EXPECT_EQ(contents(installer.backupPath()), "a = 1");
}

TEST_F(CodexHookInstallerTest, AgentTrustRecordsAreNoCustomHooksAndSurviveEveryEdit)
{
    const QByteArray user = fixture("config-with-agent-records.toml");
    writeConfig(user);
    EXPECT_EQ(installer.installState(), CodexHookInstallState::notInstalled);
    expectInstalled(user + "\n" + block());

    // The agent records its trust in our hook inside the block, just after our table.
    const QByteArray record = "[hooks.state.\"/home/dev/.codex/config.toml:stop:0:0\"]\ntrusted_hash = \"sha256:0\"\n";
    // Places the record directly before the end marker, between our hook table and the end of the
    // block.
    QByteArray trusted = *contents(config());
    trusted.insert(trusted.indexOf(endMarker.toUtf8()), record);
    writeConfig(trusted);
    ASSERT_TRUE(parsedHooks(config()));
    EXPECT_EQ(installer.installState(), CodexHookInstallState::installed);

    // Replacing the block must not drop the record inside it. The record moves out in front of the
    // new block, and the line feed that once separated the old block stays before it. After
    // removal both remain.
    expectInstalled(user + "\n" + record + "\n" + block());
    ASSERT_FALSE(installer.uninstall());
    EXPECT_EQ(contents(config()), user + "\n" + record);
    EXPECT_EQ(installer.installState(), CodexHookInstallState::notInstalled);
    EXPECT_TRUE(parsedHooks(config()));
}

TEST_F(CodexHookInstallerTest, UserHooksInAnySpellingAreNeverEdited)
{
    struct Case
    {
        const char* name;
        QByteArray config;
        // The last row differs from the others: the block is complete, so the state is installed,
        // yet install still refuses because the user has added a table of their own under hooks. A
        // begin marker without its end does not make a block.
        CodexHookInstallState state;
    };
    const std::vector<Case> cases = {
        {"user table alone", fixture("config-with-user-hooks.toml"), CodexHookInstallState::customHooksPresent},
        {"spaced table header", fixture("hooks-spaced-header.toml"), CodexHookInstallState::customHooksPresent},
        {"comment after the header", fixture("hooks-header-comment.toml"), CodexHookInstallState::customHooksPresent},
        {"dotted keys", fixture("hooks-dotted-keys.toml"), CodexHookInstallState::customHooksPresent},
        {"inline table", fixture("hooks-inline-table.toml"), CodexHookInstallState::customHooksPresent},
        {"sub-table", fixture("hooks-sub-table.toml"), CodexHookInstallState::customHooksPresent},
        {"array of tables", fixture("hooks-array-of-tables.toml"), CodexHookInstallState::customHooksPresent},
        {"hooks that are no table", "hooks = 1\n", CodexHookInstallState::customHooksPresent},
        {"begin marker without end",
         (beginMarker + "\n").toUtf8() + fixture("config-with-user-hooks.toml"),
         CodexHookInstallState::customHooksPresent},
        {"user sub-table after our block",
         "\n" + block() + "\n[hooks.SubagentStop]\nmatcher = \"*\"\n",
         CodexHookInstallState::installed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome caseHome;
        CodexHookInstaller caseInstaller(caseHome.path(), caseHome.dataHome());
        const QString path = caseHome.writeFile(".codex/config.toml", c.config);
        // Without this check a broken fixture would be refused for its syntax and not for its
        // hooks.
        ASSERT_TRUE(parsedHooks(path)) << "the fixture itself must parse";
        EXPECT_EQ(caseInstaller.installState(), c.state);
        const std::optional<CodexHookInstallerError> error = caseInstaller.install();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->errorCase(), CodexHookInstallerError::Case::existingHooksNeedManualMerge);
        EXPECT_EQ(error->errorDescription(),
                  "Codex already has custom hooks. Bonkly left them alone so it does not break your setup.");
        EXPECT_EQ(contents(path), c.config);
        EXPECT_FALSE(QFileInfo::exists(caseInstaller.backupPath()));
        // The refusal concerns the configuration only. The script lives in a separate file and is
        // in place afterwards.
        EXPECT_TRUE(QFileInfo::exists(caseInstaller.hookScriptPath()));
    }
}

// Records that the agent keeps under hooks do not count as custom hooks even without our block
// around them, so the state is notInstalled and install goes ahead.
TEST_F(CodexHookInstallerTest, AgentRecordsOutsideTheBlockAreNoUserHooks)
{
    const QByteArray records = fixture("records-outside-block.toml");
    writeConfig(records);
    EXPECT_EQ(installer.installState(), CodexHookInstallState::notInstalled);
    expectInstalled(records + "\n" + block());
    ASSERT_FALSE(installer.uninstall());
    EXPECT_EQ(contents(config()), records);
}

TEST_F(CodexHookInstallerTest, ConfigurationThatDoesNotParseIsLeftAlone)
{
    struct Case
    {
        const char* name;
        // The second row is well formed line by line and fails only because TOML forbids defining
        // a key twice.
        QByteArray config;
    };
    const std::vector<Case> cases = {
        {"value missing", "model =\n"},
        {"key given twice", "a = 1\na = 2\n"},
        {"user table added after our block", "\n" + block() + "\n" + fixture("config-with-user-hooks.toml")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome caseHome;
        CodexHookInstaller caseInstaller(caseHome.path(), caseHome.dataHome());
        const QString path = caseHome.writeFile(".codex/config.toml", c.config);
        // A braced list is evaluated from left to right and in full before the loop starts, so
        // install and uninstall have both run by the time the bytes are compared below.
        for (const auto& error : {caseInstaller.install(), caseInstaller.uninstall()}) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->errorCase(), CodexHookInstallerError::Case::configurationNotParseable);
            EXPECT_TRUE(
                error->errorDescription().startsWith("Codex’s configuration " + path + " is not valid TOML (line "))
                << error->errorDescription().toStdString();
        }
        EXPECT_EQ(contents(path), c.config);
        EXPECT_FALSE(QFileInfo::exists(caseInstaller.backupPath()));
        // Unlike the refusal over custom hooks, this one comes before anything is written, the
        // script included.
        EXPECT_FALSE(QFileInfo::exists(caseInstaller.hookScriptPath()));
    }
}

TEST_F(CodexHookInstallerTest, AnEditThatWouldNotParseIsNeverWritten)
{
    // The agent's records as dotted keys define `hooks` already: a [hooks] header after them is invalid.
    const QByteArray records = fixture("records-dotted-at-root.toml");
    writeConfig(records);
    ASSERT_TRUE(parsedHooks(config()));
    // The configuration is valid before the edit and would be invalid after it. The error case is
    // the same as for a broken file, but the description says that the change failed and does not
    // blame the user's file.
    const std::optional<CodexHookInstallerError> error = installer.install();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), CodexHookInstallerError::Case::configurationNotParseable);
    EXPECT_TRUE(error->errorDescription().startsWith("Bonkly could not change Codex’s configuration " + config()))
        << error->errorDescription().toStdString();
    EXPECT_EQ(contents(config()), records);
    // The edited text is rejected before the backup is made, so a refused change leaves no copy
    // behind.
    EXPECT_FALSE(QFileInfo::exists(installer.backupPath()));
}

TEST_F(CodexHookInstallerTest, BlockTakesTheFileLineEnding)
{
    QByteArray crlfBlock = block();
    crlfBlock.replace("\n", "\r\n");
    writeConfig("a = 1\r\nb = 2\r\n");
    expectInstalled("a = 1\r\nb = 2\r\n\r\n" + crlfBlock);
    // The second install has to recognise the block with its CRLF endings. Otherwise a second
    // block would be added after the first.
    expectInstalled("a = 1\r\nb = 2\r\n\r\n" + crlfBlock);
    ASSERT_FALSE(installer.uninstall());
    EXPECT_EQ(contents(config()), "a = 1\r\nb = 2\r\n");
    EXPECT_TRUE(parsedHooks(config()));
}

// Covers the endings where one line break too many or too few is easily left behind: no final line
// ending, several blank lines, CRLF and an empty file.
TEST_F(CodexHookInstallerTest, InstallThenRemoveGivesTheUserTheirBytesBack)
{
    struct Case
    {
        const char* name;
        QByteArray config;
    };
    const std::vector<Case> cases = {
        {"line feeds", "a = 1\nb = 2\n"},
        {"line feeds, no final one", "a = 1\nb = 2"},
        {"CRLF", "a = 1\r\nb = 2\r\n"},
        {"CRLF, no final one", "a = 1\r\nb = 2"},
        {"blank lines at the end", "a = 1\n\n\n"},
        {"the user's own run of blank lines", "a = 1\n\n\n\nb = 2\n"},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome caseHome;
        CodexHookInstaller caseInstaller(caseHome.path(), caseHome.dataHome());
        const QString path = caseHome.writeFile(".codex/config.toml", c.config);
        ASSERT_FALSE(caseInstaller.install());
        ASSERT_EQ(caseInstaller.installState(), CodexHookInstallState::installed);
        ASSERT_TRUE(parsedHooks(path));
        // Installing twice before the removal shows that separators do not pile up, since
        // uninstall takes away only one.
        ASSERT_FALSE(caseInstaller.install());
        ASSERT_FALSE(caseInstaller.uninstall());
        EXPECT_EQ(contents(path), c.config);
    }
}

// An end marker with no begin marker before it is ordinary text. It stays where it is, and the new
// block follows with its own pair of markers.
TEST_F(CodexHookInstallerTest, EndMarkerAloneIsNotABlock)
{
    writeConfig((endMarker + "\nb = 2\n").toUtf8());
    EXPECT_EQ(installer.installState(), CodexHookInstallState::notInstalled);
    expectInstalled((endMarker + "\nb = 2\n\n").toUtf8() + block());
}

// The file holds two begin markers and one end marker. Searching from the first begin marker would
// take "keep = 1" away with the block, so the begin marker closest to the end marker has to count.
TEST_F(CodexHookInstallerTest, RemovalStopsAtTheNearestBeginMarker)
{
    const QByteArray stray = (beginMarker + "\nkeep = 1\n").toUtf8();
    writeConfig(stray + "\n" + block());
    ASSERT_FALSE(installer.uninstall());
    EXPECT_EQ(contents(config()), stray);
}

TEST_F(CodexHookInstallerTest, UninstallLeavesOtherConfigurationsAsTheyAre)
{
    // With no configuration, removal succeeds and does not create the folder.
    ASSERT_FALSE(installer.uninstall());
    EXPECT_FALSE(QFileInfo::exists(home.filePath(".codex")));

    // A file without a block keeps its run of blank lines, so removal must not tidy up line feeds
    // in general.
    writeConfig("a = 1\n\n\n\nb = 2\n");
    ASSERT_FALSE(installer.uninstall());
    EXPECT_EQ(contents(config()), "a = 1\n\n\n\nb = 2\n");
}

TEST_F(CodexHookInstallerTest, ConfigurationThatIsNotTextIsNeverOverwritten)
{
    // The bytes 0xff and 0xfe never occur in UTF-8. Decoding would replace them, and writing the
    // text back would destroy the user's data.
    const QByteArray binary = "a = \"\xff\xfe\"\n";
    writeConfig(binary);
    EXPECT_EQ(installer.installState(), CodexHookInstallState::notInstalled);
    for (const auto& error : {installer.install(), installer.uninstall()}) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->errorCase(), CodexHookInstallerError::Case::fileOperationFailed);
        EXPECT_TRUE(error->errorDescription().contains(config())) << error->errorDescription().toStdString();
    }
    EXPECT_EQ(contents(config()), binary);
    EXPECT_FALSE(QFileInfo::exists(installer.backupPath()));
}

TEST_F(CodexHookInstallerTest, WritesKeepModesAndTheScriptIsAlwaysExecutable)
{
    writeConfig("token = \"secret\"\n");
    // The configuration holds a token and is readable by its owner only. Both the rewritten file
    // and the backup have to keep 0600, or the token would become readable to other users.
    ASSERT_TRUE(QFile::setPermissions(config(), QFile::ReadOwner | QFile::WriteOwner));
    const QString script = installer.hookScriptPath();
    // writeFile takes a path relative to the home, so the home's path and the slash after it are
    // cut off. This works because the data home lies inside the temporary home.
    home.writeFile(script.mid(home.path().size() + 1), "stale");
    // Starts with outdated text and no execute permission, so install has to correct both on a
    // script that already exists.
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner));

    ASSERT_FALSE(installer.install());
    EXPECT_EQ(modeOf(config()), 0600u);
    EXPECT_EQ(modeOf(installer.backupPath()), 0600u);
    EXPECT_EQ(modeOf(script), 0755u);
    // The fixture's installer is built without a port, which is why the script must carry the
    // default one.
    EXPECT_EQ(contents(script), CodexHookScript::text(CodexReactionServer::defaultPort));
    ASSERT_FALSE(installer.install());
    EXPECT_EQ(modeOf(script), 0755u);
}

// On a full disk the configuration used to be replaced by an empty or cut file.
TEST_F(CodexHookInstallerTest, AFullDiskKeepsTheConfigurationAndItsBackupWhole)
{
    // Stands before the mount, so that the small file system is seen only in the private namespace
    // and not by the rest of the machine.
    RERUN_IN_PRIVATE_MOUNT_NAMESPACE();
    const QString folder = home.filePath(".codex");
    ASSERT_EQ(PrivateMountNamespace::mountTmpfs(folder, 64 * 1024), std::nullopt);
    // 13 + 6000 + 1 = 6014 bytes, more than the 4096 passed to fill below.
    const QByteArray original = "model = \"o4\"\n" + QByteArray(6000, '#') + "\n";
    writeConfig(original);
    ASSERT_EQ(PrivateMountNamespace::fill(folder, 4096), std::nullopt);
    const QString full = ": No space left on device";

    // The backup is made before the configuration is written, so the first attempt fails there and
    // the configuration has not been touched yet.
    const auto backupFailure = installer.install();
    ASSERT_TRUE(backupFailure);
    EXPECT_EQ(backupFailure->errorDescription(), "Could not back up " + config() + full);
    EXPECT_EQ(contents(config()), original);
    // Hidden files are listed too, so that a leftover temporary file with a leading dot would also
    // be found.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"config.toml", "filler"}))
        << "no partial backup";

    // An existing backup is kept as it is, so the next attempt skips that step and gets as far as
    // writing the configuration itself.
    home.writeFile(".codex/config.toml.bonkly-backup", "a");
    const auto writeFailure = installer.install();
    ASSERT_TRUE(writeFailure);
    EXPECT_EQ(writeFailure->errorDescription(), "Could not write " + config() + full);
    EXPECT_EQ(contents(config()), original);
    EXPECT_EQ(installer.installState(), CodexHookInstallState::notInstalled);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"config.toml", "config.toml.bonkly-backup", "filler"}));
}

TEST_F(CodexHookInstallerTest, EventLinesTellTheAgentToRunTheScriptForTwoSeconds)
{
    const QString command = shellQuoted(installer.hookScriptPath());
    const QStringList lines = installer.hookBlock().split('\n');
    // The begin marker, the [hooks] header, eight event lines and the end marker make 2 + 8 + 1 =
    // 11 lines. A line feed after the end marker would add an empty twelfth.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], beginMarker);
    EXPECT_EQ(lines[1], "[hooks]");
    EXPECT_EQ(lines[2],
              "SessionStart = [{ matcher = \"*\", hooks = [{ type = \"command\", command = \"" + command +
                  " SessionStart\", async = false, timeout = 2, statusMessage = \"Bonkly saw Codex wake up\" "
                  "}] }]");
    EXPECT_EQ(lines[10], endMarker);
    EXPECT_EQ(installer.hookScriptPath(), home.dataHome() + "/Bonkly/Codex/bonkly-codex-hook");
}

// The path passes through two layers: the shell quotes belong to the command, and the TOML escapes
// wrap the quoted command. Parsing the file undoes only the outer layer, so the expected command
// below is quoted for the shell but not escaped.
TEST_F(CodexHookInstallerTest, PathsAreShellQuotedThenTomlEscaped)
{
    const std::vector<std::pair<const char*, QString>> folders = {
        {"plain", "data"},
        {"single quote", "it's data"},
        {"double quote and backslash", "say \"hi\"\\there"},
        {"control characters", "tab\there\nline\x7f"},
    };
    // Listed in the order of CodexHookEvent and picked by int(event). The repeated text belongs to
    // PreCompact and PostCompact.
    const QStringList statusMessages = {"Bonkly saw Codex wake up",
                                        "Bonkly saw a new prompt",
                                        "Bonkly is watching Codex",
                                        "Bonkly is watching permissions",
                                        "Bonkly is reacting",
                                        "Bonkly is watching context",
                                        "Bonkly is watching context",
                                        "Bonkly saw Codex stop"};
    for (const auto& [name, folder] : folders) {
        SCOPED_TRACE(name);
        TempHome caseHome;
        // The awkward name is used as the data home, which makes it part of the script path in
        // each command.
        CodexHookInstaller caseInstaller(caseHome.path(), caseHome.path() + "/" + folder);
        ASSERT_FALSE(caseInstaller.install());
        const std::optional<QJsonObject> hooks = parsedHooks(caseHome.filePath(".codex/config.toml"));
        ASSERT_TRUE(hooks);
        ASSERT_EQ(hooks->size(), 8);
        for (const CodexHookEvent event : allCases<CodexHookEvent>) {
            const QString key = rawValue(event).toString();
            // A missing key or array element gives an undefined value in Qt's JSON classes and not
            // a crash, so a wrong structure shows up as failed comparisons.
            const QJsonObject hook = (*hooks)[key][0]["hooks"][0].toObject();
            EXPECT_EQ((*hooks)[key][0]["matcher"].toString(), "*");
            EXPECT_EQ(hook["type"].toString(), "command");
            EXPECT_EQ(hook["command"].toString(), shellQuoted(caseInstaller.hookScriptPath()) + " " + key);
            EXPECT_EQ(hook["async"], QJsonValue(false));
            EXPECT_EQ(hook["timeout"], QJsonValue(2));
            EXPECT_EQ(hook["statusMessage"].toString(), statusMessages[int(event)]);
        }
    }
}

TEST_F(CodexHookInstallerTest, TestReactionGoesStraightToTheLoopbackServer)
{
    HttpCaptureServer server;
    HttpCaptureServer proxy;
    const QByteArray proxyAddress = "http://127.0.0.1:" + QByteArray::number(proxy.port());
    // Set before the sender exists, so that any proxy lookup it makes would find them. A request
    // that followed them would arrive at the second server and not at the first.
    for (const char* variable : {"http_proxy", "HTTP_PROXY", "all_proxy"})
        qputenv(variable, proxyAddress);
    CodexHookInstaller sender(home.path(), home.dataHome(), server.port());
    sender.sendTestReaction();
    // The test runs the event loop itself, in turns of at most 20 milliseconds, until a request
    // arrives or ten seconds have passed.
    QDeadlineTimer deadline(10000);
    while (server.requests().isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Removed before the assertions, because a failed ASSERT leaves the test at once and the
    // variables would then affect later tests in the same process.
    for (const char* variable : {"http_proxy", "HTTP_PROXY", "all_proxy"})
        qunsetenv(variable);

    ASSERT_EQ(server.requests().size(), 1);
    const HttpCaptureServer::Request request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/reaction");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // The exact bytes are compared, so spacing and the alphabetical order of the keys count. There
    // is no key for a tool name.
    EXPECT_EQ(
        request.body,
        R"({"event":"PostToolUse","hook":"PostToolUse","level":2,"summary":"Codex pack test","variant":"success"})");
    EXPECT_TRUE(proxy.requests().isEmpty());
}

/*
 * Checks the desktop entry that starts the program at login, using a temporary home for each
 * scenario. Registering writes the file under the autostart folder, unregistering removes it, and
 * isEnabled reflects what is on disk, whoever wrote it. Both operations return an empty optional
 * on success and a description on failure. The tests read the written file back as raw text to
 * check its keys, escaping and line count, and make the file system refuse a write or a removal to
 * see that earlier contents survive.
 */
#include "platform/autostart/XdgAutostartLoginItem.h"

#include "support/PrivateMountNamespace.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString readFile(const QString& path)
{
    // A file that cannot be opened gives the same empty text as an empty file, so callers that
    // must tell the two apart check separately.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString valueOf(const QString& key, const QString& entry)
{
    // Multiline mode anchors the pattern to single lines, so asking for Exec does not find
    // TryExec. The first match wins, and its value is returned with the file's escapes still in
    // place.
    const auto match =
        QRegularExpression(QStringLiteral("^%1=(.*)$").arg(key), QRegularExpression::MultilineOption).match(entry);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString execLine(const QString& entry)
{
    return valueOf(QStringLiteral("Exec"), entry);
}

} // namespace

TEST(XdgAutostartLoginItem, RegisteringWritesAnEntryThatUnregisteringRemoves)
{
    TempHome home;
    XdgAutostartLoginItem item(home.configHome(), QStringLiteral("/usr/bin/bonkly"));
    EXPECT_FALSE(item.isEnabled());

    EXPECT_EQ(item.registerItem(), std::nullopt);
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(item.entryPath(), home.configHome() + "/autostart/bonkly.desktop");
    const QString entry = readFile(item.entryPath());
    EXPECT_TRUE(entry.startsWith(QLatin1String("[Desktop Entry]\n"))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QLatin1String("\nType=Application\n")));
    EXPECT_TRUE(entry.contains(QLatin1String("\nName=Bonkly\n")));
    EXPECT_EQ(execLine(entry), QStringLiteral("/usr/bin/bonkly"));
    EXPECT_EQ(valueOf("TryExec", entry), QStringLiteral("/usr/bin/bonkly")) << "skipped once the program is removed";
    // Hidden files are listed too, so a temporary file left behind by the write would fail this.
    EXPECT_EQ(QDir(home.configHome() + "/autostart").entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("bonkly.desktop")});

    EXPECT_EQ(item.unregisterItem(), std::nullopt);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(QFile::exists(item.entryPath()));
    EXPECT_EQ(item.unregisterItem(), std::nullopt) << "removing an absent entry leaves the wanted state";
}

TEST(XdgAutostartLoginItem, TheEntryShowsTheInstalledLaunchersNameAndIconAndValidates)
{
    TempHome home;
    XdgAutostartLoginItem item(home.configHome(), QStringLiteral("/usr/bin/bonkly"));
    ASSERT_EQ(item.registerItem(), std::nullopt);
    const QString entry = readFile(item.entryPath());
    const QString launcher = readFile(QStringLiteral(BONKLY_DESKTOP_ENTRY));
    ASSERT_FALSE(launcher.isEmpty()) << BONKLY_DESKTOP_ENTRY;

    for (const char* key : {"Name", "Icon"}) {
        SCOPED_TRACE(key);
        // Without this, a key absent from both files would compare as two equal empty texts.
        EXPECT_FALSE(valueOf(key, launcher).isEmpty());
        EXPECT_EQ(valueOf(key, entry), valueOf(key, launcher));
    }

    QProcess validate;
    // Brings warnings on the error stream into the output read below, which must be empty even
    // when the exit code is 0.
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral(BONKLY_DESKTOP_FILE_VALIDATE), {item.entryPath()});
    ASSERT_TRUE(validate.waitForFinished(60000)) << validate.errorString().toStdString();
    EXPECT_EQ(validate.exitCode(), 0);
    EXPECT_EQ(validate.readAll().toStdString(), "");
}

TEST(XdgAutostartLoginItem, AnEntryWrittenByAnyoneCountsAndIsReplacedWhole)
{
    TempHome home;
    // Written before the item exists, so being enabled here can only come from the file on disk.
    home.writeFile(QStringLiteral(".config/autostart/bonkly.desktop"), "[Desktop Entry]\nExec=/old/bonkly --stale\n");
    XdgAutostartLoginItem item(home.configHome(), QStringLiteral("/usr/bin/bonkly"));
    EXPECT_TRUE(item.isEnabled());

    EXPECT_EQ(item.registerItem(), std::nullopt);
    const QString entry = readFile(item.entryPath());
    EXPECT_EQ(execLine(entry), QStringLiteral("/usr/bin/bonkly"));
    EXPECT_FALSE(entry.contains(QLatin1String("stale")));
}

TEST(XdgAutostartLoginItem, ExecQuotesAndEscapesThePathByTheDesktopEntryRules)
{
    struct Case
    {
        const char* name;
        QString path;
        QString exec;
        QString tryExec; // empty: the path as it stands, which needs no string escapes
    };
    // The Exec quoting (backslash before " ` $ \ inside double quotes, %% for %) comes first, then the
    // string-value escapes (\\ \n \t \r), so a literal backslash ends up as four.
    const Case cases[] = {
        {"plain", QStringLiteral("/usr/bin/bonkly"), QStringLiteral("/usr/bin/bonkly"), {}},
        {"space", QStringLiteral("/opt/My Apps/bonkly"), QStringLiteral("\"/opt/My Apps/bonkly\""), {}},
        {"percent alone needs no quotes", QStringLiteral("/opt/100%/bonkly"), QStringLiteral("/opt/100%%/bonkly"), {}},
        {"dollar", QStringLiteral("/opt/$HOME/bonkly"), QStringLiteral("\"/opt/\\\\$HOME/bonkly\""), {}},
        {"double quote and backtick", QStringLiteral("/opt/a\"b`c"), QStringLiteral("\"/opt/a\\\\\"b\\\\`c\""), {}},
        {"backslash",
         QStringLiteral("/opt/a\\b"),
         QStringLiteral("\"/opt/a\\\\\\\\b\""),
         QStringLiteral("/opt/a\\\\b")},
        {"single quote and semicolon", QStringLiteral("/opt/it's;x"), QStringLiteral("\"/opt/it's;x\""), {}},
        {"newline and tab",
         QStringLiteral("/opt/a\nb\tc"),
         QStringLiteral("\"/opt/a\\nb\\tc\""),
         QStringLiteral("/opt/a\\nb\\tc")},
        {"percent inside quotes", QStringLiteral("/opt/50% off/b"), QStringLiteral("\"/opt/50%% off/b\""), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each case, so no entry from an earlier path can satisfy the checks.
        TempHome home;
        XdgAutostartLoginItem item(home.configHome(), c.path);
        ASSERT_EQ(item.registerItem(), std::nullopt);
        const QString entry = readFile(item.entryPath());
        // Compared with the escapes left in. For /opt/a\b the quoting makes two backslashes of one
        // and the string escapes make four of those, which the C++ literal spells as eight.
        EXPECT_EQ(execLine(entry), c.exec);
        // TryExec gets the string escapes alone: the same path has two backslashes here, and
        // neither quotes nor doubled percent signs are added.
        EXPECT_EQ(valueOf("TryExec", entry), c.tryExec.isEmpty() ? c.path : c.tryExec);
        // A raw newline in the path would start a line of its own and could pass for another key.
        // The count covers the whole entry, so adding a key to the format means changing this 8.
        EXPECT_EQ(entry.count(u'\n'), 8) << "the path never adds a line: " << entry.toStdString();
    }
}

TEST(XdgAutostartLoginItem, FailuresAreDescribedAndChangeNothing)
{
    TempHome home;
    // A plain file in the folder's place blocks the write even for root, which permission bits
    // would not stop.
    home.writeFile(QStringLiteral(".config/autostart"), "a file where the folder should be");
    XdgAutostartLoginItem item(home.configHome(), QStringLiteral("/usr/bin/bonkly"));

    const auto registerError = item.registerItem();
    ASSERT_TRUE(registerError.has_value());
    EXPECT_TRUE(registerError->contains(home.configHome() + "/autostart")) << registerError->toStdString();
    EXPECT_FALSE(item.isEnabled());

    TempHome other;
    // The entry path is itself a folder with something in it, so it exists but cannot be deleted
    // as a file.
    other.writeFile(QStringLiteral(".config/autostart/bonkly.desktop/inside"), "a folder that cannot be removed");
    XdgAutostartLoginItem blocked(other.configHome(), QStringLiteral("/usr/bin/bonkly"));
    const auto unregisterError = blocked.unregisterItem();
    ASSERT_TRUE(unregisterError.has_value());
    EXPECT_TRUE(unregisterError->contains(blocked.entryPath())) << unregisterError->toStdString();
    // A failed removal must not fall back to deleting the folder's contents.
    EXPECT_TRUE(QFile::exists(blocked.entryPath() + "/inside"));
}

// The entry used to come out as an empty file when the disk was full.
TEST(XdgAutostartLoginItem, AFullDiskKeepsTheEarlierEntryWhole)
{
    RERUN_IN_PRIVATE_MOUNT_NAMESPACE();
    TempHome home;
    const QString folder = home.configHome() + "/autostart";
    // Mounted before the earlier entry is written, because a mount hides whatever the folder
    // already held.
    ASSERT_EQ(PrivateMountNamespace::mountTmpfs(folder, 64 * 1024), std::nullopt);
    const QByteArray earlier = "[Desktop Entry]\nType=Application\nName=Bonkly\nExec=/old/bonkly\n";
    home.writeFile(QStringLiteral(".config/autostart/bonkly.desktop"), earlier);
    // Filled only after the earlier entry is in place, which would otherwise find no room itself.
    ASSERT_EQ(PrivateMountNamespace::fill(folder, 0), std::nullopt);
    XdgAutostartLoginItem item(home.configHome(), QStringLiteral("/usr/bin/bonkly"));

    EXPECT_EQ(item.registerItem(), QStringLiteral("could not write %1: No space left on device").arg(item.entryPath()));
    // Holds only if the old file is left alone until the new contents are completely written;
    // opening it for writing first would already have emptied it.
    EXPECT_EQ(readFile(item.entryPath()).toUtf8(), earlier);
    // Besides the entry, only the file that uses up the space may remain, so a failed write has to
    // clear away its own partial file.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"bonkly.desktop", "filler"}));
}

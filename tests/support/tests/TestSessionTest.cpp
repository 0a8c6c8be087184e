/*
 * Checks the environment that the test main has already prepared, read straight from the process's
 * variables. The folders must share one temporary root, and the variables that would lead to the
 * desktop's bus, sound server or display must be absent.
 */
#include "support/TestSession.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Gives an empty string for an unset variable, so a missing folder fails the checks below rather
// than crashing.
QString variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? QString::fromLocal8Bit(value) : QString();
}

} // namespace

// The main of this program set the session up before the test started, as every test main does.
TEST(TestSession, TheProcessHasItsOwnFoldersAndNoneOfTheDesktopsServices)
{
    const QString home = variable("HOME");
    const QString runtime = variable("XDG_RUNTIME_DIR");
    const QString tmp = variable("TMPDIR");
    // The root is taken as the parent of HOME, and the other folders are then measured against it.
    const QString root = QFileInfo(home).absolutePath();
    EXPECT_TRUE(QFileInfo(root).fileName().startsWith(QStringLiteral("bonkly-test."))) << root.toStdString();
    for (const QString& folder : {home, runtime, tmp, variable("XDG_CONFIG_HOME"), variable("XDG_DATA_HOME")}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_TRUE(folder.startsWith(root + "/"));
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
    EXPECT_EQ(QDir::tempPath(), tmp);
    struct stat info = {};
    ASSERT_EQ(::stat(runtime.toLocal8Bit().constData(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the owner alone may enter.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(QFileInfo::exists(runtime + "/bus"));
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER", "PULSE_RUNTIME_PATH", "DISPLAY"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(std::getenv(name), nullptr);
    }
}

/*
 * Starts real programs through the workspace and learns from the files they leave behind how they
 * were run. Programs run on their own after the call, so the tests poll for the files.
 */
#include "platform/workspace/LinuxWorkspace.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& contents, bool executable = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

// A file counts as complete once it ends in a newline. After 30 seconds without one the result is
// empty, which fails the caller's comparison.
QByteArray waitForFile(const QString& path)
{
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray contents = file.readAll();
            if (contents.endsWith('\n'))
                return contents;
        }
        QThread::msleep(20);
    }
    return {};
}

} // namespace

TEST(LinuxWorkspace, DesktopFileRunsItsExecInItsPathWithoutAShell)
{
    QTemporaryDir dir;
    // The script fills marker.tmp and renames it when done. Written directly, the marker would
    // already end in a newline after the pwd line, and the poll could return half of it.
    const QString marker = dir.filePath("marker");
    // $0 is the first word after the script, so the marker proves the words arrived unsplit and unexpanded.
    writeFile(
        dir.filePath("marker.desktop"),
        "[Desktop Entry]\nType=Application\nName=Marker\nPath=" + dir.path().toUtf8() + "\n" +
            R"(Exec=/bin/sh -c "pwd > marker.tmp; echo \"\$0\" >> marker.tmp; mv marker.tmp marker" "two words; \$HOME" %U)" +
            "\n");
    LinuxWorkspace workspace{QByteArray()};
    workspace.openApplication(dir.filePath("marker.desktop"));
    EXPECT_EQ(waitForFile(marker), dir.path().toUtf8() + "\ntwo words; $HOME\n");
}

TEST(LinuxWorkspace, ExecutableRunsOnlyFromAnAbsolutePathToAFile)
{
    QTemporaryDir dir;
    // Writes the number of arguments it was given, so "0" below means it was started with none.
    const QString script = "#!/bin/sh\necho \"$#\" > \"$0.ran.tmp\"\nmv \"$0.ran.tmp\" \"$0.ran\"\n";
    writeFile(dir.filePath("relative"), script.toUtf8(), true);
    writeFile(dir.filePath("absolute"), script.toUtf8(), true);
    LinuxWorkspace workspace{QByteArray()};
    // Makes "relative" a name that would resolve, so only the rule against relative paths can keep
    // it from running.
    QDir::setCurrent(dir.path());
    workspace.openApplication("relative");
    workspace.openApplication(dir.path());
    workspace.openApplication(dir.filePath("missing"));
    // Started last, so the earlier calls had a head start when its file appears.
    workspace.openApplication(dir.filePath("absolute"));
    EXPECT_EQ(waitForFile(dir.filePath("absolute.ran")), "0\n");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("relative.ran")));
}

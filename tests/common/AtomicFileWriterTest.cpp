/*
 * Checks that AtomicFileWriter either replaces or copies a file in full or leaves what was there
 * untouched. Both calls return nothing on success and the system's error text on failure, which
 * the tests compare literally. Each test works in its own temporary folder and inspects contents,
 * permission bits and the folder listing, where a forgotten temporary file would show up. The disk
 * test runs in a private mount namespace, where it can mount small and read-only file systems.
 */
#include "common/AtomicFileWriter.h"

#include "support/PrivateMountNamespace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

std::string path(const QString& file)
{
    return QFile::encodeName(file).toStdString();
}

// A file that cannot be opened gives a marker instead of empty bytes, so it is not mistaken for an
// empty file.
QByteArray contents(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>");
}

// A failed ASSERT leaves only this helper; the calling test is marked as failed but carries on.
void writeByHand(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(bytes), bytes.size());
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. A failed stat
// gives 0. Links are followed, so the result is the mode of the file they point to.
unsigned modeOf(const QString& file)
{
    struct stat status
    {};
    return ::stat(path(file).c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Hidden and system entries are included so that a dot-named temporary file or a FIFO cannot go
// unnoticed. Sorting by name makes the list comparable with a literal one.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(AtomicFileWriter, ReplacesTheWholeFileAndKeepsItsMode)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    // Longer than "new", so an overwrite that did not cut the file would leave a visible tail.
    writeByHand(file, "old contents that are longer than the new ones");
    ::chmod(path(file).c_str(), 0640);

    // With no mode given, the new file takes over the 0640 of the one it replaces.
    EXPECT_EQ(AtomicFileWriter::writeFile(path(file), "new"), std::nullopt);
    EXPECT_EQ(contents(file), "new");
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(AtomicFileWriter::writeFile(path(file), "script", 0755), std::nullopt);
    EXPECT_EQ(modeOf(file), 0755u) << "a given mode wins";
    EXPECT_EQ(entries(dir.path()), QStringList{"settings.ini"}) << "no temporary file stays behind";
}

TEST(AtomicFileWriter, ALinkedFileIsReplacedAndTheLinkKept)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("dotfiles"));
    writeByHand(dir.filePath("dotfiles/config.toml"), "a = 1\n");
    ASSERT_TRUE(QFile::link(dir.filePath("dotfiles/config.toml"), dir.filePath("config.toml")));

    EXPECT_EQ(AtomicFileWriter::writeFile(path(dir.filePath("config.toml")), "a = 2\n"), std::nullopt);
    // Replacing the path itself would turn the link into a plain file and leave the old text in
    // dotfiles/config.toml.
    EXPECT_TRUE(QFileInfo(dir.filePath("config.toml")).isSymLink());
    EXPECT_EQ(contents(dir.filePath("dotfiles/config.toml")), "a = 2\n");
}

TEST(AtomicFileWriter, FailuresKeepWhatIsThereAndSayWhy)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("taken/inside"));
    // Used in two ways: as a valid source for the copies, and as the non-folder in the path
    // "plain/file".
    writeByHand(dir.filePath("plain"), "x");
    struct Case
    {
        const char* name;
        QString target;
        // The exact error text expected from writing and from copying alike.
        std::string cause;
    };
    const Case cases[] = {
        {"a folder where the file should be", dir.filePath("taken"), "Is a directory"},
        {"a missing folder", dir.filePath("missing/file"), "No such file or directory"},
        {"a file where a folder should be", dir.filePath("plain/file"), "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AtomicFileWriter::writeFile(path(c.target), "bytes"), c.cause);
        EXPECT_EQ(AtomicFileWriter::copyFile(path(dir.filePath("plain")), path(c.target)), c.cause);
    }
    EXPECT_EQ(entries(dir.filePath("taken")), QStringList{"inside"});
    // The listing also proves that the folder "missing" was not created on the way.
    EXPECT_EQ(entries(dir.path()), (QStringList{"plain", "taken"}));
}

TEST(AtomicFileWriter, CopiesOnlyRegularFilesAndTakesTheirMode)
{
    QTemporaryDir dir;
    writeByHand(dir.filePath("clip.wav"), QByteArray(1 << 20, 'w'));
    ::chmod(path(dir.filePath("clip.wav")).c_str(), 0600);
    // Opening a FIFO for reading normally blocks until a writer appears. None ever does here, so a
    // copy that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(path(dir.filePath("pipe.wav")).c_str(), 0644), 0);

    EXPECT_EQ(AtomicFileWriter::copyFile(path(dir.filePath("clip.wav")), path(dir.filePath("copy.wav"))), std::nullopt);
    EXPECT_EQ(contents(dir.filePath("copy.wav")), contents(dir.filePath("clip.wav")));
    EXPECT_EQ(modeOf(dir.filePath("copy.wav")), 0600u);
    EXPECT_EQ(AtomicFileWriter::copyFile(path(dir.filePath("pipe.wav")), path(dir.filePath("piped.wav"))),
              "Operation not supported")
        << "a FIFO is refused, not waited on";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("piped.wav")));
}

TEST(AtomicFileWriter, AFullOrReadOnlyDiskKeepsTheOldFileWhole)
{
    // Has to come before the mounts below, which belong in the private namespace.
    RERUN_IN_PRIVATE_MOUNT_NAMESPACE();
    QTemporaryDir dir;
    const QString full = dir.filePath("full");
    const QString readOnly = dir.filePath("readonly");
    ASSERT_EQ(PrivateMountNamespace::mountTmpfs(full, 64 * 1024), std::nullopt);
    writeByHand(full + "/settings.ini", QByteArray(6000, 'o'));
    // At 3 MiB the clip is far larger than the 64 KiB file system it is copied to, so the copy
    // must run out of space.
    writeByHand(dir.filePath("clip.wav"), QByteArray(3 << 20, 'w'));
    ASSERT_EQ(PrivateMountNamespace::fill(full, 4096), std::nullopt);
    ASSERT_EQ(PrivateMountNamespace::mountTmpfs(readOnly, 64 * 1024, true), std::nullopt);

    // The new contents are exactly as long as the old ones. The error arises because both must fit
    // at the same time, which is the price of keeping the old file until the new one is complete.
    EXPECT_EQ(AtomicFileWriter::writeFile(path(full + "/settings.ini"), std::string(6000, 'n')),
              "No space left on device");
    EXPECT_EQ(contents(full + "/settings.ini"), QByteArray(6000, 'o'));
    EXPECT_EQ(AtomicFileWriter::copyFile(path(dir.filePath("clip.wav")), path(full + "/clip.wav")),
              "No space left on device");
    EXPECT_EQ(entries(full), (QStringList{"filler", "settings.ini"})) << "no partial copy, no temporary file";
    EXPECT_EQ(AtomicFileWriter::writeFile(path(readOnly + "/settings.ini"), "new"), "Read-only file system");
    EXPECT_EQ(entries(readOnly), QStringList());
}

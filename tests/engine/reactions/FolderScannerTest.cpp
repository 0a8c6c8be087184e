/*
 * Checks that FolderScanner finds the matching files below a folder and notices changes even when
 * it may reuse an earlier listing. Each test builds a real folder tree, sets its timestamps with
 * utimensat, and scans it repeatedly with one scanner, because the kept listings live in that
 * object. The local scan() helper pairs each scan with forgetUnvisited().
 */
#include "engine/reactions/FolderScanner.h"

#include "support/TempHome.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets the folder's modification time an hour back, so its listing is kept and reused.
void age(const QString& folder)
{
    timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    // ASSERT_EQ returns from the function on failure, which is why age() has to return void.
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
}

QStringList scan(FolderScanner& scanner, const QString& folder)
{
    QStringList found;
    scanner.scan(folder, found);
    scanner.forgetUnvisited();
    return found;
}

} // namespace

TEST(FolderScanner, ReusedListingsStillSeeAddedAndRemovedFiles)
{
    TempHome home;
    const QString root = home.filePath("clips");
    home.writeFile("clips/a.wav", "a");
    home.writeFile("clips/notes.txt", "n");
    home.writeFile("clips/sub/b.wav", "b");
    // Ageing comes after the files are written, because creating an entry updates its folder's
    // modification time.
    age(root);
    age(root + "/sub");
    FolderScanner scanner([](const QString& name) { return name.endsWith(".wav"); });

    EXPECT_EQ(scan(scanner, root), (QStringList{root + "/a.wav", root + "/sub/b.wav"}));
    // This touches only the modification time of sub; the root keeps its aged time, so a reused
    // root listing must still lead into its subfolders.
    home.writeFile("clips/sub/c.wav", "c");
    EXPECT_EQ(scan(scanner, root), (QStringList{root + "/a.wav", root + "/sub/b.wav", root + "/sub/c.wav"}));
    QFile::remove(root + "/a.wav");
    EXPECT_EQ(scan(scanner, root), (QStringList{root + "/sub/b.wav", root + "/sub/c.wav"}));
    home.writeFile("clips/a.wav", "a");
    age(root);
    EXPECT_EQ(scan(scanner, root), (QStringList{root + "/a.wav", root + "/sub/b.wav", root + "/sub/c.wav"}))
        << "a folder changed since its listing is read again";
    EXPECT_TRUE(scan(scanner, home.filePath("missing")).isEmpty());
}

TEST(FolderScanner, AFolderWhoseModificationTimeWasPutBackIsReadAgain)
{
    TempHome home;
    const QString root = home.filePath("clips");
    home.writeFile("clips/a.wav", "a");
    age(root);
    struct stat aged = {};
    ASSERT_EQ(::stat(QFile::encodeName(root).constData(), &aged), 0);
    FolderScanner scanner([](const QString& name) { return name.endsWith(".wav"); });
    // Settled: read long enough after its last change.
    ::sleep(3);
    EXPECT_EQ(scan(scanner, root), QStringList{root + "/a.wav"});

    home.writeFile("clips/b.wav", "b");
    // With the old modification time back in place, the folder looks unchanged by that measure.
    // utimensat cannot put back the status change time, which moves forward with the call itself.
    const timespec times[2] = {aged.st_atim, aged.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(root).constData(), times, 0), 0); // as tar or rsync -t do
    EXPECT_EQ(scan(scanner, root), (QStringList{root + "/a.wav", root + "/b.wav"}));
}

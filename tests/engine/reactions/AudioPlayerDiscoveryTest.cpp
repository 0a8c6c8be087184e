/*
 * Checks how AudioPlayer finds clips in its search folders, sorts them into voice packs and loads
 * a pack. Folders writes clips below a temporary HOME and builds players on it; RecordingOutput
 * notes which clips were decoded and which were loaded, and DiagnosticsCapture collects the log
 * lines. Decoding and loading are looked at separately, because a clip kept from an earlier load
 * is not decoded again. The records add up over a test, so they are cleared just before the step
 * under examination.
 */
#include "RecordingOutput.h"
#include "engine/reactions/AudioPlayer.h"
#include "support/DiagnosticsCapture.h"
#include "support/FakeClock.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Paths below are relative to HOME; the resource folder is HOME/app/resources.
const QString resources = "app/resources/";
const QString voicePacks = ".local/share/Bonkly/VoicePacks/";

struct Folders
{
    TempHome home;
    RecordingOutput output;
    FakeClock clock;

    explicit Folders(const QStringList& clips = {})
    {
        for (const QString& clip : clips)
            writeClip(home.filePath(clip));
    }

    // Called after the constructor has written the clips, so the player finds them from the start.
    // It works on this object's output and clock, so the Folders has to outlive it. The picker
    // returns 0, which takes chance out of the choice of clip.
    std::unique_ptr<AudioPlayer> player(const QString& resourceFolder = "app/resources",
                                        std::size_t maximumPackBytes = ClipCache::maximumBytes)
    {
        return std::make_unique<AudioPlayer>(
            home.filePath(resourceFolder),
            home.dataHome(),
            home.path(),
            output,
            clock,
            [](int) { return 0; },
            maximumPackBytes);
    }

    // The file names of `files`, relative to HOME.
    QStringList relative(const QStringList& files) const
    {
        QStringList names;
        for (const QString& file : files)
            names.append(QDir(home.path()).relativeFilePath(file));
        return names;
    }
};

QStringList rawValues(const QList<VoicePack>& packs)
{
    QStringList values;
    for (const VoicePack& pack : packs)
        values.append(pack.rawValue());
    return values;
}

// Writes `contents` over the file in place and puts its modification time back, as `cp -p` does.
void overwriteKeepingTimes(const QString& path, const QByteArray& contents)
{
    // The times are read before writing and put back after close(), since flushing buffered data
    // later would set a new modification time. The file keeps its inode, and its change time moves
    // on because utimensat() cannot set that one. A failed ASSERT leaves this helper but not the
    // calling test.
    struct stat before = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(contents), contents.size());
    file.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Writes `contents` beside the file with the file's times and renames it into place, as `rsync -t` does.
void replaceKeepingTimes(const QString& path, const QByteArray& contents)
{
    struct stat before = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    // A temporary name in the same folder keeps the rename within one file system, where it
    // replaces the old file in a single step. The times are set first, so the new file, with an
    // inode of its own, appears under the path already looking as old as the former one.
    const QString temporary = path + ".tmp";
    QFile file(temporary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(contents), contents.size());
    file.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(temporary).constData(), times, 0), 0);
    ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()), 0);
}

} // namespace

TEST(AudioPlayerDiscovery, EmptyFoldersOfferSexyAloneAndLogWhatWasSearched)
{
    // Created before the player, so that the search-path line is captured whenever the player
    // writes it.
    DiagnosticsCapture capture;
    Folders folders;
    const auto player = folders.player();
    const QString home = folders.home.path();

    EXPECT_TRUE(QFileInfo(folders.home.filePath(voicePacks)).isDir()) << "the voice-packs folder is created";
    EXPECT_EQ(rawValues(player->availablePacks()), QStringList{"sexy"});
    const std::vector<std::string> expected = {
        ("Audio search paths: " + home + "/app/resources, " + home + "/.local/share/Bonkly/VoicePacks, " + home +
         "/Music/Bonkly, " + home + "/Desktop/thudbox/audio")
            .toStdString(),
        "No audio files found for 'Moun'",
    };
    EXPECT_EQ(capture.lines(), expected);
}

TEST(AudioPlayerDiscovery, ListsPacksFromFoldersAndBuiltInNames)
{
    struct Case
    {
        const char* name;
        QStringList clips;
        QStringList packs;
    };
    // Aliases end up under one built-in name, as Combo and punch do under comboHit, while an
    // unknown folder name is kept as written. Loose clips are matched by file name, and other.wav,
    // which matches nothing, adds no pack. Where no clip counts, as with the agent sounds, the
    // list falls back to sexy, just as for empty folders. The extension is compared without regard
    // to case, so CLIP.WAV counts.
    const Case cases[] = {
        {"alias folder", {voicePacks + "Gentlemen/a.wav"}, {"gentleman"}},
        {"imported folder keeps its text", {voicePacks + "My Pack/a.wav"}, {"My Pack"}},
        {"two combo aliases give one entry", {resources + "Combo/a.wav", "Music/Bonkly/punch/b.wav"}, {"comboHit"}},
        {"a folder form hides the built-in with its key", {resources + "Sexy/a.wav"}, {"Sexy"}},
        {"clips directly in the voice-packs folder", {voicePacks + "loose.wav"}, {"VoicePacks"}},
        {"clips directly in a search folder join built-ins by name",
         {resources + "pain-1.wav", "Music/Bonkly/goat.mp3", "Desktop/thudbox/audio/other.wav"},
         {"goat", "pain"}},
        {"hidden files and folders, other extensions",
         {resources + ".hidden/sexy1.wav",
          resources + "halo/.x.wav",
          resources + "halo/notes.txt",
          resources + "male/CLIP.WAV"},
         {"male"}},
        {"agent sounds are not voice packs",
         {resources + "audio/codex/developerPain/pain_build_failed.wav", voicePacks + "codex/pain.wav"},
         {"sexy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folders folders(c.clips);
        EXPECT_EQ(rawValues(folders.player()->availablePacks()), c.packs);
    }
}

TEST(AudioPlayerDiscovery, EveryBuiltInPackSortsByDisplayName)
{
    QStringList clips;
    for (const char* stem : {"sexy",
                             "pain",
                             "halo",
                             "lizard",
                             "comboHit",
                             "male",
                             "fart",
                             "gentleman",
                             "yamete",
                             "goat",
                             "sexy - british",
                             "sexy - indian"})
        clips.append(resources + stem + "1.wav");
    Folders folders(clips);
    // The order follows the display names and not the raw values: the sexy packs stand between
    // male and pain because the log in the empty-folder test shows sexy as 'Moun'.
    EXPECT_EQ(rawValues(folders.player()->availablePacks()),
              (QStringList{"comboHit",
                           "fart",
                           "gentleman",
                           "goat",
                           "halo",
                           "lizard",
                           "male",
                           "sexy",
                           "sexy - british",
                           "sexy - indian",
                           "pain",
                           "yamete"}));
}

TEST(AudioPlayerDiscovery, PackMembershipByNameAndFolder)
{
    Folders folders({
        resources + "Sexy_British_01.MP3",
        resources + "punch3.wav",
        resources + "any/combo-hit/x.wav",
        resources + "pain/clip10.wav",
        resources + "pain/clip2.wav",
        resources + "painful.wav",
        resources + "spain.wav",
        resources + "audio/codex/developerPain/pain_build_failed.wav",
    });
    const auto player = folders.player();
    const QStringList scanned = player->allAudioFiles();
    struct Case
    {
        const char* pack;
        QStringList files;
    };
    // A clip belongs to a pack through its own name or a folder's, and it may belong to several,
    // as the British clip does. The name has to begin with the key: painful.wav counts for pain
    // and spain.wav does not. Numbers are ordered by value, so clip2 comes before clip10. The
    // agent sound stays out although its name begins with pain.
    const Case cases[] = {
        {"sexy", {resources + "Sexy_British_01.MP3"}},
        {"sexy - british", {resources + "Sexy_British_01.MP3"}},
        {"comboHit", {resources + "any/combo-hit/x.wav", resources + "punch3.wav"}},
        {"pain", {resources + "pain/clip2.wav", resources + "pain/clip10.wav", resources + "painful.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        EXPECT_EQ(folders.relative(player->files(VoicePack(c.pack), scanned)), c.files);
    }

    // The eight clips are passed twice, 16 entries in all, and 7 come back: duplicates are dropped
    // and so is the agent sound, which is part of the scan.
    EXPECT_EQ(player->files(VoicePack("-"), scanned + scanned).size(), scanned.size() - 1)
        << "an empty key claims every clip once, agent sounds aside";
}

TEST(AudioPlayerDiscovery, FolderNamesAboveTheSearchFolderClaimNothing)
{
    // The resource folder lies below a folder named like a pack.
    Folders folders({"pain/app/resources/audio/x.wav"});
    // Only the part of a path below the search folder may decide the pack. Otherwise a user's own
    // folder called pain, somewhere above, would turn every clip into a pain clip.
    const auto player = folders.player("pain/app/resources");
    EXPECT_TRUE(player->files(VoicePack("pain"), player->allAudioFiles()).isEmpty());
    EXPECT_EQ(rawValues(player->availablePacks()), QStringList{"sexy"});
}

TEST(AudioPlayerDiscovery, LoadingLogsTheClipsAndSkipsBrokenOnes)
{
    Folders folders({resources + "pain/a.wav", resources + "pain/b.wav"});
    folders.home.writeFile(resources + "pain/broken.wav", "not a clip");
    const auto player = folders.player();
    // Starts after the player was built, which leaves the search-path line out of the two lines
    // counted below.
    DiagnosticsCapture capture;
    player->loadPack(VoicePack("pain"));
    ASSERT_EQ(capture.lines().size(), 2u);
    // rfind() from position 0 tests for a prefix; the decoder's reason after it is left open.
    EXPECT_EQ(capture.lines()[0].rfind("Failed to load broken.wav: ", 0), 0u) << capture.lines()[0];
    EXPECT_EQ(capture.lines()[1], "Loaded 2 sounds for 'Pain'");
    EXPECT_EQ(player->currentPack(), VoicePack("pain"));
}

TEST(AudioPlayerDiscovery, ComboPackLoadsAnnouncersInGroupOrder)
{
    Folders folders({resources + "combo/hit.wav",
                     resources + "audio/2_go.wav",
                     resources + "audio/1_go.wav",
                     resources + "audio/9/late.wav",
                     resources + "audio/x_1_no.wav"});
    folders.home.writeFile(resources + "audio/3_broken.wav", "not a clip");
    const auto player = folders.player();
    struct Case
    {
        const char* pack;
        std::vector<QString> loaded;
        std::string line;
    };
    // The group number comes from the start of the file name or from a folder, as in 9/late.wav,
    // so x_1_no.wav is no announcer. Files 1 and 2 were written in reverse to show that the number
    // sets the order. The combo pack has the same display name as comboHit but takes no
    // announcers.
    const Case cases[] = {
        {"comboHit",
         {"hit.wav", "1_go.wav", "2_go.wav", "late.wav"},
         "Loaded 1 sounds for 'Combo Hit' + 3 combo clips"},
        {"combo", {"hit.wav"}, "Loaded 1 sounds for 'Combo Hit'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        folders.output.loaded.clear();
        DiagnosticsCapture capture;
        player->loadPack(VoicePack(c.pack));
        EXPECT_EQ(folders.output.loaded, c.loaded);
        EXPECT_EQ(capture.lines(), std::vector<std::string>{c.line}) << "a broken announcer is skipped silently";
    }
}

TEST(AudioPlayerDiscovery, AClipReplacedWithItsTimesPutBackIsDecodedAgain)
{
    struct Case
    {
        const char* name;
        void (*replace)(const QString&, const QByteArray&);
    };
    const Case cases[] = {{"written over in place", overwriteKeepingTimes},
                          {"renamed into place", replaceKeepingTimes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folders folders({resources + "pain/a.wav", resources + "pain/b.wav"});
        const auto player = folders.player();
        player->loadPack(VoicePack("pain"));
        // Forgets the first load, so that what follows shows just the clips decoded by the second
        // one.
        folders.output.clearDecoded();

        // Past the file system's clock tick, so the change time can tell the copy from the original.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const QString clip = folders.home.filePath(resources + "pain/a.wav");
        QFile original(clip);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        QByteArray other = original.readAll();
        original.close();
        // Changing the tail leaves the header and the length as they were. With the modification
        // time restored as well, neither size nor that time gives the new contents away.
        other.replace(other.size() - 160, 160, QByteArray(160, '\x10')); // other sound, same size
        c.replace(clip, other);
        player->loadPack(VoicePack("pain"));
        EXPECT_EQ(folders.output.decoded(), std::vector<QString>{"a.wav"});
    }
}

TEST(AudioPlayerDiscovery, AClipWhoseNameIsNotUtf8IsSkippedWithTheFailureLine)
{
    Folders folders({resources + "pain/a.wav"});
    // A QString cannot carry the bytes FF and FE through to the file system, so the copy is made
    // under a valid name and renamed with the C function on raw bytes. Neither byte can occur in
    // UTF-8, and the log shows a replacement character for each.
    const QByteArray folder = QFile::encodeName(folders.home.filePath(resources + "pain"));
    ASSERT_TRUE(QFile::copy(folders.home.filePath(resources + "pain/a.wav"),
                            folders.home.filePath(resources + "pain/copy.wav")));
    ASSERT_EQ(::rename(folder + "/copy.wav", folder + "/b\xff\xfe.wav"), 0);
    const auto player = folders.player();
    DiagnosticsCapture capture;
    player->loadPack(VoicePack("pain"));
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"Failed to load b\uFFFD\uFFFD.wav: the file name is not valid UTF-8",
                                        "Loaded 1 sounds for 'Pain'"}));
}

TEST(AudioPlayerDiscovery, APackBeyondTheMemoryBoundLeavesOutTheClipsThatDoNotFit)
{
    Folders folders({resources + "pain/a.wav",
                     resources + "pain/b.wav",
                     resources + "pain/c.wav",
                     resources + "audio/1_go.wav",
                     resources + "combo/hit.wav"});
    // A clip of the fixture is 480 frames once converted: 1920 bytes.
    const auto player = folders.player("app/resources", 2 * 1920 + 100);
    struct Case
    {
        const char* pack;
        std::vector<QString> loaded;
        std::vector<std::string> lines;
    };
    // The bound is 3940 bytes: two clips take 3840 and a third would need 5760. The message says 0
    // MB because the bound is below one megabyte. The comboHit pack fits with its two clips
    // although pain was loaded before, so the bound applies to the pack being loaded.
    const Case cases[] = {
        {"pain",
         {"a.wav", "b.wav"},
         {"Failed to load c.wav: the pack's sounds would take more than 0 MB", "Loaded 2 sounds for 'Pain'"}},
        {"comboHit", {"hit.wav", "1_go.wav"}, {"Loaded 1 sounds for 'Combo Hit' + 1 combo clips"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        folders.output.loaded.clear();
        DiagnosticsCapture capture;
        player->loadPack(VoicePack(c.pack));
        EXPECT_EQ(folders.output.loaded, c.loaded);
        EXPECT_EQ(capture.lines(), c.lines);
        // The second load must not try c.wav again either, although it was left out of the first.
        folders.output.clearDecoded();
        player->loadPack(VoicePack(c.pack));
        EXPECT_TRUE(folders.output.decoded().empty()) << "loading the same pack again decodes nothing";
    }
}

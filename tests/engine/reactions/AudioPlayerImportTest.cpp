/*
 * Checks importing chosen files as a voice pack and what a later load of a pack decodes again. An
 * import turns the pack name into a free folder name, copies the audio files in name order with a
 * number in front, and returns either a pack or an error text; the tests compare that result with
 * the folder on disk. The loading tests load a pack, clear the output's records, change something
 * and load again, so the records show what the change cost.
 */
#include "RecordingOutput.h"
#include "engine/reactions/AudioPlayer.h"
#include "support/DiagnosticsCapture.h"
#include "support/FakeClock.h"
#include "support/PrivateMountNamespace.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString voicePacks = ".local/share/Bonkly/VoicePacks/";

struct Folders
{
    TempHome home;
    RecordingOutput output;
    FakeClock clock;
    // Declared last so that it is destroyed first, while the output and clock it was given still
    // exist.
    std::unique_ptr<AudioPlayer> player;

    explicit Folders(const QStringList& resourceClips = {})
    {
        for (const QString& clip : resourceClips)
            writeClip(home.filePath("app/resources/" + clip));
        player = std::make_unique<AudioPlayer>(
            home.filePath("app/resources"), home.dataHome(), home.path(), output, clock, [](int) { return 0; });
    }

    // Files chosen by the user, below HOME/chosen.
    QStringList chosen(const QStringList& names) const
    {
        QStringList paths;
        for (const QString& name : names) {
            const QString path = home.filePath("chosen/" + name);
            // The casts to void give both branches one type, as the two helpers need not return
            // the same.
            name.endsWith(".txt") ? void(home.writeFile("chosen/" + name, "notes")) : void(writeClip(path));
            paths.append(path);
        }
        return paths;
    }

    QStringList packFolders() const
    {
        return QDir(home.filePath(voicePacks)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Hidden files are left out by this filter, so a test for leftovers has to list the folder
    // itself.
    QStringList filesIn(const QString& folder) const
    {
        return QDir(home.filePath(voicePacks + folder)).entryList(QDir::Files, QDir::Name);
    }
};

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A mono 16-bit WAV of silence whose every prefix of whole frames is good audio too.
void writeLongWav(const QString& path, quint32 dataBytes)
{
    // WAV stores numbers with the low byte first: le(44100, 4) gives 44 AC 00 00. The header is 44
    // bytes long, and the first size field leaves out the 8 bytes before its end, hence 36 +
    // dataBytes. The byte rate 88200 is 44100 frames of 2 bytes.
    const auto le = [](quint32 value, int size) {
        QByteArray bytes;
        for (int i = 0; i < size; ++i)
            bytes += char((value >> (8 * i)) & 0xff);
        return bytes;
    };
    const QByteArray header = "RIFF" + le(36 + dataBytes, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
                              le(44100, 4) + le(88200, 4) + le(2, 2) + le(16, 2) + "data" + le(dataBytes, 4);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(header + QByteArray(dataBytes, '\0')), 44 + qint64(dataBytes));
}

} // namespace

TEST(AudioPlayerImport, SlugsKeepLettersMarksAndDigitsOfEveryScript)
{
    struct Case
    {
        const char* text;
        const char* pack;
        const char* file;
    };
    // Runs of other characters, underscores included, become one hyphen, and none is left at the
    // ends. Pack slugs are lower case while file slugs keep their case. Text without a letter or
    // digit falls back to a fixed word.
    const Case cases[] = {
        {"  My Cool Pack! ", "my-cool-pack", "My-Cool-Pack"},
        {"Café Noir", "café-noir", "Café-Noir"},
        {"a__b--c", "a-b-c", "a-b-c"},
        {"Take 1 (final)", "take-1-final", "Take-1-final"},
        {"Ölgötze 東京 ٣", "ölgötze-東京-٣", "Ölgötze-東京-٣"},
        {"!!!", "custom-pack", "sound"},
        {"___", "custom-pack", "sound"},
        {"", "custom-pack", "sound"},
        {"\n\t tab\n", "tab", "tab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AudioPlayer::packSlug(QString::fromUtf8(c.text)), QString::fromUtf8(c.pack));
        EXPECT_EQ(AudioPlayer::fileSlug(QString::fromUtf8(c.text)), QString::fromUtf8(c.file));
    }
}

TEST(AudioPlayerImport, CopiesTheAudioFilesNumberedInNameOrder)
{
    Folders folders;
    // Given out of order: a.mp3 has to become number 00. The text file is skipped without using up
    // a number, and the extension WAV is written in lower case.
    const QStringList files = folders.chosen({"b.WAV", "a.mp3", "notes.txt"});
    DiagnosticsCapture capture;

    const AudioPlayer::ImportResult result = folders.player->importVoicePack("My Pack", files);

    ASSERT_TRUE(result.pack) << result.errorDescription.toStdString();
    EXPECT_EQ(result.pack->rawValue(), "my-pack");
    EXPECT_EQ(result.pack->displayName(), "My Pack");
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(result.errorDescription.isEmpty());
    EXPECT_EQ(folders.filesIn("my-pack"), (QStringList{"00_a.mp3", "01_b.wav"}));
    EXPECT_EQ(contents(folders.home.filePath(voicePacks + "my-pack/01_b.wav")), contents(files[0]))
        << "contents copied unchanged";
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"Imported 2 files for 'My Pack'"});
    EXPECT_TRUE(folders.player->availablePacks().contains(VoicePack("my-pack")));
}

TEST(AudioPlayerImport, FolderNamesAvoidListedPacksAndEarlierImports)
{
    Folders folders({"pain/01.wav", "combo/01.wav"});
    const QStringList files = folders.chosen({"clip.wav"});
    struct Case
    {
        const char* name;
        const char* folder;
    };
    // The rows build on each other, since one Folders keeps the earlier imports. The first two
    // avoid packs that exist among the resources and not in the voice-packs folder. The name
    // my_pack has the same slug as My Pack and so gets the third number.
    const Case cases[] = {
        {"Pain", "pain-2"},
        {"combo", "combo-2"},
        {"My Pack", "my-pack"},
        {"My Pack", "my-pack-2"},
        {"my_pack", "my-pack-3"},
        {"!!!", "custom-pack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioPlayer::ImportResult result = folders.player->importVoicePack(c.name, files);
        ASSERT_TRUE(result.pack);
        EXPECT_EQ(result.pack->rawValue(), c.folder);
        EXPECT_EQ(folders.filesIn(c.folder), QStringList{"00_clip.wav"});
    }
}

TEST(AudioPlayerImport, NoAudioFileFailsAndCreatesNothing)
{
    Folders folders;
    for (const QStringList& names : {QStringList{"notes.txt"}, QStringList{}}) {
        const AudioPlayer::ImportResult result = folders.player->importVoicePack("My Pack", folders.chosen(names));
        EXPECT_FALSE(result.pack);
        EXPECT_EQ(result.error, AudioPlayer::ImportError::noAudioFiles);
        EXPECT_EQ(result.errorDescription, "Choose at least one MP3, WAV, M4A, AIFF, or AIF file.");
        EXPECT_TRUE(folders.packFolders().isEmpty());
    }
    EXPECT_EQ(AudioPlayer::errorDescription(AudioPlayer::ImportError::cannotCreateDestination),
              "Bonkly could not create a folder for this voice pack.");
}

TEST(AudioPlayerImport, TheHundredAndFirstFileStaysLastInThePack)
{
    Folders folders;
    QStringList names;
    for (int i = 1; i <= 101; ++i)
        names.append(QString("take%1.wav").arg(i));
    const AudioPlayer::ImportResult result = folders.player->importVoicePack("Many", folders.chosen(names));
    ASSERT_TRUE(result.pack);

    // Compared as text, 100_ would come before 10_, because the digit 0 sorts before the
    // underscore. The expected order therefore needs numbers compared by value, which also puts
    // take100 after take99 when the copies are numbered.
    const QStringList clips = folders.player->files(*result.pack, folders.player->allAudioFiles());
    ASSERT_EQ(clips.size(), 101);
    EXPECT_TRUE(clips[0].endsWith("/00_take1.wav"));
    EXPECT_TRUE(clips[99].endsWith("/99_take100.wav"));
    EXPECT_TRUE(clips[100].endsWith("/100_take101.wav"));
}

TEST(AudioPlayerImport, AFailedCopyKeepsTheFolderAndEarlierCopies)
{
    Folders folders;
    QStringList files = folders.chosen({"a.wav", "b.wav", "c.wav"});
    QFile::remove(files[1]); // gone between choosing and importing

    const AudioPlayer::ImportResult result = folders.player->importVoicePack("Broken", files);

    EXPECT_FALSE(result.pack);
    EXPECT_FALSE(result.error) << "the file system's own failure";
    EXPECT_EQ(result.errorDescription, "Could not copy b.wav: No such file or directory");
    // The copy stops at the first failure, so c.wav, though readable, is not there.
    EXPECT_EQ(folders.filesIn("broken"), QStringList{"00_a.wav"});
    EXPECT_TRUE(folders.player->availablePacks().contains(VoicePack("broken"))) << "listed like any other pack";
}

// A copy cut short by a full disk used to stay as a clip that then played as a real one.
TEST(AudioPlayerImport, RunningOutOfSpaceLeavesNoPartialClip)
{
    RERUN_IN_PRIVATE_MOUNT_NAMESPACE();
    Folders folders;
    const QStringList files = folders.chosen({"a.wav", "b.wav"});
    // Replaces the small clip with about 3.7 MB, while the file system mounted below holds 1 MB:
    // a.wav fits and b.wav runs out partway through.
    writeLongWav(files[1], 3800 * 1024);
    const QString packs = folders.home.filePath(voicePacks);
    // Mounted after the player has been built, because the voice-packs folder has to exist as the
    // mount point. An empty optional means the mount worked.
    ASSERT_EQ(PrivateMountNamespace::mountTmpfs(packs, 1024 * 1024), std::nullopt);
    DiagnosticsCapture diagnostics;

    const AudioPlayer::ImportResult result = folders.player->importVoicePack("Full", files);

    EXPECT_FALSE(result.pack);
    EXPECT_EQ(result.errorDescription, "Could not copy b.wav: No space left on device");
    // Lists hidden entries too, so a partial copy under a temporary dotted name would be noticed.
    EXPECT_EQ(QDir(packs + "full").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"00_a.wav"})
        << "the complete earlier copy stays, nothing of the cut one";
    EXPECT_EQ(contents(packs + "full/00_a.wav"), contents(files[0]));
    folders.player->loadPack(VoicePack("full"));
    EXPECT_TRUE(diagnostics.contains("Loaded 1 sounds for 'Full'")) << diagnostics.raw();
}

TEST(AudioPlayerLoading, LoadingAnUnchangedPackAgainDecodesNothingAndKeepsItsVoices)
{
    Folders folders({"pain/01.wav", "pain/02.wav", "halo/01.wav"});
    folders.player->loadPack(VoicePack("pain"));
    folders.output.clearDecoded();
    folders.output.loaded.clear();

    // What every settings change does, a volume step for one.
    folders.player->availablePacks();
    folders.player->loadPack(VoicePack("pain"));
    EXPECT_TRUE(folders.output.decoded().empty());
    EXPECT_TRUE(folders.output.loaded.empty()) << "the voices (and what they sound) are kept";

    // The kept voices must still play: the picker returns 0, which selects the first clip.
    folders.player->playRandom(0.5f);
    ASSERT_EQ(folders.output.plays->size(), 1u);
    EXPECT_EQ(folders.output.plays->back().file, "01.wav");
}

TEST(AudioPlayerLoading, AChangedOrNewFileIsDecodedAlone)
{
    Folders folders({"pain/01.wav", "pain/02.wav"});
    folders.player->loadPack(VoicePack("pain"));
    folders.output.clearDecoded();

    const QString touched = folders.home.filePath("app/resources/pain/02.wav");
    QFile file(touched);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Moves the time back by a minute with the contents unchanged. An older time counts as a
    // change too, so the times have to be compared for equality and not for being newer.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime));
    file.close();
    folders.player->loadPack(VoicePack("pain"));
    EXPECT_EQ(folders.output.decoded(), std::vector<QString>{"02.wav"}) << "touching a clip's file";

    writeClip(folders.home.filePath("app/resources/pain/03.wav"));
    folders.output.clearDecoded();
    folders.output.loaded.clear();
    folders.player->loadPack(VoicePack("pain"));
    EXPECT_EQ(folders.output.decoded(), std::vector<QString>{"03.wav"});
    // A new clip makes the output take the whole pack again, although the two old ones come from
    // memory without decoding.
    EXPECT_EQ(folders.output.loaded, (std::vector<QString>{"01.wav", "02.wav", "03.wav"}));

    folders.output.clearDecoded();
    // There are no halo clips here, and even loading such an empty pack lets go of the pain clips.
    folders.player->loadPack(VoicePack("halo"));
    folders.player->loadPack(VoicePack("pain"));
    std::vector<QString> decoded = folders.output.decoded();
    // Sorted because the order of decoding is not part of what is checked.
    std::sort(decoded.begin(), decoded.end());
    EXPECT_EQ(decoded, (std::vector<QString>{"01.wav", "02.wav", "03.wav"}))
        << "another pack in between releases the clips";
}

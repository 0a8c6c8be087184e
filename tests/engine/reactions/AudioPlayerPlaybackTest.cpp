/*
 * Plays voice-pack clips and agent sounds through an AudioPlayer wired to a recording output, a
 * fake clock and scripted random picks, then checks which file was played and how loud. Pack first
 * writes the clip files into a temporary home and then builds the player over them; load() chooses
 * the pack to play from. The tests read results back from the output's recorded plays. Slaps with
 * no clock advance between them fall at one instant, so their score does not decay and can be
 * compared exactly.
 */
#include "RecordingOutput.h"
#include "engine/reactions/AudioPlayer.h"
#include "support/DiagnosticsCapture.h"
#include "support/FakeClock.h"
#include "support/TempHome.h"

#include <QString>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A voice-pack folder of `count` clips named 01.wav, 02.wav, ... in the resource folder.
struct Pack
{
    TempHome home;
    RecordingOutput output;
    FakeClock clock;
    std::deque<int> randomPicks; // handed out in turn; 0 when used up
    std::vector<int> randomCounts;
    // Declared last, so it is destroyed before the pick queue and the counts that its callback
    // reaches through `this`.
    std::unique_ptr<AudioPlayer> player;

    Pack(const QString& folder, int count, const QStringList& extraClips = {})
    {
        for (int i = 1; i <= count; ++i)
            writeClip(home.filePath("app/resources/" + folder + QString("/%1.wav").arg(i, 2, 10, QChar('0'))));
        for (const QString& clip : extraClips)
            writeClip(home.filePath("app/resources/" + clip));
        player = std::make_unique<AudioPlayer>(
            home.filePath("app/resources"), home.dataHome(), home.path(), output, clock, [this](int count) {
                // Keeping each count shows how many clips were on offer. The pick itself is not
                // checked against it, so a test must queue indexes that fit its pack.
                randomCounts.push_back(count);
                const int pick = randomPicks.empty() ? 0 : randomPicks.front();
                if (!randomPicks.empty())
                    randomPicks.pop_front();
                return pick;
            });
    }

    // Loads the pack and forgets what construction played or loaded.
    void load(const QString& pack)
    {
        player->loadPack(VoicePack(pack));
        output.plays->clear();
    }

    // Needs at least one recorded play, since back() on an empty list is undefined; a test that
    // expects silence looks at `plays` itself.
    const RecordingOutput::Play& lastPlay() const { return output.plays->back(); }

    // Files count from 01 and indexes from 0, so 07.wav gives 6. This suits only the numbered
    // clips, not the announcer or agent files.
    int lastClipIndex() const { return lastPlay().file.left(2).toInt() - 1; }
};

} // namespace

TEST(AudioPlayerPlayback, EscalationScoreDecaysWithAThirtySecondHalfLife)
{
    Pack pack("sexy", 10);
    pack.load("sexy");
    // Each value is the one before times 2^(-1/30) = 0.97716, plus 1 for the new slap: 1.9772 ×
    // 0.97716 + 1 = 2.932.
    const double expected[] = {1.0, 1.9772, 2.932, 3.865, 4.7768, 5.6677};
    for (const double score : expected) {
        pack.player->playSlap(false, 1.0, 1.0f);
        EXPECT_NEAR(pack.player->escalationScore(), score, 5e-4);
        pack.clock.advance(1.0);
    }

    // Loading again puts the score back to 0, so the five slaps make exactly 5; thirty seconds
    // halve that to 2.5, and the next slap makes 3.5.
    pack.load("sexy");
    for (int i = 0; i < 5; ++i)
        pack.player->playSlap(false, 1.0, 1.0f);
    pack.clock.advance(30.0);
    pack.player->playSlap(false, 1.0, 1.0f);
    EXPECT_NEAR(pack.player->escalationScore(), 3.5, 1e-9);
}

TEST(AudioPlayerPlayback, EscalatingPacksClimbThroughTheirClipsInOrder)
{
    struct Case
    {
        int clips;
        int score; // slaps at one instant add up exactly
        int index;
    };
    // The climb is steep at first and then flattens: with ten clips, scores 1 to 3 go from index 0
    // to 3, while 8 to 10 only go from 7 to 8. The last clip is held however high the score gets.
    // Score 5 lands halfway through the pack, at index 5 of ten clips or 1 of two.
    const Case cases[] = {
        {10, 1, 0},
        {10, 2, 1},
        {10, 3, 3},
        {10, 5, 5},
        {10, 8, 7},
        {10, 10, 8},
        {10, 15, 9},
        {10, 40, 9},
        {2, 4, 0},
        {2, 5, 1},
        {1, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clips << " clips, score " << c.score);
        Pack pack("yamete", c.clips);
        pack.load("yamete");
        for (int i = 0; i < c.score; ++i)
            pack.player->playSlap(false, 1.0, 1.0f);
        EXPECT_EQ(pack.lastClipIndex(), c.index);
    }
}

TEST(AudioPlayerPlayback, OtherPacksPickAtRandomWhateverTheScore)
{
    Pack pack("pain", 10);
    pack.load("pain");
    // The score still rises with these four slaps, yet the clip follows the queue alone, and each
    // pick is asked for among all ten clips.
    pack.randomPicks = {7, 2, 9, 0};
    std::vector<int> played;
    for (int i = 0; i < 4; ++i) {
        pack.player->playSlap(false, 1.0, 1.0f);
        played.push_back(pack.lastClipIndex());
    }
    EXPECT_EQ(played, (std::vector<int>{7, 2, 9, 0}));
    EXPECT_EQ(pack.randomCounts, (std::vector<int>{10, 10, 10, 10}));
}

TEST(AudioPlayerPlayback, DynamicVolumeScalesWithIntensity)
{
    struct Case
    {
        bool dynamicVolume;
        double intensity;
        float volume;
    };
    // Dynamic volume runs in a straight line from 0.1 at intensity 0 to the given volume at 1: 0.1
    // + 0.5 × (0.8 - 0.1) = 0.45. Without it the intensity has no effect.
    const Case cases[] = {
        {true, 0.0, 0.1f},
        {true, 0.5, 0.45f},
        {true, 1.0, 0.8f},
        {false, 0.0, 0.8f},
        {false, 0.5, 0.8f},
    };
    Pack pack("pain", 1);
    pack.load("pain");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dynamic " << c.dynamicVolume << ", intensity " << c.intensity);
        pack.player->playSlap(c.dynamicVolume, c.intensity, 0.8f);
        EXPECT_NEAR(pack.lastPlay().volume, c.volume, 1e-6);
    }
}

TEST(AudioPlayerPlayback, ComboAnnouncerFollowsTheScoreAtSevenTenthsVolume)
{
    QStringList announcers;
    for (int n = 1; n <= 9; ++n)
        announcers.append(QString("audio/%1_call.wav").arg(n));
    Pack pack("combo", 3, announcers);
    pack.load("comboHit");
    std::vector<int> called;
    for (int slap = 0; slap < 12; ++slap) {
        // Dynamic volume at intensity 0 would give 0.1, far from the announcer's 0.5 × 0.7 = 0.35,
        // so the volume check can tell the two apart.
        pack.player->playSlap(true, 0.0, 0.5f);
        // A slap plays the clip first and the announcer second, so lastPlay() below is the
        // announcer's call.
        ASSERT_EQ(pack.output.plays->size(), 2u * (slap + 1));
        EXPECT_NEAR(pack.lastPlay().volume, 0.35f, 1e-6) << "never the dynamic clip volume";
        called.push_back(pack.lastPlay().file.left(1).toInt() - 1);
        pack.clock.advance(1.0);
    }
    // The call number is the whole part of the decayed score, at most 9, and the index is one
    // less. Slap 2 scores 1.977 and still gives 0; slap 10 scores 9.03 and gives 8; slap 12 scores
    // about 10.6 and stays at 8.
    EXPECT_EQ(called, (std::vector<int>{0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8}));
}

TEST(AudioPlayerPlayback, EmptyPackPlaysNothingAndKeepsTheScore)
{
    // The clips lie in the pain folder, so the halo pack loaded next has none to play.
    Pack pack("pain", 2);
    pack.load("halo");
    pack.player->playSlap(false, 1.0, 1.0f);
    pack.player->playRandom(1.0f);
    EXPECT_TRUE(pack.output.plays->empty());
    EXPECT_EQ(pack.player->escalationScore(), 0.0);
}

TEST(AudioPlayerPlayback, RandomClipLeavesEscalationAlone)
{
    Pack pack("sexy", 4);
    pack.load("sexy");
    pack.player->playSlap(false, 1.0, 1.0f);
    // Index 3 differs from the clip a score of 1 selects, which is index 0, so the check below
    // proves the pick was used.
    pack.randomPicks = {3};
    pack.player->playRandom(0.6f);
    EXPECT_EQ(pack.lastClipIndex(), 3);
    EXPECT_FLOAT_EQ(pack.lastPlay().volume, 0.6f);
    EXPECT_EQ(pack.player->escalationScore(), 1.0);

    pack.player->loadPack(VoicePack("sexy"));
    EXPECT_EQ(pack.player->escalationScore(), 0.0) << "loading resets escalation";
}

TEST(AudioPlayerPlayback, AgentSoundFilesMatchByPackAndCategory)
{
    Pack pack("pain", 0);
    const QString root = pack.home.filePath("app/resources/");
    // Case and underscores in the pack folder do not matter. The category may be a folder, the
    // whole base name, or a prefix followed by a separator as in error_01 and error.2, but not
    // error1 or errors. The pack folder must come right after the last codex folder in the path,
    // which rules out the file under codex/old and admits the final one.
    const QStringList files = {
        root + "codex/DeveloperPain/error/any.mp3",
        root + "codex/developer_pain/error_01.wav",
        root + "codex/developerpain/error.2.m4a",
        root + "codex/developerpain/error1.mp3",
        root + "codex/developerpain/errors.mp3",
        root + "codex/aiIntern/error.wav",
        root + "developerpain/error.wav",
        root + "x/codex/developerpain/codex/old/error.wav",
        root + "x/codex/old/codex/developerpain/error.wav",
    };
    const QStringList expected = {
        root + "codex/developer_pain/error_01.wav",
        root + "codex/developerpain/error.2.m4a",
        root + "codex/DeveloperPain/error/any.mp3",
        root + "x/codex/old/codex/developerpain/error.wav",
    };
    // Passing the list twice shows that duplicates are dropped; the expected order is sorted, not
    // the order given.
    EXPECT_EQ(pack.player->codexSoundFiles(CodexSoundPackID::developerPain, "error", files + files), expected);
}

TEST(AudioPlayerPlayback, AgentSoundsPlayCappedAndAreCachedPerPackAndCategory)
{
    Pack pack("pain", 1, {"audio/codex/developerPain/pain_build_failed.wav"});
    CodexHookSound sound{"pain_build_failed", 0.5, 1.5f};
    struct Case
    {
        bool dynamicVolume;
        float volume;
        float played;
    };
    // The sound's own intensity 0.5 and factor 1.5 apply: 0.8 × 1.5 = 1.2 is capped at 1.0, the
    // dynamic 0.45 × 1.5 gives 0.675, and 0.4 × 1.5 gives 0.6.
    const Case cases[] = {{false, 0.8f, 1.0f}, {true, 0.8f, 0.675f}, {false, 0.4f, 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dynamic " << c.dynamicVolume << ", volume " << c.volume);
        EXPECT_TRUE(pack.player->playCodexSound(CodexSoundPackID::developerPain, sound, c.dynamicVolume, c.volume));
        EXPECT_EQ(pack.lastPlay().file, "pain_build_failed.wav");
        EXPECT_NEAR(pack.lastPlay().volume, c.played, 1e-6);
    }
    EXPECT_EQ(std::count(pack.output.loaded.begin(), pack.output.loaded.end(), "pain_build_failed.wav"), 1)
        << "loaded once, then reused";

    CodexHookSound missing{"pain_timeout", 0.5, 1.0f};
    DiagnosticsCapture capture;
    EXPECT_FALSE(pack.player->playCodexSound(CodexSoundPackID::developerPain, missing, false, 1.0f));
    writeClip(pack.home.filePath("app/resources/audio/codex/developerPain/pain_timeout.wav"));
    EXPECT_FALSE(pack.player->playCodexSound(CodexSoundPackID::developerPain, missing, false, 1.0f))
        << "the empty result stays cached for the run";
    // The line is logged on each failed call, even when the empty result comes from the cache.
    const std::vector<std::string> lines(2, "No Codex sound found for developerPain/pain_timeout");
    EXPECT_EQ(capture.lines(), lines);
}

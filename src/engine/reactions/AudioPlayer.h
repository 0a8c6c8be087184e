#pragma once

#include "agent/CodexHookSound.h"
#include "agent/CodexSoundPackID.h"
#include "common/MonotonicClock.h"
#include "engine/settings/VoicePack.h"
#include "platform/audio/AudioOutput.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// Finds the voice packs' clips in the search folders, loads a pack and plays its clips with escalation,
// and plays the agent sounds. Main thread only; the output does the mixing on its own thread.
class AudioPlayer
{
public:
    // A uniform pick from 0 to count - 1.
    using RandomIndex = std::function<int(int count)>;
    using Players = std::vector<std::shared_ptr<AudioVoice>>;

    // Searches the resource folder (left out when empty), the voice-packs folder below dataHome (created
    // here), home/Music/Bonkly and home/Desktop/thudbox/audio, then loads "sexy". The output and the clock
    // must outlive the player.
    AudioPlayer(const QString& resourceFolder,
                const QString& dataHome,
                const QString& home,
                AudioOutput& output,
                const MonotonicClock& clock,
                RandomIndex randomIndex = systemRandomIndex());
    virtual ~AudioPlayer() = default;
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Makes the pack current, loads its clips (and the announcers for "comboHit") and resets escalation.
    virtual void loadPack(const VoicePack& pack);
    // Plays an agent sound of the pack for the sound's category; false when the pack has none.
    virtual bool playCodexSound(CodexSoundPackID pack, const CodexHookSound& sound, bool dynamicVolume, float volume);
    // The packs to offer, sorted by display name; never empty.
    virtual QList<VoicePack> availablePacks() const;
    // Every audio file in the search folders, scanned afresh.
    virtual QStringList allAudioFiles() const;
    virtual Players loadCodexPlayers(CodexSoundPackID pack, const QString& category);
    // The agent sounds among `files` for the pack and category, sorted.
    virtual QStringList codexSoundFiles(CodexSoundPackID pack, const QString& category, const QStringList& files) const;
    // The clips among `files` that belong to the pack, without duplicates, sorted.
    virtual QStringList files(const VoicePack& forPack, const QStringList& in) const;
    // A clip of the current pack, chosen by escalation or at random; the combo pack adds its announcer.
    virtual void playSlap(bool dynamicVolume, double intensity, float volume);
    // A random clip of the current pack at the volume, outside escalation.
    virtual void playRandom(float volume);

    const VoicePack& currentPack() const { return m_currentPack; }
    double escalationScore() const { return m_escalationScore; }
    const QStringList& audioDirectories() const { return m_audioDirectories; }

    // "mp3", "wav", "m4a", "aiff", "aif".
    static const QStringList& supportedExtensions();
    // True when the extension of the file name, lower-cased, is supported.
    static bool isAudioFile(const QString& path);
    // Where imported packs live: dataHome/Bonkly/VoicePacks.
    static QString voicePacksDirectory(const QString& dataHome);
    static RandomIndex systemRandomIndex();

private:
    QStringList folderComponents(const QString& filePath) const;
    bool isAgentSound(const QString& filePath) const;
    bool escalates() const;
    Players loadAnnouncers(const QStringList& scanned);
    std::shared_ptr<AudioVoice> prepare(const QString& file, bool logFailure, const char* failurePrefix);
    void logLoaded() const;

    Players m_players;
    Players m_comboAnnouncerPlayers;
    std::map<QString, Players> m_codexPlayers;
    VoicePack m_currentPack;
    double m_escalationScore = 0.0;
    double m_lastSlapTime;
    static constexpr double m_escalationDecayHalfLife = 30.0;
    QStringList m_audioDirectories;

    AudioOutput& m_output;
    const MonotonicClock& m_clock;
    RandomIndex m_randomIndex;
};

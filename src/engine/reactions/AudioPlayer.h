#pragma once

#include "agent/CodexHookSound.h"
#include "agent/CodexSoundPackID.h"
#include "common/MonotonicClock.h"
#include "engine/reactions/ClipCache.h"
#include "engine/reactions/FolderScanner.h"
#include "engine/settings/VoicePack.h"
#include "platform/audio/AudioOutput.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Finds the voice packs' clips in the search folders, loads a pack and plays its clips with escalation,
// plays the agent sounds and imports files as a new pack. Main thread only; a pack's clips are decoded on
// worker threads while loading waits, and the output does the mixing on its own thread.
class AudioPlayer
{
public:
    // A uniform pick from 0 to count - 1.
    using RandomIndex = std::function<int(int count)>;
    using Players = std::vector<std::shared_ptr<AudioVoice>>;

    // The import's own failures.
    enum class ImportError
    {
        noAudioFiles,
        cannotCreateDestination
    };
    // The new pack, or why there is none: one of the import's own errors or a file operation that failed.
    struct ImportResult
    {
        std::optional<VoicePack> pack;
        std::optional<ImportError> error;
        QString errorDescription; // the text the user is shown; empty on success
    };

    // Searches the resource folder (left out when empty), the voice-packs folder below dataHome (created
    // here), home/Music/Bonkly and home/Desktop/thudbox/audio, then loads "sexy". The output and the clock
    // must outlive the player. A pack's clips together take at most `maximumPackBytes` of decoded sound.
    AudioPlayer(const QString& resourceFolder,
                const QString& dataHome,
                const QString& home,
                AudioOutput& output,
                const MonotonicClock& clock,
                RandomIndex randomIndex = systemRandomIndex(),
                std::size_t maximumPackBytes = ClipCache::maximumBytes);
    ~AudioPlayer() = default;
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Makes the pack current, loads its clips (and the announcers for "comboHit") and resets escalation.
    // Clips whose files are unchanged since the last load are not decoded again.
    void loadPack(const VoicePack& pack);
    // Plays an agent sound of the pack for the sound's category; false when the pack has none.
    bool playCodexSound(CodexSoundPackID pack, const CodexHookSound& sound, bool dynamicVolume, float volume);
    // The packs to offer, sorted by display name; never empty.
    QList<VoicePack> availablePacks() const;
    // Every audio file in the search folders; folders unchanged since the last scan are not read again.
    QStringList allAudioFiles() const;
    Players loadCodexPlayers(CodexSoundPackID pack, const QString& category);
    // The agent sounds among `files` for the pack and category, sorted.
    QStringList codexSoundFiles(CodexSoundPackID pack, const QString& category, const QStringList& files) const;
    // The clips among `files` that belong to the pack, without duplicates, sorted.
    QStringList files(const VoicePack& forPack, const QStringList& in) const;
    // A clip of the current pack, chosen by escalation or at random; the combo pack adds its announcer.
    void playSlap(bool dynamicVolume, double intensity, float volume);
    // A random clip of the current pack at the volume, outside escalation.
    void playRandom(float volume);
    // Copies the audio files among `files` (local paths) into a new folder of the voice-packs folder, numbered
    // in name order, and returns the pack it makes. Earlier copies stay when a later one fails.
    ImportResult importVoicePack(const QString& named, const QStringList& files);
    // A folder name for the pack name that no file in the voice-packs folder and no listed pack has.
    QString uniquePackFolderName(const QString& packName) const;

    const VoicePack& currentPack() const { return m_currentPack; }
    double escalationScore() const { return m_escalationScore; }
    const QStringList& audioDirectories() const { return m_audioDirectories; }
    // This player's voice-packs folder.
    const QString& voicePacksDirectory() const { return m_voicePacksDirectory; }

    // "mp3", "wav", "m4a", "aiff", "aif".
    static const QStringList& supportedExtensions();
    // True when the extension of the file name, lower-cased, is supported.
    static bool isAudioFile(const QString& path);
    // Where imported packs live: dataHome/Bonkly/VoicePacks.
    static QString voicePacksDirectory(const QString& dataHome);
    static RandomIndex systemRandomIndex();
    // Folder and file names made of the text's letters, marks and digits joined by "-": lower-cased with
    // "custom-pack" for nothing left, and as they stand with "sound" for nothing left.
    static QString packSlug(const QString& text);
    static QString fileSlug(const QString& text);
    static QString errorDescription(ImportError error);

private:
    // What was worked out from the last scan; the scan is repeated every time, the rest only when it changed.
    struct ScanMemo
    {
        QStringList scanned;
        std::optional<QList<VoicePack>> packs;
        std::optional<QString> pack; // the pack whose files follow
        QStringList packFiles;
        QStringList announcerFiles;
    };

    // Forgets the memo when the scan found other files.
    void refreshMemo(const QStringList& scanned) const;
    QStringList folderComponents(const QString& filePath) const;
    bool isAgentSound(const QString& filePath) const;
    bool escalates() const;
    QStringList announcerFiles(const QStringList& scanned) const;
    void loadPlayers(const QStringList& packFiles, const QStringList& announcerFiles);
    std::shared_ptr<AudioVoice> prepareCodexPlayer(const QString& file);
    void logLoaded() const;

    Players m_players;
    Players m_comboAnnouncerPlayers;
    // The clips behind the players, a null between the pack's and the announcers': a load that finds the
    // same clips keeps its players (and what they sound).
    std::vector<std::shared_ptr<const AudioClip>> m_loadedClips;
    std::map<QString, Players> m_codexPlayers;
    VoicePack m_currentPack;
    double m_escalationScore = 0.0;
    double m_lastSlapTime;
    static constexpr double m_escalationDecayHalfLife = 30.0;
    QStringList m_audioDirectories;
    QString m_voicePacksDirectory;

    mutable ScanMemo m_memo;

    AudioOutput& m_output;
    const MonotonicClock& m_clock;
    RandomIndex m_randomIndex;
    // Scanning is part of every listing and load; unchanged folders are not read again.
    mutable FolderScanner m_scanner;
    ClipCache m_clips;
};

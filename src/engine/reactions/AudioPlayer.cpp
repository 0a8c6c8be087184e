/*
 * Finds audio files below a few search folders, matches them to voice packs by name and folder,
 * and plays clips from the loaded pack. Paths go from the scan through a memo, valid while the
 * scan returns the same list, and the clip cache into voices. Loading a pack restarts the
 * escalation score, which builds with quick slaps and steers the clip choice for some packs. Agent
 * sounds stay out of the packs and are loaded on first use per pack and category. Imports copy
 * files into a new folder below the voice pack directory, where the next scan looks.
 */
#include "engine/reactions/AudioPlayer.h"

#include "common/AtomicFileWriter.h"
#include "common/Diagnostics.h"
#include "engine/reactions/NaturalOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <system_error>

namespace {

void log(const QString& message)
{
    Diagnostics::log(message.toStdString());
}

// Search folders need one plain spelling, without ".." or a trailing slash, because
// folderComponents compares them with file paths as text prefixes.
QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

// completeBaseName cuts only the last extension, so "done.2.wav" gives the key of "done.2".
QString stemKey(const QString& filePath)
{
    return VoicePack::normalizedKey(QFileInfo(filePath).completeBaseName());
}

// Repeats are dropped before sorting, so a path listed twice yields one clip.
QStringList uniqueSorted(const QStringList& files)
{
    QStringList taken;
    QSet<QString> seen;
    for (const QString& file : files) {
        if (!seen.contains(file)) {
            seen.insert(file);
            taken.append(file);
        }
    }
    NaturalOrder::sort(taken);
    return taken;
}

// The clip volume: scaled by the intensity under dynamic volume, from an eighth up to the full volume.
float intensityFactor(bool dynamicVolume, double intensity)
{
    return dynamicVolume ? static_cast<float>(intensity) * 0.875f + 0.125f : 1.0f;
}

} // namespace

// The last slap lies infinitely far back, so on the first slap the decay factor is 0 and the score
// becomes exactly 1. The search folders must be complete before loadPack, which scans them at
// once.
AudioPlayer::AudioPlayer(const QString& resourceFolder,
                         const QString& dataHome,
                         const QString& home,
                         AudioOutput& output,
                         const MonotonicClock& clock,
                         RandomIndex randomIndex,
                         std::size_t maximumPackBytes)
    : m_lastSlapTime(-std::numeric_limits<double>::infinity())
    , m_output(output)
    , m_clock(clock)
    , m_randomIndex(std::move(randomIndex))
    , m_scanner([](const QString& fileName) { return isAudioFile(fileName); })
    , m_clips(output, maximumPackBytes)
{
    m_voicePacksDirectory = cleanAbsolute(voicePacksDirectory(dataHome));
    QDir().mkpath(m_voicePacksDirectory);
    if (!resourceFolder.isEmpty())
        m_audioDirectories.append(cleanAbsolute(resourceFolder));
    m_audioDirectories.append(m_voicePacksDirectory);
    m_audioDirectories.append(cleanAbsolute(home + "/Music/Bonkly"));
    m_audioDirectories.append(cleanAbsolute(home + "/Desktop/thudbox/audio"));
    log("Audio search paths: " + m_audioDirectories.join(", "));
    loadPack(VoicePack("sexy"));
}

const QStringList& AudioPlayer::supportedExtensions()
{
    static const QStringList extensions = {"mp3", "wav", "m4a", "aiff", "aif"};
    return extensions;
}

// Judges by the name alone and ignores case, so "a.MP3" passes. The scan and the import share this
// test, so an imported clip has an extension the scan accepts.
bool AudioPlayer::isAudioFile(const QString& path)
{
    return supportedExtensions().contains(QFileInfo(path).suffix().toLower());
}

QString AudioPlayer::voicePacksDirectory(const QString& dataHome)
{
    return dataHome + "/Bonkly/VoicePacks";
}

// The engine sits behind a shared pointer so that copies of the returned function advance one
// sequence instead of repeating each other's numbers. The count must be at least 1, since the
// distribution needs an upper bound of 0 or more; the callers return early on an empty list.
AudioPlayer::RandomIndex AudioPlayer::systemRandomIndex()
{
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine](int count) { return std::uniform_int_distribution<int>(0, count - 1)(*engine); };
}

QStringList AudioPlayer::allAudioFiles() const
{
    QStringList found;
    for (const QString& folder : m_audioDirectories)
        m_scanner.scan(folder, found);
    m_scanner.forgetUnvisited();
    return found;
}

// The folders from the search folder that holds the file (its own name included) down to the file's folder.
// Folders above the search folder never count, so a home folder named like a pack claims nothing.
QStringList AudioPlayer::folderComponents(const QString& filePath) const
{
    const QString folder = QFileInfo(filePath).path();
    // The longest search folder that holds the file wins, so with nested search folders the
    // innermost one counts. The added '/' keeps a sibling such as "Bonkly2" from passing as part
    // of "Bonkly".
    const QString* root = nullptr;
    for (const QString& directory : m_audioDirectories) {
        const bool holds = folder == directory || folder.startsWith(directory + '/');
        if (holds && (!root || directory.size() > root->size()))
            root = &directory;
    }
    if (!root)
        return folder.split('/', Qt::SkipEmptyParts);
    // With the search folder /u/Music/Bonkly, the file /u/Music/Bonkly/a/b/x.wav gives "Bonkly",
    // "a", "b".
    QStringList components{QFileInfo(*root).fileName()};
    components += folder.sliced(root->size()).split('/', Qt::SkipEmptyParts);
    return components;
}

// Agent sounds lie below a "codex" folder; they are never voice-pack clips.
bool AudioPlayer::isAgentSound(const QString& filePath) const
{
    const QStringList components = folderComponents(filePath);
    return std::any_of(components.begin(), components.end(), [](const QString& component) {
        return VoicePack::normalizedKey(component) == "codex";
    });
}

// A file belongs to the pack when its stem begins with one of the name keys or when one of its
// folders equals a folder key. Stems match by prefix, so numbered clips count, while folder names
// must match whole.
QStringList AudioPlayer::files(const VoicePack& forPack, const QStringList& in) const
{
    QStringList folderKeys;
    for (const QString& folder : forPack.folderCandidates())
        folderKeys.append(VoicePack::normalizedKey(folder));
    // For comboHit the stem prefix "punch" replaces the pack's raw value. The folder keys also
    // serve as stem prefixes.
    QStringList nameKeys{
        VoicePack::normalizedKey(forPack.canonicalName() == "comboHit" ? QString("punch") : forPack.rawValue())};
    nameKeys += folderKeys;

    QStringList taken;
    for (const QString& file : in) {
        if (isAgentSound(file))
            continue;
        const QString stem = stemKey(file);
        const bool named =
            std::any_of(nameKeys.begin(), nameKeys.end(), [&](const QString& key) { return stem.startsWith(key); });
        const QStringList components = folderComponents(file);
        const bool inFolder = std::any_of(components.begin(), components.end(), [&](const QString& component) {
            return folderKeys.contains(VoicePack::normalizedKey(component));
        });
        if (named || inFolder)
            taken.append(file);
    }
    return uniqueSorted(taken);
}

// The whole path list is compared, so a file added, removed or renamed clears the pack list and
// the matched files together. A file changed in place leaves the memo valid, since nothing in it
// depends on content.
void AudioPlayer::refreshMemo(const QStringList& scanned) const
{
    if (m_memo.scanned != scanned)
        m_memo = ScanMemo{scanned, std::nullopt, std::nullopt, {}, {}};
}

// Packs come first from the folders that directly hold clips, then from the built-in packs with at
// least one matching file. The first identifier per canonical key wins, so a built-in pack already
// found as a folder is not listed twice.
QList<VoicePack> AudioPlayer::availablePacks() const
{
    const QStringList scanned = allAudioFiles();
    refreshMemo(scanned);
    if (m_memo.packs)
        return *m_memo.packs;
    QList<VoicePack> packs;
    QSet<QString> keys;
    const auto add = [&](const QString& identifier) {
        const QString key = VoicePack::normalizedKey(VoicePack(identifier).canonicalName());
        if (!keys.contains(key)) {
            keys.insert(key);
            packs.append(VoicePack(identifier));
        }
    };

    // Sorting first makes the kept spelling of a pack name depend on the natural order of the
    // paths and not on the order of the scan.
    QStringList sorted = scanned;
    NaturalOrder::sort(sorted);
    for (const QString& file : sorted) {
        const QString folderName = QFileInfo(file).dir().dirName();
        const QString folderKey = VoicePack::normalizedKey(folderName);
        // These folders are containers and not packs: a clip lying directly in Music/Bonkly or
        // thudbox/audio must not create a pack named after that folder. It can still count for a
        // built-in pack through its file name.
        if (folderKey == "audio" || folderKey == "resources" || folderKey == "bonkly" || isAgentSound(file))
            continue;
        add(VoicePack(folderName).canonicalName());
    }
    for (const VoicePack& pack : VoicePack::builtIn()) {
        if (!files(pack, scanned).isEmpty())
            add(pack.rawValue());
    }

    QStringList names;
    for (const VoicePack& pack : packs)
        names.append(pack.displayName());
    const std::vector<qsizetype> order = NaturalOrder::stableOrder(names);
    QList<VoicePack> ordered;
    for (const qsizetype index : order)
        ordered.append(packs[index]);
    // Callers get at least one pack even when the scan finds nothing.
    if (ordered.isEmpty())
        ordered.append(VoicePack("sexy"));
    m_memo.packs = ordered;
    return ordered;
}

// Each call scans the folders again, so new files are picked up even if the pack stays the same;
// the matching is repeated only when the path list or the pack changed. Zeroing the score makes
// the next slap start at 1, whatever the time since the last one.
void AudioPlayer::loadPack(const VoicePack& pack)
{
    m_currentPack = pack;
    m_escalationScore = 0.0;

    const QStringList scanned = allAudioFiles();
    refreshMemo(scanned);
    // An empty memo entry differs from every raw value, so the first load after a reset fills both
    // lists.
    if (m_memo.pack != pack.rawValue()) {
        m_memo.pack = pack.rawValue();
        m_memo.packFiles = files(pack, scanned);
        m_memo.announcerFiles = pack.rawValue() == "comboHit" ? announcerFiles(scanned) : QStringList();
    }
    loadPlayers(m_memo.packFiles, m_memo.announcerFiles);
    logLoaded();
}

// Groups 1 to 9: files named "<n>_..." or lying in a folder named "<n>", each group sorted; a file in
// several groups is listed once per group.
QStringList AudioPlayer::announcerFiles(const QStringList& scanned) const
{
    struct Candidate
    {
        QString file;
        QString name;
        QStringList folders;
    };
    std::vector<Candidate> candidates;
    for (const QString& file : scanned) {
        if (!isAgentSound(file))
            candidates.push_back({file, QFileInfo(file).fileName().toLower(), folderComponents(file)});
    }
    QStringList announcers;
    // The groups end up in one flat list that playSlap indexes by position: with two files in
    // group 1, the second is at index 1 and group 2 starts at index 2. A name such as "10_x.wav"
    // joins no group, as it does not begin with "1_".
    for (int group = 1; group <= 9; ++group) {
        const QString number = QString::number(group);
        QStringList matching;
        for (const Candidate& candidate : candidates) {
            if (candidate.name.startsWith(number + '_') || candidate.folders.contains(number))
                matching.append(candidate.file);
        }
        NaturalOrder::sort(matching);
        announcers += matching;
    }
    return announcers;
}

// Voices are rebuilt only when the sequence of decoded clips, compared by pointer, differs from
// the loaded one. m_loadedClips keeps those clips alive, so a new clip cannot turn up at an old
// address and pass for it.
void AudioPlayer::loadPlayers(const QStringList& packFiles, const QStringList& announcerFiles)
{
    const QStringList files = packFiles + announcerFiles;
    const std::vector<ClipCache::Clip> clips = m_clips.clips(files);
    std::vector<std::shared_ptr<const AudioClip>> loaded;
    for (const ClipCache::Clip& clip : clips)
        loaded.push_back(clip.clip);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const ClipCache::Clip& clip = clips[static_cast<std::size_t>(i)];
        // An announcer that fails to decode is skipped silently, but one left out for room is named.
        if (!clip.clip && (i < packFiles.size() || clip.leftOut))
            log("Failed to load " + QFileInfo(files[i]).fileName() + ": " + clip.error);
    }
    // The announcers follow the pack's own clips; the same clips split differently are other players.
    loaded.insert(loaded.begin() + packFiles.size(), nullptr);
    // Pack clips A, B with announcer C give A, B, null, C, while pack clip A with announcers B, C
    // gives A, null, B, C; the two differ, so the voices are rebuilt.
    if (loaded == m_loadedClips)
        return;

    m_players.clear();
    m_comboAnnouncerPlayers.clear();
    for (std::size_t i = 0; i < clips.size(); ++i) {
        // Failed clips leave no gap, so a voice's position can be lower than that of its file.
        if (!clips[i].clip)
            continue;
        Players& players = i < static_cast<std::size_t>(packFiles.size()) ? m_players : m_comboAnnouncerPlayers;
        players.push_back(m_output.voice(clips[i].clip));
    }
    m_loadedClips = std::move(loaded);
}

// Loads straight from the output, outside the clip cache that serves the packs. Null means
// failure, and loadCodexPlayers drops it.
std::shared_ptr<AudioVoice> AudioPlayer::prepareCodexPlayer(const QString& file)
{
    QString error;
    std::shared_ptr<AudioVoice> player = m_output.load(file, &error);
    if (!player)
        log("Failed to load Codex sound " + QFileInfo(file).fileName() + ": " + error);
    return player;
}

// Counts voices and not files, so clips that failed to load are not included.
void AudioPlayer::logLoaded() const
{
    const QString name = m_currentPack.displayName();
    if (m_players.empty()) {
        log("No audio files found for '" + name + "'");
        return;
    }
    QString line = "Loaded " + QString::number(m_players.size()) + " sounds for '" + name + "'";
    if (!m_comboAnnouncerPlayers.empty())
        line += " + " + QString::number(m_comboAnnouncerPlayers.size()) + " combo clips";
    log(line);
}

// For these packs a run of slaps climbs through the sorted clips instead of picking one at random.
bool AudioPlayer::escalates() const
{
    const QString canonical = m_currentPack.canonicalName();
    return canonical.startsWith("sexy") || canonical == "yamete";
}

// The score halves over each half-life and every slap adds 1: a second slap one half-life after
// the first gives 1 * 0.5 + 1 = 1.5, an immediate one almost 2. Without loaded clips the slap is
// not counted at all.
void AudioPlayer::playSlap(bool dynamicVolume, double intensity, float volume)
{
    if (m_players.empty())
        return;
    // A monotonic clock: a wall clock set back would make the elapsed time negative and the score explode.
    const double now = m_clock.now();
    m_escalationScore = m_escalationScore * std::exp2(-(now - m_lastSlapTime) / m_escalationDecayHalfLife) + 1.0;
    m_lastSlapTime = now;

    const int count = static_cast<int>(m_players.size());
    int index = 0;
    if (escalates() && count >= 2) {
        // The position rises quickly at first and then flattens: with 10 clips, score 1 gives
        // index 0, and score 3 gives (1 - e^-0.4) * 10 = 3.3, so index 3. For very high scores
        // climb can round up to count, which the min brings back to the last clip.
        const double climb = (1.0 - std::exp(-(m_escalationScore - 1.0) / 5.0)) * count;
        index = std::min(count - 1, static_cast<int>(climb));
    } else {
        // An escalating pack with a single clip also comes here, where a count of 1 leaves only
        // index 0.
        index = m_randomIndex(count);
    }
    m_players[static_cast<std::size_t>(index)]->play(intensityFactor(dynamicVolume, intensity) * volume);

    const int announcers = static_cast<int>(m_comboAnnouncerPlayers.size());
    if (m_currentPack.rawValue() == "comboHit" && announcers >= 1) {
        // A score from 1 to below 2 selects the first announcer, from 2 to below 3 the second, and
        // past the end the last one repeats. It plays along with the slap's own clip, without the
        // intensity factor.
        const int announcer = std::min(announcers - 1, static_cast<int>(std::floor(m_escalationScore)) - 1);
        if (announcer >= 0)
            m_comboAnnouncerPlayers[static_cast<std::size_t>(announcer)]->play(volume * 0.7f);
    }
}

// Leaves the escalation score and the last slap time alone, so it does not count as a slap.
void AudioPlayer::playRandom(float volume)
{
    if (m_players.empty())
        return;
    m_players[static_cast<std::size_t>(m_randomIndex(static_cast<int>(m_players.size())))]->play(volume);
}

// Returns true once a voice has been told to play, and false if the category yields no loadable
// file.
bool AudioPlayer::playCodexSound(CodexSoundPackID pack, const CodexHookSound& sound, bool dynamicVolume, float volume)
{
    const QString packName = rawValue(pack).toString();
    const QString key = packName + ":" + sound.category;
    // An empty list is cached as well, so a category without sounds is searched for once, and
    // later calls that find the entry just log and return false. The entries do not depend on the
    // current voice pack, so loadPack leaves them in place.
    auto cached = m_codexPlayers.find(key);
    if (cached == m_codexPlayers.end())
        cached = m_codexPlayers.emplace(key, loadCodexPlayers(pack, sound.category)).first;
    const Players& players = cached->second;
    if (players.empty()) {
        log("No Codex sound found for " + packName + "/" + sound.category);
        return false;
    }
    const int index = m_randomIndex(static_cast<int>(players.size()));
    // The multiplier can push the product above full volume, hence the cap: 1.5 * 0.8 * 1 = 1.2
    // plays at 1.
    const float playVolume =
        std::min(sound.volumeMultiplier * volume * intensityFactor(dynamicVolume, sound.intensity), 1.0f);
    players[static_cast<std::size_t>(index)]->play(playVolume);
    return true;
}

AudioPlayer::Players AudioPlayer::loadCodexPlayers(CodexSoundPackID pack, const QString& category)
{
    Players players;
    for (const QString& file : codexSoundFiles(pack, category, allAudioFiles())) {
        if (auto player = prepareCodexPlayer(file))
            players.push_back(std::move(player));
    }
    return players;
}

// Laid out as codex / pack folder / optional category folder / file; the last "codex" folder decides.
QStringList AudioPlayer::codexSoundFiles(CodexSoundPackID pack, const QString& category, const QStringList& files) const
{
    const QString packKey = VoicePack::normalizedKey(rawValue(pack));
    const QString categoryKey = VoicePack::normalizedKey(category);
    QStringList taken;
    for (const QString& file : files) {
        QStringList keys;
        for (const QString& component : folderComponents(file))
            keys.append(VoicePack::normalizedKey(component));
        // The folder after "codex" names the pack and the one after that the category. A file
        // directly in "codex" has no pack folder and is skipped.
        const qsizetype codex = keys.lastIndexOf("codex");
        if (codex < 0 || codex + 1 >= keys.size() || keys[codex + 1] != packKey)
            continue;
        const QString categoryFolder = codex + 2 < keys.size() ? keys[codex + 2] : QString();
        const QString stem = stemKey(file);
        // A matching category folder takes in its files whatever their names; otherwise the stem
        // decides. For the key "done", the stem keys "done", "done.2" and "done01" match, but
        // "done1" and "doneall" do not, so a category whose name merely begins with this one is
        // kept apart.
        if (categoryFolder == categoryKey || stem == categoryKey || stem.startsWith(categoryKey + '.') ||
            stem.startsWith(categoryKey + '0'))
            taken.append(file);
    }
    return uniqueSorted(taken);
}

namespace {

// Takes whole code points, so a letter that QString stores as two units is classified as one
// character.
bool isSlugCharacter(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// The text trimmed, with every run of characters other than letters, marks and digits (of any script)
// turned into one "-", and none at either end.
QString slug(const QString& text)
{
    QString joined;
    bool pendingDash = false;
    for (const char32_t codePoint : text.trimmed().toUcs4()) {
        if (!isSlugCharacter(codePoint)) {
            // A separator is only remembered here, and the dash is written once another slug
            // character follows, so none ends the text. The isEmpty test prevents one at the
            // start: "!Big -- Hit!" becomes "Big-Hit".
            pendingDash = !joined.isEmpty();
            continue;
        }
        if (pendingDash)
            joined += u'-';
        pendingDash = false;
        joined += QString::fromUcs4(&codePoint, 1);
    }
    return joined;
}

// Uses Qt's file name encoding, so std::filesystem reaches the same file as the QFileInfo checks.
std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString reason(const std::error_code& error)
{
    return QString::fromLocal8Bit(error.message());
}

// exists() follows links and is false for a dangling one; the link test makes such a name count as
// taken too.
bool existsAt(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

// Text such as "!!!" leaves an empty slug. Without the fallback, an import under that name would
// have no folder name of its own.
QString AudioPlayer::packSlug(const QString& text)
{
    const QString result = slug(text).toLower();
    return result.isEmpty() ? QStringLiteral("custom-pack") : result;
}

// Unlike packSlug, this keeps upper and lower case.
QString AudioPlayer::fileSlug(const QString& text)
{
    const QString result = slug(text);
    return result.isEmpty() ? QStringLiteral("sound") : result;
}

QString AudioPlayer::errorDescription(ImportError error)
{
    switch (error) {
    case ImportError::noAudioFiles:
        return QStringLiteral("Choose at least one MP3, WAV, M4A, AIFF, or AIF file.");
    case ImportError::cannotCreateDestination:
        return QStringLiteral("Bonkly could not create a folder for this voice pack.");
    }
    return {};
}

// A candidate must be free on disk and as a pack key: a pack can lie in another search folder, and
// an import sharing its key would merge with it in availablePacks. If "my-pack" is taken, "My
// Pack" becomes "my-pack-2".
QString AudioPlayer::uniquePackFolderName(const QString& packName) const
{
    const QString base = packSlug(packName);
    QSet<QString> taken;
    for (const VoicePack& pack : availablePacks())
        taken.insert(VoicePack::normalizedKey(pack.canonicalName()));
    for (int suffix = 1;; ++suffix) {
        const QString candidate = suffix == 1 ? base : base + '-' + QString::number(suffix);
        if (!existsAt(m_voicePacksDirectory + '/' + candidate) &&
            !taken.contains(VoicePack::normalizedKey(VoicePack(candidate).canonicalName())))
            return candidate;
    }
}

// Files without a supported extension are dropped, and at least one must remain. Errors reported
// by the file system come back as a message without an ImportError, and the first failed copy ends
// the import. Success returns the pack without loading it, so the current voices stay until
// loadPack is called.
AudioPlayer::ImportResult AudioPlayer::importVoicePack(const QString& named, const QStringList& files)
{
    QStringList kept;
    for (const QString& file : files) {
        if (isAudioFile(QFileInfo(file).fileName()))
            kept.append(file);
    }
    if (kept.isEmpty())
        return {std::nullopt, ImportError::noAudioFiles, errorDescription(ImportError::noAudioFiles)};

    const QString folderName = uniquePackFolderName(named);
    const QString destination = m_voicePacksDirectory + '/' + folderName;
    std::error_code error;
    std::filesystem::create_directories(fsPath(destination), error);
    if (error)
        return {std::nullopt, std::nullopt, "Could not create the folder " + destination + ": " + reason(error)};
    if (!std::filesystem::is_directory(fsPath(destination), error) || error)
        return {
            std::nullopt, ImportError::cannotCreateDestination, errorDescription(ImportError::cannotCreateDestination)};

    NaturalOrder::sort(kept);
    // The number records the natural order of the sources, so the clips keep it although slugs
    // change their names: "Big Hit!.MP3" in first place becomes "00_Big-Hit.mp3". From 100 on the
    // number simply takes three digits.
    for (qsizetype number = 0; number < kept.size(); ++number) {
        const QFileInfo source(kept[number]);
        const QString extension = source.suffix().toLower();
        const QString base = destination + '/' + QString::number(number).rightJustified(2, u'0') + '_' +
                             fileSlug(source.completeBaseName());
        QString target = base + '.' + extension;
        for (int suffix = 2; existsAt(target); ++suffix)
            target = base + '-' + QString::number(suffix) + '.' + extension;
        // Copied under a temporary name, so a copy cut short (a full disk) never looks like a clip.
        const std::optional<std::string> failure = AtomicFileWriter::copyFile(
            QFile::encodeName(source.filePath()).toStdString(), QFile::encodeName(target).toStdString());
        if (failure)
            return {std::nullopt,
                    std::nullopt,
                    "Could not copy " + source.fileName() + ": " + QString::fromLocal8Bit(*failure)};
    }

    // Built from the folder name and not from the name passed in, because later scans identify the
    // pack by its folder.
    const VoicePack pack(folderName);
    log("Imported " + QString::number(kept.size()) + " files for '" + pack.displayName() + "'");
    return {pack, std::nullopt, {}};
}

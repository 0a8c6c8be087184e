// Voice-pack loading as the settings application sees it: listing the packs and loading the chosen one with
// nothing changed (every settings change does this on the main thread), loading each built-in pack when it is
// not in memory, and loading a user pack of ten 60-second WAV files, with the memory its decoded audio takes,
// and a pack past the memory bound of one load.
#include "common/MonotonicClock.h"
#include "engine/reactions/AudioPlayer.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/SinkAudioOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>

namespace {

const QString resources = QStringLiteral(BONKLY_RESOURCES);
constexpr int longClips = 10;
constexpr int longClipSeconds = 60;
const char* const longPack = "long-takes";

double steadyNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QByteArray littleEndian(quint32 value, int bytes)
{
    value = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&value), bytes);
}

// A 16-bit PCM WAV file of `samples` (interleaved, little-endian).
void writeWav(const QString& path, int rate, int channels, const QByteArray& samples)
{
    const int frameBytes = 2 * channels;
    const QByteArray header = "RIFF" + littleEndian(36 + samples.size(), 4) + "WAVEfmt " + littleEndian(16, 4) +
                              littleEndian(1, 2) + littleEndian(channels, 2) + littleEndian(rate, 4) +
                              littleEndian(rate * frameBytes, 4) + littleEndian(frameBytes, 2) + littleEndian(16, 2) +
                              "data" + littleEndian(samples.size(), 4);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(header + samples);
}

// An 8 kHz mono file of `seconds`: small on disk, a full minute (11.5 MB) once decoded.
void writeLowRateClip(const QString& path, int seconds)
{
    constexpr int rate = 8000;
    QByteArray samples(qsizetype(rate) * seconds * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(samples.data());
    for (qsizetype i = 0; i < samples.size() / 2; ++i)
        out[i] = qToLittleEndian(static_cast<qint16>(8000.0 * std::sin(double(i) * 0.05)));
    writeWav(path, rate, 1, samples);
}

// A CD-format file (44.1 kHz, 16-bit stereo), so loading it resamples as a typical user file does.
void writeLongClip(const QString& path, int seed)
{
    constexpr int rate = 44100;
    const qsizetype frames = qsizetype(rate) * longClipSeconds;
    QByteArray samples(frames * 4, Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(samples.data());
    for (qsizetype i = 0; i < frames; ++i) {
        const auto value = static_cast<qint16>(8000.0 * std::sin(double(i) * (0.01 + 0.001 * seed)));
        out[2 * i] = qToLittleEndian(value);
        out[2 * i + 1] = qToLittleEndian(value);
    }
    writeWav(path, rate, 2, samples);
}

// Resident and peak resident memory in bytes, from the kernel's own accounting.
long long statusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stoll(line.substr(field.size() + 1)) * 1024;
    }
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Folders
{
    QTemporaryDir home;
    SteadyClock clock;
    SinkAudioOutput output;

    QString dataHome() const { return home.path() + "/data"; }

    void addLongPack() const
    {
        const QString folder = AudioPlayer::voicePacksDirectory(dataHome()) + "/" + longPack;
        QDir().mkpath(folder);
        for (int i = 0; i < longClips; ++i)
            writeLongClip(folder + QString("/take %1.wav").arg(i + 1), i);
    }

    std::unique_ptr<AudioPlayer> player()
    {
        return std::make_unique<AudioPlayer>(resources, dataHome(), home.path(), output, clock);
    }
};

// The voice-pack part of one settings application: list the packs, then load the chosen one again.
void BM_SettingsApplicationPackUnchanged(benchmark::State& state, const char* pack)
{
    Folders folders;
    folders.addLongPack();
    const auto player = folders.player();
    player->loadPack(VoicePack(pack));
    for (auto _ : state) {
        benchmark::DoNotOptimize(player->availablePacks());
        player->loadPack(VoicePack(pack));
    }
}
BENCHMARK_CAPTURE(BM_SettingsApplicationPackUnchanged, sexy, "sexy")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SettingsApplicationPackUnchanged, tenLongClips, longPack)->Unit(benchmark::kMicrosecond);

// Each iteration first loads another pack, so the measured pack is never in memory.
void BM_LoadPackNotInMemory(benchmark::State& state, const char* pack)
{
    Folders folders;
    const auto player = folders.player();
    for (auto _ : state) {
        player->loadPack(VoicePack(std::string_view(pack) == "pain" ? "halo" : "pain"));
        const double start = steadyNow();
        player->loadPack(VoicePack(pack));
        state.SetIterationTime(steadyNow() - start);
    }
}
BENCHMARK_CAPTURE(BM_LoadPackNotInMemory, sexy, "sexy")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadPackNotInMemory, sexyBritish, "sexy - british")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadPackNotInMemory, sexyIndian, "sexy - indian")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadPackNotInMemory, yamete, "yamete")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadPackNotInMemory, halo, "halo")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadPackNotInMemory, comboHit, "comboHit")->UseManualTime()->Unit(benchmark::kMillisecond);

// Ten 60-second clips. Memory: the decoded audio itself, and what the first load adds to the resident set at
// its peak and once done (later loads reuse memory the allocator kept, so only the first one tells).
void BM_LoadTenLongClips(benchmark::State& state)
{
    Folders folders;
    folders.addLongPack();
    const auto player = folders.player();
    double decoded = 0;
    for (const QFileInfo& file :
         QDir(AudioPlayer::voicePacksDirectory(folders.dataHome()) + "/" + longPack).entryInfoList(QDir::Files)) {
        QString error;
        const auto clip = AudioDecoder::decode(file.filePath(), &error);
        decoded += clip ? double(clip->samples.size() * sizeof(clip->samples[0])) : 0.0;
    }
    bool first = true;
    for (auto _ : state) {
        player->loadPack(VoicePack("pain"));
        const long long before = statusBytes("VmRSS");
        resetPeak();
        const double start = steadyNow();
        player->loadPack(VoicePack(longPack));
        state.SetIterationTime(steadyNow() - start);
        if (first) {
            state.counters["first_peak_MB"] = double(statusBytes("VmHWM") - before) / 1e6;
            state.counters["first_kept_MB"] = double(statusBytes("VmRSS") - before) / 1e6;
            first = false;
        }
    }
    state.counters["decoded_MB"] = decoded / 1e6;
}
BENCHMARK(BM_LoadTenLongClips)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// A pack of 64 clips of 70 seconds, 737 MB once decoded: what one load keeps and takes at its peak stays
// near the bound of one pack (512 MiB), whatever the pack holds.
void BM_LoadPackPastTheMemoryBound(benchmark::State& state)
{
    constexpr int clips = 64;
    Folders folders;
    const QString folder = AudioPlayer::voicePacksDirectory(folders.dataHome()) + "/oversized";
    QDir().mkpath(folder);
    for (int i = 0; i < clips; ++i)
        writeLowRateClip(folder + QString("/take %1.wav").arg(i + 1), 70);
    const auto player = folders.player();
    for (auto _ : state) {
        player->loadPack(VoicePack("pain"));
        const long long before = statusBytes("VmRSS");
        resetPeak();
        const double start = steadyNow();
        player->loadPack(VoicePack("oversized"));
        state.SetIterationTime(steadyNow() - start);
        state.counters["peak_MB"] = double(statusBytes("VmHWM") - before) / 1e6;
        state.counters["kept_MB"] = double(statusBytes("VmRSS") - before) / 1e6;
        state.counters["bound_MB"] = double(ClipCache::maximumBytes) / 1e6;
    }
}
BENCHMARK(BM_LoadPackPastTheMemoryBound)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

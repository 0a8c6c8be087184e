// Slap-to-sound latency of the sound output alone: from the play call to the first loud sample on a null
// sink's monitor, that is when the sound server received the samples (a real device adds its own output
// latency on top, the same for every player). Compared in the same run with Qt's QSoundEffect (its player
// for short effects) and QMediaPlayer on the same clip, each started from silence and over a clip that is
// still sounding, as when the user slaps again. Also loadPack time for every built-in pack.
#include "common/MonotonicClock.h"
#include "engine/reactions/AudioPlayer.h"
#include "platform/audio/SinkAudioOutput.h"
#include "support/PulseNullSink.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QProcess>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QString resources = QStringLiteral(BONKLY_RESOURCES);
const QString clip = resources + "/audio/pain/01.wav";
// The clip already sounding: long, and so quiet on the monitor that only the new clip counts as loud.
const QString soundingClip = resources + "/audio/halo/05.wav";
constexpr float soundingVolume = 0.004f;
constexpr double soundingLead = 0.1; // the sounding clip has filled every buffer by then
constexpr int plays = 60;
constexpr double gapSeconds = 0.6; // longer than the clip

PulseNullSink* sink = nullptr;

enum class Start
{
    fromSilence,
    overSoundingClip
};

double steadyNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs the event loop, as the program's main thread does, for `seconds`.
void pause(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// When the first loud frame after `start` reached the monitor; the event loop runs meanwhile, since Qt's
// players need it.
std::optional<double> heardAfter(double start)
{
    std::optional<double> heard = sink->waitForSound(start, 0.0002);
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        heard = sink->waitForSound(start, 0.0002);
        if (heard || steadyNow() - start > 2.0)
            loop.quit();
    });
    if (!heard) {
        poll.start(1);
        loop.exec();
    }
    return heard;
}

void report(benchmark::State& state, std::vector<double> latencies, int missed)
{
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) {
        return latencies.empty() ? 0.0 : latencies[static_cast<std::size_t>((latencies.size() - 1) * q)] * 1e3;
    };
    state.counters["p10_ms"] = at(0.1);
    state.counters["median_ms"] = at(0.5);
    state.counters["p90_ms"] = at(0.9);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = at(1.0);
    state.counters["missed"] = missed;
}

struct Player
{
    std::function<void()> prepare; // untimed, before each play; may be empty
    std::function<void()> startSounding;
    std::function<void()> play;
    std::function<void()> afterPlay; // may be empty
};

// Times `play` to the monitor, with `startSounding` run first for the clip-over-a-sounding-clip case.
void measure(benchmark::State& state, Start start, const Player& player)
{
    const auto& [prepare, startSounding, play, afterPlay] = player;
    std::vector<double> latencies;
    int missed = 0;
    for (auto _ : state) {
        if (prepare)
            prepare();
        if (start == Start::overSoundingClip) {
            startSounding();
            pause(soundingLead);
        }
        const double started = steadyNow();
        play();
        const auto heard = heardAfter(started);
        state.SetIterationTime(heard ? *heard - started : 2.0);
        heard ? latencies.push_back(*heard - started) : void(++missed);
        pause(gapSeconds);
        if (afterPlay)
            afterPlay();
    }
    report(state, latencies, missed);
}

struct Folders
{
    QTemporaryDir home;
    SteadyClock clock;
};

void BM_SlapToSound(benchmark::State& state, Start start)
{
    Folders folders;
    SinkAudioOutput output;
    AudioPlayer player(
        resources, folders.home.path() + "/data", folders.home.path(), output, folders.clock, [](int) { return 0; });
    player.loadPack(VoicePack("pain"));
    const std::shared_ptr<AudioVoice> sounding = output.load(soundingClip, nullptr);
    measure(
        state, start, {{}, [&] { sounding->play(soundingVolume); }, [&] { player.playSlap(false, 1.0, 1.0f); }, {}});
}
BENCHMARK_CAPTURE(BM_SlapToSound, fromSilence, Start::fromSilence)
    ->UseManualTime()
    ->Iterations(plays)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SlapToSound, overSoundingClip, Start::overSoundingClip)
    ->UseManualTime()
    ->Iterations(plays)
    ->Unit(benchmark::kMillisecond);

// A long steady tone, loud on the monitor from start to end: every quiet run inside it is an underrun of the
// output stream, heard as a gap.
std::shared_ptr<const AudioClip> tone(double seconds)
{
    auto clip = std::make_shared<AudioClip>();
    const auto frames = static_cast<std::size_t>(seconds * AudioClip::sampleRate);
    clip->samples.resize(frames * AudioClip::channelCount);
    for (std::size_t i = 0; i < frames; ++i) {
        const double phase = 2 * M_PI * 440.0 * static_cast<double>(i) / AudioClip::sampleRate;
        const auto sample = static_cast<std::int16_t>(12000 * std::sin(phase));
        clip->samples[2 * i] = sample;
        clip->samples[2 * i + 1] = static_cast<std::int16_t>(sample >= 0 ? 12000 : -12000);
    }
    return clip;
}

void BM_ToneGaps(benchmark::State& state)
{
    constexpr double toneSeconds = 3.0;
    constexpr std::size_t gapFrames = AudioClip::sampleRate / 2000; // 0.5 ms
    SinkAudioOutput output;
    const std::shared_ptr<AudioVoice> voice = output.voice(tone(toneSeconds));
    std::size_t gaps = 0;
    for (auto _ : state) {
        const double started = steadyNow();
        voice->play(1.0f);
        pause(toneSeconds + 0.3);
        gaps += sink->quietRuns(started, gapFrames);
    }
    state.counters["gaps"] = static_cast<double>(gaps);
}
BENCHMARK(BM_ToneGaps)->Iterations(3)->Unit(benchmark::kSecond);

// QSoundEffect reads plain PCM WAV only; the clips are IMA ADPCM, so it gets the same sound re-encoded.
QString pcmCopy(const QString& path, const QTemporaryDir& folder)
{
    const QString copy = folder.filePath(QFileInfo(path).fileName());
    QProcess::execute("sox", {path, "-b", "16", "-e", "signed-integer", copy});
    return copy;
}

bool waitUntilReady(const QSoundEffect& effect)
{
    const double loading = steadyNow();
    while (effect.status() != QSoundEffect::Ready && steadyNow() - loading < 10.0)
        pause(0.01);
    return effect.status() == QSoundEffect::Ready;
}

// A new pair of effects for every play: Qt 6.4's QSoundEffect stops sounding after a few plays of one object
// on this machine, and loading is left out of the time.
void BM_QSoundEffect(benchmark::State& state, Start start)
{
    QTemporaryDir folder;
    const QUrl effectFile = QUrl::fromLocalFile(pcmCopy(clip, folder));
    const QUrl soundingFile = QUrl::fromLocalFile(pcmCopy(soundingClip, folder));
    std::unique_ptr<QSoundEffect> effect;
    std::unique_ptr<QSoundEffect> sounding;
    const auto load = [](const QUrl& file, float volume) {
        auto loaded = std::make_unique<QSoundEffect>();
        loaded->setSource(file);
        loaded->setVolume(volume);
        return waitUntilReady(*loaded) ? std::move(loaded) : nullptr;
    };
    bool loaded = true;
    measure(state,
            start,
            {[&] {
                 sounding.reset();
                 effect = load(effectFile, 1.0f);
                 sounding = load(soundingFile, soundingVolume);
                 loaded = loaded && effect && sounding;
             },
             [&] {
                 if (sounding)
                     sounding->play();
             },
             [&] {
                 if (effect)
                     effect->play();
             },
             {}});
    if (!loaded)
        state.SkipWithError("QSoundEffect did not load the clips");
}
BENCHMARK_CAPTURE(BM_QSoundEffect, fromSilence, Start::fromSilence)
    ->UseManualTime()
    ->Iterations(plays)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QSoundEffect, overSoundingClip, Start::overSoundingClip)
    ->UseManualTime()
    ->Iterations(plays)
    ->Unit(benchmark::kMillisecond);

void BM_QMediaPlayerBaseline(benchmark::State& state)
{
    QAudioOutput audioOutput;
    QMediaPlayer player;
    player.setAudioOutput(&audioOutput);
    player.setSource(QUrl::fromLocalFile(clip));
    const double loading = steadyNow();
    while (player.mediaStatus() != QMediaPlayer::LoadedMedia && steadyNow() - loading < 10.0)
        pause(0.01);
    measure(state,
            Start::fromSilence,
            {{},
             {},
             [&] {
                 player.setPosition(0);
                 player.play();
             },
             [&] {
                 player.stop();
                 pause(0.1);
             }});
}
BENCHMARK(BM_QMediaPlayerBaseline)->UseManualTime()->Iterations(plays)->Unit(benchmark::kMillisecond);

void BM_LoadPack(benchmark::State& state, const char* pack)
{
    Folders folders;
    SinkAudioOutput output;
    AudioPlayer player(resources, folders.home.path() + "/data", folders.home.path(), output, folders.clock);
    for (auto _ : state)
        player.loadPack(VoicePack(pack));
}
BENCHMARK_CAPTURE(BM_LoadPack, sexy, "sexy")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadPack, yamete, "yamete")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadPack, halo, "halo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadPack, comboHit, "comboHit")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    PulseNullSink nullSink; // before the first audio client of the process
    if (!nullSink.isRunning() || !nullSink.startRecording()) {
        fprintf(stderr, "null sink unavailable: %s\n", nullSink.failure().c_str());
        return 1;
    }
    sink = &nullSink;
    // The FFmpeg media backend plays through the sound server directly; the GStreamer one needs a plugin
    // this machine lacks.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QCoreApplication app(argc, argv);
    printf("Latency is measured to the null sink's monitor: the time at which the sound server received the "
           "samples.\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Slap-to-sound latency: from the playSlap call to the first loud sample on a null sink's monitor, against
// QMediaPlayer playing the same clip in the same run; and loadPack time for every built-in pack.
#include "common/MonotonicClock.h"
#include "engine/reactions/AudioPlayer.h"
#include "platform/audio/SinkAudioOutput.h"
#include "support/PulseNullSink.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

const QString resources = QStringLiteral(BONKLY_RESOURCES);
const QString clip = resources + "/audio/pain/01.wav";
constexpr int plays = 60;
constexpr double gapSeconds = 1.0; // longer than the clip, so every play starts from silence

PulseNullSink* sink = nullptr;

double steadyNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void pause(double seconds)
{
    const double until = steadyNow() + seconds;
    while (steadyNow() < until) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

void report(benchmark::State& state, std::vector<double> latencies, int missed)
{
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) { return latencies.empty() ? 0.0 : latencies[(latencies.size() - 1) * q] * 1e3; };
    state.counters["median_ms"] = at(0.5);
    state.counters["p10_ms"] = at(0.1);
    state.counters["p90_ms"] = at(0.9);
    state.counters["max_ms"] = at(1.0);
    state.counters["missed"] = missed;
}

struct Folders
{
    QTemporaryDir home;
    SteadyClock clock;
};

void BM_SlapToSound(benchmark::State& state)
{
    Folders folders;
    SinkAudioOutput output;
    AudioPlayer player(
        resources, folders.home.path() + "/data", folders.home.path(), output, folders.clock, [](int) { return 0; });
    player.loadPack(VoicePack("pain"));
    std::vector<double> latencies;
    int missed = 0;
    for (auto _ : state) {
        const double start = steadyNow();
        player.playSlap(false, 1.0, 1.0f);
        const auto heard = sink->waitForSound(start, 2.0);
        state.SetIterationTime(heard ? *heard - start : 2.0);
        heard ? latencies.push_back(*heard - start) : void(++missed);
        pause(gapSeconds);
    }
    report(state, latencies, missed);
}
BENCHMARK(BM_SlapToSound)->UseManualTime()->Iterations(plays)->Unit(benchmark::kMillisecond);

void BM_QMediaPlayerBaseline(benchmark::State& state)
{
    QAudioOutput audioOutput;
    QMediaPlayer player;
    player.setAudioOutput(&audioOutput);
    player.setSource(QUrl::fromLocalFile(clip));
    const double loading = steadyNow();
    while (player.mediaStatus() != QMediaPlayer::LoadedMedia && steadyNow() - loading < 10.0)
        pause(0.01);
    std::vector<double> latencies;
    int missed = 0;
    for (auto _ : state) {
        const double start = steadyNow();
        player.setPosition(0);
        player.play();
        std::optional<double> heard;
        while (!heard && steadyNow() - start < 2.0) {
            QCoreApplication::processEvents();
            heard = sink->waitForSound(start, 0.0005);
        }
        state.SetIterationTime(heard ? *heard - start : 2.0);
        heard ? latencies.push_back(*heard - start) : void(++missed);
        pause(gapSeconds);
        player.stop();
        pause(0.1);
    }
    report(state, latencies, missed);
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

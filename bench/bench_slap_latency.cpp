// Slap to sound through the real reader, detector and controller, from the report that completes a slap
// arriving at the motion sensor's device (a FIFO standing in for hidraw). A feeder thread writes the reports
// while the main thread sleeps in its event loop, as the program's does, so the wake-up of the main thread
// is paid. BM_ReportToPlayLatency stops at the player's play call (1,000 slaps); BM_ReportToSound goes on
// through the real audio player and sound output to the first loud sample on a null sink's monitor, that is
// when the sound server received the samples, from silence and over a clip that is still sounding.
#include "analytics/AnalyticsLite.h"
#include "common/MonotonicClock.h"
#include "engine/controller/AccelerometerReaderAdapter.h"
#include "engine/controller/AudioPlayerAdapter.h"
#include "engine/controller/SlapController.h"
#include "engine/settings/Notifications.h"
#include "engine/settings/SettingsStore.h"
#include "platform/audio/SinkAudioOutput.h"
#include "platform/defaults/IniUserDefaults.h"
#include "platform/hid/HidrawService.h"
#include "support/DiagnosticsCapture.h"
#include "support/FakeHidrawTree.h"
#include "support/PulseNullSink.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QString resources = QStringLiteral(BONKLY_RESOURCES);
constexpr int slaps = 1000;
constexpr int soundedSlaps = 150;      // each waits for its clip to end, so fewer
constexpr double clipGapSeconds = 0.6; // longer than the pack's first clip
// The clip already sounding: long, and so quiet on the monitor that only the slap's clip counts as loud.
const QString soundingClip = resources + "/audio/halo/05.wav";
constexpr float soundingVolume = 0.004f;
constexpr double soundingLead = 0.1;
constexpr int warmupReports = 700;
constexpr int restBetweenSlaps = 150; // beyond the refractory time
constexpr double spikeZ = 1 + 2.5 / 0.9975;

PulseNullSink* sink = nullptr;

double steadySeconds(Clock::time_point time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

struct TimedPlayer final : ReactionPlayer
{
    void loadPack(const VoicePack&) override {}
    void playSlap(bool, double, float) override
    {
        playedAt = Clock::now();
        played.fetch_add(1, std::memory_order_release);
        played.notify_one();
    }
    void playRandom(float) override {}
    bool playCodexSound(CodexSoundPackID, const CodexHookSound&, bool, float) override { return true; }

    Clock::time_point playedAt;
    std::atomic<int> played{0};
};

// The real reader, counting the samples it hands on, so the feeder can write one report at a time: a FIFO,
// unlike a hidraw node, would merge reports written back to back into one read.
struct CountingSensor final : MotionSensor
{
    explicit CountingSensor(HidService& hid)
        : reader(hid)
    {}

    bool start() override { return reader.start(); }
    bool isDeviceUnreadable() const override { return reader.isDeviceUnreadable(); }
    void stop() override { reader.stop(); }
    void setOnSample(SampleCallback onSample) override
    {
        reader.setOnSample([this, onSample = std::move(onSample)](double x, double y, double z) {
            onSample(x, y, z);
            delivered.fetch_add(1, std::memory_order_release);
            delivered.notify_one();
        });
    }

    AccelerometerReaderAdapter reader;
    std::atomic<long> delivered{0};
};
struct IdleUSB final : USBEventSource
{
    void start() override {}
    void stop() override {}
    void setOnUSBEvent(EventCallback) override {}
};

struct AbsentLid final : LidSensor
{
    bool start() override { return false; }
    void stop() override {}
    bool foundStandardDevice() const override { return false; }
    QString statusMessage() const override { return {}; }
    void setOnSample(SampleCallback) override {}
};

struct SilentEffect final : ReactionEffect
{
    void trigger(double) override {}
    double intensityMultiplier() const override { return 1; }
    void setIntensityMultiplier(double) override {}
};

struct NoAction final : SlapActionHandler
{
    void run(const SlapActionRule&, SlapActionTrigger) override {}
};

struct NoAnalytics final : AnalyticsSink
{
    void track(const AnalyticsEvent&) override {}
};

std::vector<std::uint8_t> report(double zInG)
{
    std::vector<std::uint8_t> bytes(18, 0);
    const auto z = static_cast<std::int32_t>(zInG * 65536);
    std::memcpy(bytes.data() + 14, &z, 4);
    return bytes;
}

double decoded(double zInG)
{
    return static_cast<std::int32_t>(zInG * 65536) / 65536.0;
}

// For each slap of the stream, how many rest reports after its spike the detector takes to report it:
// found by running the same stream through a detector of the same configuration. Empty when a slap of the
// stream would not be reported.
std::vector<int> reportsAfterSpikeToSlap(const DetectorConfig& config)
{
    SlapDetector detector(config);
    int slapsSeen = 0;
    detector.setOnSlap([&slapsSeen](const SlapEvent&) { ++slapsSeen; });
    for (int i = 0; i < warmupReports; ++i)
        detector.process(0, 0, decoded(1));
    std::vector<int> after(slaps, -1);
    for (int slap = 0; slap < slaps; ++slap) {
        detector.process(0, 0, decoded(spikeZ));
        for (int rest = 1; rest <= restBetweenSlaps; ++rest) {
            detector.process(0, 0, decoded(1));
            if (slapsSeen == slap + 1 && after[slap] < 0)
                after[slap] = rest;
        }
        if (after[slap] < 0 || slapsSeen != slap + 1)
            return {};
    }
    return after;
}

// Runs `feed` on a thread of its own while the main thread sleeps in its event loop.
void runWhileEventLoopWaits(const std::function<void()>& feed)
{
    QEventLoop loop;
    std::thread feeder([&] {
        feed();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    feeder.join();
}

// The controller with the real reader on a fake sensor tree and the given player; everything else inert.
struct Rig
{
    explicit Rig(std::function<std::unique_ptr<ReactionPlayer>(const TempHome&, const MonotonicClock&)> makePlayer)
        : defaults(home.configHome())
        , analytics(std::nullopt, nullptr)
        , settings(defaults, notifications, analytics)
    {
        settings.setCooldownInterval(0);
        settings.setSensitivity(SensitivityLevel::medium);
        settings.setDynamicVolume(false);
        settings.setVolume(1.0f);
        settings.setVoicePack(VoicePack("pain"));
        tree.addDevice("hidraw0", FakeHidrawTree::appleVendorID, 0x8104, FakeHidrawTree::motionSensorDescriptor);
        SlapControllerParts parts;
        parts.audioPlayer = makePlayer(home, clock);
        auto motion = std::make_unique<CountingSensor>(hid);
        sensor = motion.get();
        parts.accelerometer = std::move(motion);
        parts.usbMonitor = std::make_unique<IdleUSB>();
        parts.lidAngleReader = std::make_unique<AbsentLid>();
        parts.screenFlash = std::make_unique<SilentEffect>();
        parts.screenShaker = std::make_unique<SilentEffect>();
        parts.brightnessFlash = std::make_unique<SilentEffect>();
        parts.hapticFeedback = std::make_unique<SilentEffect>();
        parts.actionRunner = std::make_unique<NoAction>();
        parts.analytics = std::make_unique<NoAnalytics>();
        controller = std::make_unique<SlapController>(settings, notifications, std::move(parts), clock);
        controller->start();
        slapAfter = reportsAfterSpikeToSlap(detectorConfig(settings.sensitivity()));
    }

    // Writes one report and waits until the reader has handed it on.
    void feed(const std::vector<std::uint8_t>& bytes)
    {
        const long before = sensor->delivered.load(std::memory_order_acquire);
        tree.writeReport("hidraw0", bytes);
        for (long seen = before; seen == before; seen = sensor->delivered.load(std::memory_order_acquire))
            sensor->delivered.wait(seen, std::memory_order_acquire);
    }

    void warmUp()
    {
        for (int i = 0; i < warmupReports; ++i)
            feed(rest);
    }

    // Feeds slap number `slap` up to, not including, the report that completes it.
    void feedUntilComplete(int slap)
    {
        feed(spike);
        for (int i = 1; i < slapAfter[slap]; ++i)
            feed(rest);
    }

    // Writes the completing report; returns when it was written.
    Clock::time_point complete()
    {
        const Clock::time_point written = Clock::now();
        tree.writeReport("hidraw0", rest);
        return written;
    }

    void feedRestAfter(int slap)
    {
        for (int i = slapAfter[slap]; i < restBetweenSlaps; ++i)
            feed(rest);
    }

    TempHome home;
    DiagnosticsCapture quiet;
    IniUserDefaults defaults;
    Notifications notifications;
    AnalyticsLite analytics;
    SettingsStore settings;
    SteadyClock clock;
    FakeHidrawTree tree;
    HidrawService hid{tree.sysfsRoot(), tree.devRoot()};
    CountingSensor* sensor = nullptr;
    std::unique_ptr<SlapController> controller;
    std::vector<int> slapAfter;
    const std::vector<std::uint8_t> rest = report(1);
    const std::vector<std::uint8_t> spike = report(spikeZ);
};

void reportLatencies(benchmark::State& state, std::vector<double> latencies, int missed)
{
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) {
        return latencies.empty() ? 0.0 : latencies[static_cast<std::size_t>((latencies.size() - 1) * q)];
    };
    state.counters["slaps"] = static_cast<double>(latencies.size());
    state.counters["median_us"] = at(0.5);
    state.counters["p90_us"] = at(0.9);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = at(1.0);
    state.counters["missed"] = missed;
}

void BM_ReportToPlayLatency(benchmark::State& state)
{
    TimedPlayer* timed = nullptr;
    Rig rig([&timed](const TempHome&, const MonotonicClock&) {
        auto player = std::make_unique<TimedPlayer>();
        timed = player.get();
        return player;
    });
    if (rig.slapAfter.empty()) {
        state.SkipWithError("the stream never makes a slap");
        return;
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        runWhileEventLoopWaits([&] {
            rig.warmUp();
            for (int slap = 0; slap < slaps; ++slap) {
                const int before = timed->played.load(std::memory_order_acquire);
                rig.feedUntilComplete(slap);
                const Clock::time_point written = rig.complete();
                for (int seen = before; seen == before; seen = timed->played.load(std::memory_order_acquire))
                    timed->played.wait(seen, std::memory_order_acquire);
                latencies.push_back(std::chrono::duration<double, std::micro>(timed->playedAt - written).count());
                rig.feedRestAfter(slap);
            }
        });
    }
    reportLatencies(state, latencies, 0);
}
BENCHMARK(BM_ReportToPlayLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

enum class Start
{
    fromSilence,
    overSoundingClip
};

void BM_ReportToSound(benchmark::State& state, Start start)
{
    SinkAudioOutput output;
    Rig rig([&output](const TempHome& home, const MonotonicClock& clock) {
        // Always the pack's first clip, so every slap plays the same sound.
        return std::make_unique<AudioPlayerAdapter>(
            resources, home.dataHome(), home.path(), output, clock, [](int) { return 0; });
    });
    if (rig.slapAfter.empty()) {
        state.SkipWithError("the stream never makes a slap");
        return;
    }
    const std::shared_ptr<AudioVoice> sounding = output.load(soundingClip, nullptr);
    QObject mainThread;
    std::vector<double> latencies;
    int missed = 0;
    for (auto _ : state) {
        runWhileEventLoopWaits([&] {
            rig.warmUp();
            for (int slap = 0; slap < soundedSlaps; ++slap) {
                rig.feedUntilComplete(slap);
                if (start == Start::overSoundingClip) {
                    QMetaObject::invokeMethod(
                        &mainThread, [&] { sounding->play(soundingVolume); }, Qt::QueuedConnection);
                    std::this_thread::sleep_for(std::chrono::duration<double>(soundingLead));
                }
                const double written = steadySeconds(rig.complete());
                const auto heard = sink->waitForSound(written, 2.0);
                heard ? latencies.push_back((*heard - written) * 1e6) : void(++missed);
                rig.feedRestAfter(slap);
                std::this_thread::sleep_for(std::chrono::duration<double>(clipGapSeconds));
            }
        });
    }
    reportLatencies(state, latencies, missed);
}
BENCHMARK_CAPTURE(BM_ReportToSound, fromSilence, Start::fromSilence)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReportToSound, overSoundingClip, Start::overSoundingClip)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    PulseNullSink nullSink; // before the first audio client of the process
    if (!nullSink.isRunning() || !nullSink.startRecording()) {
        fprintf(stderr, "null sink unavailable: %s\n", nullSink.failure().c_str());
        return 1;
    }
    sink = &nullSink;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

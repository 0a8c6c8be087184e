// The software's part of slap-to-sound: from the report that completes a slap arriving at the motion
// sensor's device (a FIFO standing in for hidraw) to the player's play call on the main thread, through the
// real reader, detector and controller. Reports median and p99 over 1,000 slaps.
#include "analytics/AnalyticsLite.h"
#include "common/MonotonicClock.h"
#include "engine/controller/AccelerometerReaderAdapter.h"
#include "engine/controller/SlapController.h"
#include "engine/settings/Notifications.h"
#include "engine/settings/SettingsStore.h"
#include "platform/defaults/IniUserDefaults.h"
#include "platform/hid/HidrawService.h"
#include "support/DiagnosticsCapture.h"
#include "support/FakeHidrawTree.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int slaps = 1000;
constexpr int warmupReports = 700;
constexpr int restBetweenSlaps = 150; // beyond the refractory time
constexpr double spikeZ = 1 + 2.5 / 0.9975;

struct TimedPlayer final : ReactionPlayer
{
    void loadPack(const VoicePack&) override {}
    void playSlap(bool, double, float) override
    {
        playedAt = Clock::now();
        played.fetch_add(1);
    }
    void playRandom(float) override {}
    bool playCodexSound(CodexSoundPackID, const CodexHookSound&, bool, float) override { return true; }

    Clock::time_point playedAt;
    std::atomic<int> played{0};
};

// The real reader, counting the samples it hands on, so the bench can feed the FIFO one report at a time:
// a FIFO, unlike a hidraw node, would merge reports written back to back into one read.
struct CountingSensor final : MotionSensor
{
    explicit CountingSensor(HidService& hid)
        : reader(hid)
    {}

    bool start() override { return reader.start(); }
    void stop() override { reader.stop(); }
    void setOnSample(SampleCallback onSample) override
    {
        reader.setOnSample([this, onSample = std::move(onSample)](double x, double y, double z) {
            onSample(x, y, z);
            delivered.fetch_add(1);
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

void BM_ReportToPlayLatency(benchmark::State& state)
{
    TempHome home;
    DiagnosticsCapture quiet;
    IniUserDefaults defaults(home.configHome());
    Notifications notifications;
    AnalyticsLite analytics(std::nullopt, nullptr);
    SettingsStore settings(defaults, notifications, analytics);
    settings.setCooldownInterval(0);
    settings.setSensitivity(SensitivityLevel::medium);

    FakeHidrawTree tree;
    tree.addDevice("hidraw0", FakeHidrawTree::appleVendorID, 0x8104, FakeHidrawTree::motionSensorDescriptor);
    HidrawService hid(tree.sysfsRoot(), tree.devRoot());
    const std::vector<int> slapAfter = reportsAfterSpikeToSlap(detectorConfig(settings.sensitivity()));
    if (slapAfter.empty()) {
        state.SkipWithError("the stream never makes a slap");
        return;
    }

    SlapControllerParts parts;
    auto player = std::make_unique<TimedPlayer>();
    TimedPlayer& timedPlayer = *player;
    parts.audioPlayer = std::move(player);
    parts.usbMonitor = std::make_unique<IdleUSB>();
    auto sensor = std::make_unique<CountingSensor>(hid);
    CountingSensor& counting = *sensor;
    parts.accelerometer = std::move(sensor);
    parts.lidAngleReader = std::make_unique<AbsentLid>();
    parts.screenFlash = std::make_unique<SilentEffect>();
    parts.screenShaker = std::make_unique<SilentEffect>();
    parts.brightnessFlash = std::make_unique<SilentEffect>();
    parts.hapticFeedback = std::make_unique<SilentEffect>();
    parts.actionRunner = std::make_unique<NoAction>();
    parts.analytics = std::make_unique<NoAnalytics>();
    SteadyClock clock;
    SlapController controller(settings, notifications, std::move(parts), clock);
    controller.start();

    const std::vector<std::uint8_t> rest = report(1);
    const std::vector<std::uint8_t> spike = report(spikeZ);
    std::vector<double> latencies;
    latencies.reserve(slaps);
    // Each report is written once the previous one has been handed on.
    auto feed = [&](const std::vector<std::uint8_t>& bytes) {
        const long before = counting.delivered.load();
        tree.writeReport("hidraw0", bytes);
        while (counting.delivered.load() == before)
            QCoreApplication::processEvents();
    };
    for (auto _ : state) {
        for (int i = 0; i < warmupReports; ++i)
            feed(rest);
        for (int slap = 0; slap < slaps; ++slap) {
            const int before = timedPlayer.played.load();
            feed(spike);
            for (int i = 1; i < slapAfter[slap]; ++i)
                feed(rest);
            const Clock::time_point written = Clock::now();
            tree.writeReport("hidraw0", rest); // the report that completes the slap
            while (timedPlayer.played.load() == before)
                QCoreApplication::processEvents();
            latencies.push_back(std::chrono::duration<double, std::micro>(timedPlayer.playedAt - written).count());
            for (int i = slapAfter[slap]; i < restBetweenSlaps; ++i)
                feed(rest);
        }
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["slaps"] = double(latencies.size());
    state.counters["median_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
    state.counters["max_us"] = latencies.back();
}

BENCHMARK(BM_ReportToPlayLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

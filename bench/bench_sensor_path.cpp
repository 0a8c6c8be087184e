// CPU time of the sensor thread for one second of motion-sensor traffic (805 reports): read from the device
// node, decode, hand off. Reports go through a FIFO standing in for /dev/hidrawN, one at a time, so the
// thread wakes for each report as it does for the real sensor. Run with --benchmark_counters_tabular=true.
#include "engine/detection/DetectorConfig.h"
#include "engine/detection/SlapDetector.h"
#include "engine/sensors/AccelerometerReader.h"
#include "platform/hid/HidrawService.h"
#include "support/DiagnosticsCapture.h"
#include "support/FakeHidrawTree.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <pthread.h>
#include <time.h>
#include <vector>

namespace {

constexpr int reportsPerSecond = 805;

std::vector<std::uint8_t> report(int i)
{
    // About 1 g with a little noise on every axis, in the 32-bit layout.
    const std::int32_t xyz[3] = {static_cast<std::int32_t>(655 * std::sin(i * 0.1)),
                                 static_cast<std::int32_t>(655 * std::cos(i * 0.07)),
                                 65536 + (i % 7) * 100};
    std::vector<std::uint8_t> bytes(18, 0);
    std::memcpy(bytes.data() + 6, xyz, sizeof xyz);
    return bytes;
}

double threadCpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

// range(0): 0 hands each sample to a bare callback, 1 to the slap detector as the controller does.
void BM_SensorPath(benchmark::State& state)
{
    DiagnosticsCapture quiet;
    FakeHidrawTree tree;
    tree.addDevice("hidraw0", FakeHidrawTree::appleVendorID, 0x8104, FakeHidrawTree::motionSensorDescriptor);
    HidrawService hid(tree.sysfsRoot(), tree.devRoot());
    AccelerometerReader reader(hid);
    SlapDetector detector(detectorConfig(SensitivityLevel::medium));
    const bool withDetector = state.range(0) == 1;

    std::atomic<int> delivered{0};
    std::atomic<clockid_t> sensorClock{};
    double checksum = 0;
    reader.setOnSample([&](double x, double y, double z) {
        if (withDetector)
            detector.process(x, y, z);
        else
            checksum += x + y + z;
        if (delivered.load(std::memory_order_relaxed) == 0) {
            clockid_t clock;
            pthread_getcpuclockid(pthread_self(), &clock);
            sensorClock.store(clock);
        }
        delivered.fetch_add(1, std::memory_order_release);
        delivered.notify_one();
    });
    if (!reader.start()) {
        state.SkipWithError("sensor fixture did not start");
        return;
    }
    std::vector<std::vector<std::uint8_t>> reports;
    for (int i = 0; i < reportsPerSecond; ++i)
        reports.push_back(report(i));
    auto feed = [&](const std::vector<std::uint8_t>& bytes) {
        const int before = delivered.load(std::memory_order_acquire);
        tree.writeReport("hidraw0", bytes);
        for (int seen = before; seen == before; seen = delivered.load(std::memory_order_acquire))
            delivered.wait(seen, std::memory_order_acquire);
    };
    feed(reports[0]);

    double totalCpu = 0;
    for (auto _ : state) {
        const double start = threadCpuSeconds(sensorClock.load());
        for (const auto& bytes : reports)
            feed(bytes);
        const double cpu = threadCpuSeconds(sensorClock.load()) - start;
        totalCpu += cpu;
        state.SetIterationTime(cpu);
    }
    reader.stop();
    benchmark::DoNotOptimize(checksum);
    const double cpuPerSecond = totalCpu / static_cast<double>(state.iterations());
    state.counters["sensor_cpu_us_per_805"] = cpuPerSecond * 1e6;
    state.counters["core_percent_at_805Hz"] = cpuPerSecond * 100.0;
}

} // namespace

BENCHMARK(BM_SensorPath)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

BENCHMARK_MAIN();

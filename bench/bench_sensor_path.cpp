// CPU time of the sensor thread for one second of motion-sensor traffic (805 reports): read from the device
// node, decode, hand off. Reports go through a FIFO standing in for /dev/hidrawN, one at a time, so the
// thread wakes for each report as it does for the real sensor. The floor is the same feed read by a
// bare thread that only polls and reads a node, the least any reader can pay: each row feeds it too and prints
// the real thread's ratio to it as vs_floor. Run with --benchmark_counters_tabular=true.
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
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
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

std::vector<std::vector<std::uint8_t>> secondOfReports()
{
    std::vector<std::vector<std::uint8_t>> reports;
    for (int i = 0; i < reportsPerSecond; ++i)
        reports.push_back(report(i));
    return reports;
}

// What a reading thread reports back to the feeder: how many reports it has handed on, and its CPU clock.
struct Delivery
{
    explicit Delivery(std::string node)
        : node(std::move(node))
    {}

    void handedOn()
    {
        if (delivered.load(std::memory_order_relaxed) == 0) {
            clockid_t clock;
            pthread_getcpuclockid(pthread_self(), &clock);
            sensorClock.store(clock);
        }
        delivered.fetch_add(1, std::memory_order_release);
        delivered.notify_one();
    }

    // Writes one report and waits until it has been handed on: a FIFO would merge reports written back to back.
    void feed(FakeHidrawTree& tree, const std::vector<std::uint8_t>& bytes)
    {
        const int before = delivered.load(std::memory_order_acquire);
        tree.writeReport(node, bytes);
        for (int seen = before; seen == before; seen = delivered.load(std::memory_order_acquire))
            delivered.wait(seen, std::memory_order_acquire);
    }

    // The reading thread's CPU seconds for the reports, fed one at a time.
    double feedAll(FakeHidrawTree& tree, const std::vector<std::vector<std::uint8_t>>& reports)
    {
        const double start = threadCpuSeconds(sensorClock.load());
        for (const auto& bytes : reports)
            feed(tree, bytes);
        return threadCpuSeconds(sensorClock.load()) - start;
    }

    const std::string node;
    std::atomic<int> delivered{0};
    std::atomic<clockid_t> sensorClock{};
};

// The floor: a bare thread that polls and reads its node and does nothing else.
class BareReader
{
public:
    BareReader(FakeHidrawTree& tree, Delivery& delivery)
        : m_fd(::open((tree.devRoot() / delivery.node).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
        , m_thread([this, &delivery] { run(delivery); })
    {}
    ~BareReader()
    {
        m_running = false;
        m_thread.join();
        ::close(m_fd);
    }

private:
    void run(Delivery& delivery)
    {
        std::uint8_t buffer[AccelerometerReader::reportBufferSize];
        pollfd node{m_fd, POLLIN, 0};
        while (m_running.load(std::memory_order_relaxed)) {
            if (::poll(&node, 1, 100) > 0 && ::read(m_fd, buffer, sizeof buffer) > 0)
                delivery.handedOn();
        }
    }

    int m_fd;
    std::atomic<bool> m_running = true;
    std::thread m_thread;
};

// range(0): 0 hands each sample to a bare callback, 1 to the slap detector as the controller does.
// Each iteration feeds one second of reports to the floor and one to the real reader, alternately, so
// both see the same load on a shared machine.
void BM_SensorPath(benchmark::State& state)
{
    DiagnosticsCapture quiet;
    FakeHidrawTree tree;
    tree.addDevice("hidraw0", FakeHidrawTree::appleVendorID, 0x8104, FakeHidrawTree::motionSensorDescriptor);
    tree.addDevice("hidraw1", 0x1234, 0x0001, FakeHidrawTree::motionSensorDescriptor);
    HidrawService hid(tree.sysfsRoot(), tree.devRoot());
    AccelerometerReader reader(hid);
    SlapDetector detector(detectorConfig(SensitivityLevel::medium));
    const bool withDetector = state.range(0) == 1;

    Delivery real("hidraw0");
    double checksum = 0;
    reader.setOnSample([&](double x, double y, double z) {
        if (withDetector)
            detector.process(x, y, z);
        else
            checksum += x + y + z;
        real.handedOn();
    });
    if (!reader.start()) {
        state.SkipWithError("sensor fixture did not start");
        return;
    }
    Delivery bare("hidraw1");
    BareReader floor(tree, bare);

    const auto reports = secondOfReports();
    real.feed(tree, reports[0]);
    bare.feed(tree, reports[0]);

    double realCpu = 0;
    double floorCpu = 0;
    for (auto _ : state) {
        floorCpu += bare.feedAll(tree, reports);
        const double cpu = real.feedAll(tree, reports);
        realCpu += cpu;
        state.SetIterationTime(cpu);
    }
    reader.stop();
    benchmark::DoNotOptimize(checksum);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["sensor_cpu_us_per_805"] = realCpu / iterations * 1e6;
    state.counters["floor_cpu_us_per_805"] = floorCpu / iterations * 1e6;
    state.counters["vs_floor"] = realCpu / floorCpu;
    state.counters["core_percent_at_805Hz"] = realCpu / iterations * 100.0;
}

} // namespace

BENCHMARK(BM_SensorPath)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

BENCHMARK_MAIN();

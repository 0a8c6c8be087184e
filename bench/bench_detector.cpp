// Cost of SlapDetector::process on a realistic stream: rest with sensor noise and one slap a second.
// Also counts heap allocations, which must be zero for samples that produce no event.
#include "engine/detection/SlapDetector.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

namespace {

std::atomic<long> allocations{0};

struct Sample
{
    double x, y, z;
};

std::vector<Sample> realisticStream(size_t count, bool withSlaps)
{
    std::mt19937 random(42);
    std::normal_distribution<double> noise(0.0, 0.003);
    std::vector<Sample> stream;
    stream.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        Sample s{noise(random), noise(random), 1 + noise(random)};
        const size_t phase = i % 805;
        if (withSlaps && phase >= 400 && phase < 404)
            s.z += 1.2 - 0.25 * static_cast<double>(phase - 400);
        stream.push_back(s);
    }
    return stream;
}

void processStream(benchmark::State& state, bool withSlaps)
{
    const auto stream = realisticStream(805 * 60, withSlaps);
    SlapDetector detector(detectorConfig(SensitivityLevel::medium));
    long slaps = 0;
    detector.setOnSlap([&slaps](const SlapEvent&) { ++slaps; });
    for (const auto& s : stream) // past the warm-up
        detector.process(s.x, s.y, s.z);

    // One untimed pass to count the detector's own allocations, away from the framework's.
    slaps = 0;
    const long allocationsBefore = allocations.load();
    for (const auto& s : stream)
        detector.process(s.x, s.y, s.z);
    const long passAllocations = allocations.load() - allocationsBefore;
    const long passSlaps = slaps;

    for (auto _ : state) {
        for (const auto& s : stream)
            detector.process(s.x, s.y, s.z);
        benchmark::ClobberMemory();
    }
    const double samples = static_cast<double>(state.iterations()) * static_cast<double>(stream.size());
    state.SetItemsProcessed(static_cast<int64_t>(samples));
    state.counters["ns_per_sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["slaps_per_pass"] = static_cast<double>(passSlaps);
    state.counters["allocs_per_pass"] = static_cast<double>(passAllocations);
}

void BM_ProcessRestOnly(benchmark::State& state)
{
    processStream(state, false);
}

void BM_ProcessWithSlaps(benchmark::State& state)
{
    processStream(state, true);
}

BENCHMARK(BM_ProcessRestOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessWithSlaps)->Unit(benchmark::kMillisecond);

} // namespace

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Plain malloc/free pairs; GCC cannot see that the replaced operator new uses malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

BENCHMARK_MAIN();

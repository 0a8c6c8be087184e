#include "engine/detection/SlapDetector.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Gravity frozen at the first sample, so a sample is its own linear acceleration. `hardAmp` tells apart
// which of two configurations graded an event: a 0.6 g spike is a "bigHit" only below 0.6.
DetectorConfig frozenGravity(double hardAmp)
{
    DetectorConfig config = detectorConfig(SensitivityLevel::medium);
    config.gravityAlpha = 1.0;
    config.hardAmpThreshold = hardAmp;
    return config;
}

constexpr double spike = 0.6;
constexpr int quiet = 200; // longer than an impact and the refractory time

void feedSlap(SlapDetector& detector)
{
    detector.process(0, 0, spike);
    for (int i = 0; i < quiet; ++i)
        detector.process(0, 0, 0);
}

} // namespace

// The sensor thread processes while the main thread keeps replacing the configuration; run under a thread
// sanitizer this also checks that the hand-over is free of data races.
TEST(SlapDetectorConcurrency, ConfigurationReplacedWhileProcessing)
{
    const DetectorConfig plain = frozenGravity(0.9);
    const DetectorConfig sensitive = frozenGravity(0.45);
    SlapDetector detector(plain);
    std::vector<SlapEvent> events;
    detector.setOnSlap([&events](const SlapEvent& event) { events.push_back(event); });
    for (int i = 0; i < 300; ++i)
        detector.process(0, 0, 0);

    constexpr int slaps = 2000;
    std::atomic<bool> done = false;
    std::thread sensor([&] {
        for (int slap = 0; slap < slaps; ++slap)
            feedSlap(detector);
        done = true;
    });
    long replacements = 0;
    while (!done) {
        detector.setConfig(replacements % 2 == 0 ? sensitive : plain);
        ++replacements;
    }
    sensor.join();

    ASSERT_GT(replacements, 1);
    ASSERT_FALSE(events.empty());
    ASSERT_LE(events.size(), static_cast<std::size_t>(slaps));
    for (const SlapEvent& event : events) {
        EXPECT_EQ(event.magnitude, spike);
        EXPECT_EQ(event.severity, SlapSeverity::mediumShock);
        EXPECT_TRUE(event.sources.count("impact") && event.sources.count("jerk"));
    }

    // Once the threads are joined, a replacement takes effect with the very next sample.
    for (const auto& [config, bigHit] : {std::pair{sensitive, true}, std::pair{plain, false}}) {
        events.clear();
        detector.setConfig(config);
        feedSlap(detector);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].sources.count("bigHit") == 1, bigHit);
    }
}

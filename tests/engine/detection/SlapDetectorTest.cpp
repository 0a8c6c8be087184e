/*
 * Feeds a SlapDetector sample by sample and checks when an impact opens, when it closes and how
 * its event is graded. Feeder owns the detector, numbers the samples and stores events in a
 * callback that runs inside process(), which ties an event to the sample that closed it. A typical
 * test rests past the warm-up, sends its signal and then rests again, because an impact is
 * reported when it closes. Tests of exact limits pair exactConfig() with restExact(), whose rest
 * is zero instead of 1 g.
 */
#include "engine/detection/SlapDetector.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {

// Must equal the gravityAlpha of the tested configuration, because spike() divides by it. Gravity
// takes up 1 - alpha of a bump at once, so a 1 g spike is sent as 1.002506 and 0.9975 of that
// leaves 1 g.
constexpr double alpha = 0.9975;
constexpr int warmup = 240; // samples that only train gravity at 805 Hz

struct Recorded
{
    long index; // 1-based number of the finite sample that produced the event
    SlapEvent event;
};

// Feeds a detector and records which sample produced each event.
class Feeder
{
public:
    explicit Feeder(const DetectorConfig& config, bool withCallback = true)
        : detector(config)
    {
        if (withCallback)
            listen();
    }

    // A test can attach the callback late, after slaps have already happened. The callback holds
    // this, so a Feeder has to stay at its address from here on.
    void listen()
    {
        detector.setOnSlap([this](const SlapEvent& event) { events.push_back({count, event}); });
    }

    void sample(double x, double y, double z)
    {
        // Counted before process(), because the callback reads count while process() is still
        // running.
        ++count;
        detector.process(x, y, z);
    }
    void rest(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            sample(0, 0, 1);
    }
    // A one-sample bump from rest whose linear amplitude is `magnitude` g.
    void spike(double magnitude) { sample(0, 0, 1 + magnitude / alpha); }
    void restPastWarmup(int extra = 400) { rest(warmup + extra); }

    SlapDetector detector;
    long count = 0;
    std::vector<Recorded> events;
};

// Maps 0.15..1.8 g to 1..100 and takes the base-100 logarithm, which gives 0..1. A peak of 0.35 g
// gives x = 0.1212, y = 13 and ln 13 / ln 100 = 0.556972. Peaks outside the range are clamped to 0
// or 1.
double expectedIntensity(double peak)
{
    const double x = (peak - 0.15) / (1.8 - 0.15);
    const double y = x < 1 ? std::max(x, 0.0) * 99 + 1 : 100;
    return std::log(y) / std::log(100.0);
}

// The medium configuration with gravity frozen at the first sample, so linear acceleration is exactly the
// sample and boundaries can be hit to the last bit. Rest is (0, 0, 0).
DetectorConfig exactConfig()
{
    DetectorConfig config = detectorConfig(SensitivityLevel::medium);
    config.gravityAlpha = 1.0;
    return config;
}

// Has to come before the signal: the first sample fixes gravity for the whole run, and 400 samples
// outlast the warm-up.
void restExact(Feeder& feeder, int n)
{
    for (int i = 0; i < n; ++i)
        feeder.sample(0, 0, 0);
}

} // namespace

// The three thresholds fall as the level gets more sensitive, while the other values are shared.
// Sample counts in the tests below are derived from them, so a change here means recomputing those
// counts.
TEST(DetectorConfig, LevelTableAndSharedParameters)
{
    struct Case
    {
        SensitivityLevel level;
        double amp, jerk, hard;
    };
    const Case cases[] = {{SensitivityLevel::veryLow, 1.1, 90, 2.2},
                          {SensitivityLevel::low, 0.7, 50, 1.5},
                          {SensitivityLevel::medium, 0.4, 30, 0.9},
                          {SensitivityLevel::high, 0.25, 20, 0.6},
                          {SensitivityLevel::veryHigh, 0.15, 14, 0.45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.level));
        const DetectorConfig config = detectorConfig(c.level);
        EXPECT_EQ(config.ampThreshold, c.amp);
        EXPECT_EQ(config.jerkThreshold, c.jerk);
        EXPECT_EQ(config.hardAmpThreshold, c.hard);
        EXPECT_EQ(config.sigmaMult, 7.0);
        EXPECT_EQ(config.sampleRate, 805.0);
        EXPECT_EQ(config.gravityAlpha, 0.9975);
        EXPECT_EQ(config.refractory, 0.14);
        EXPECT_EQ(config.impactWindow, 0.05);
        EXPECT_EQ(config.intensityLowG, 0.15);
        EXPECT_EQ(config.intensityHighG, 1.8);
        EXPECT_EQ(config.mediumShockThreshold, 0.35);
        EXPECT_EQ(config.majorShockThreshold, 0.65);
    }
}

TEST(SlapDetector, SingleSpikeGradedPerLevel)
{
    using S = SlapSeverity;
    struct Case
    {
        const char* name;
        SensitivityLevel level;
        double spike;
        bool detected;
        S severity;
        std::set<std::string> sources;
    };
    // Severity follows the peak in g and not the intensity: 0.3 g has intensity 0.5, above the
    // 0.35 limit, yet is a microShock. Rows that expect no event leave severity and sources
    // unread.
    const std::vector<Case> cases = {
        {"very low ignores 1 g", SensitivityLevel::veryLow, 1.0, false, S::microShock, {}},
        {"very low takes 1.2 g", SensitivityLevel::veryLow, 1.2, true, S::majorShock, {"impact", "jerk"}},
        {"very low big hit", SensitivityLevel::veryLow, 2.5, true, S::majorShock, {"impact", "jerk", "bigHit"}},
        {"low ignores 0.6 g", SensitivityLevel::low, 0.6, false, S::microShock, {}},
        {"low takes 0.8 g", SensitivityLevel::low, 0.8, true, S::majorShock, {"impact", "jerk"}},
        {"medium ignores 0.3 g", SensitivityLevel::medium, 0.3, false, S::microShock, {}},
        {"medium takes 0.5 g", SensitivityLevel::medium, 0.5, true, S::mediumShock, {"impact", "jerk"}},
        {"medium big hit", SensitivityLevel::medium, 1.0, true, S::majorShock, {"impact", "jerk", "bigHit"}},
        {"high takes 0.3 g", SensitivityLevel::high, 0.3, true, S::microShock, {"impact", "jerk"}},
        {"very high takes 0.2 g", SensitivityLevel::veryHigh, 0.2, true, S::microShock, {"impact", "jerk"}},
        {"very high ignores 0.1 g", SensitivityLevel::veryHigh, 0.1, false, S::microShock, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Feeder feeder(detectorConfig(c.level));
        feeder.restPastWarmup();
        feeder.spike(c.spike);
        const long spikeIndex = feeder.count;
        feeder.rest(200);
        if (!c.detected) {
            EXPECT_TRUE(feeder.events.empty());
            continue;
        }
        ASSERT_EQ(feeder.events.size(), 1u);
        const auto& [index, event] = feeder.events.front();
        EXPECT_EQ(index, spikeIndex + 1) << "closes on the first quiet sample";
        EXPECT_NEAR(event.magnitude, c.spike, 1e-9);
        EXPECT_NEAR(event.intensity, expectedIntensity(c.spike), 1e-6);
        EXPECT_EQ(event.severity, c.severity);
        EXPECT_EQ(event.sources, c.sources);
    }
}

TEST(SlapDetector, IntensityIsLogarithmicInThePeak)
{
    struct Case
    {
        double peak;
        double intensity;
    };
    const Case cases[] = {{0.2, 0.30103}, {0.35, 0.556972}, {0.65, 0.745681}, {1.0, 0.858002}, {2.5, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peak);
        Feeder feeder(detectorConfig(SensitivityLevel::veryHigh));
        feeder.restPastWarmup();
        feeder.spike(c.peak);
        feeder.rest(2);
        ASSERT_EQ(feeder.events.size(), 1u);
        EXPECT_NEAR(feeder.events[0].event.intensity, c.intensity, 1e-6);
    }
}

// A 3 g spike on sample 240 only shifts gravity, by 0.0025 * 3.0075 = 0.0075 g. The rest samples
// after the warm-up therefore stay far below 0.4 g and cause no late event.
TEST(SlapDetector, WarmupSwallowsTheFirst240Samples)
{
    struct Case
    {
        const char* name;
        int spikeAt; // 1-based sample number of the spike
        size_t events;
    };
    const Case cases[] = {
        {"first sample", 1, 0}, {"sample 100", 100, 0}, {"sample 240", 240, 0}, {"sample 241", 241, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Feeder feeder(detectorConfig(SensitivityLevel::medium));
        feeder.rest(c.spikeAt - 1);
        feeder.spike(3.0);
        feeder.rest(5);
        EXPECT_EQ(feeder.events.size(), c.events);
    }
}

TEST(SlapDetector, OpeningNeedsThresholdAndJerkOrTheHardThreshold)
{
    // Ramps from rest in steps whose jerk is exactly step * rate, then holds: only the jerk decides.
    struct Case
    {
        const char* name;
        double jerk;
        double top;
        bool opens;
    };
    // For jerk 30 the step is 30 / 1024 = 0.0293 g, and the 14th step passes 0.4 g with a jerk of
    // exactly 30. For jerk 25 the 37th step reaches 0.903 g and passes the hard threshold of 0.9.
    const Case cases[] = {{"0.5 g with jerk 25 stays closed", 25, 0.5, false},
                          {"jerk equal to the threshold opens", 30, 0.5, true},
                          {"0.9 g opens whatever its jerk", 25, 0.95, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DetectorConfig config = exactConfig();
        config.sampleRate = 1024; // binary-exact steps
        Feeder feeder(config);
        restExact(feeder, 400);
        const double step = c.jerk / config.sampleRate;
        for (double level = step; level <= c.top; level += step)
            feeder.sample(level, 0, 0);
        for (int i = 0; i < 100; ++i)
            feeder.sample(c.top, 0, 0);
        // The drop to zero has a large jerk but no amplitude, so it cannot open an impact in the
        // case that must stay closed.
        restExact(feeder, 200);
        EXPECT_EQ(!feeder.events.empty(), c.opens);
    }
}

TEST(SlapDetector, SeverityBoundariesAreInclusive)
{
    struct Case
    {
        double peak;
        SlapSeverity severity;
    };
    const Case cases[] = {{0.3499, SlapSeverity::microShock},
                          {0.35, SlapSeverity::mediumShock},
                          {0.6499, SlapSeverity::mediumShock},
                          {0.65, SlapSeverity::majorShock}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peak);
        DetectorConfig config = exactConfig();
        // Lowered from 0.4, or the peaks around 0.35 would not open an impact at all.
        config.ampThreshold = 0.3;
        Feeder feeder(config);
        restExact(feeder, 400);
        feeder.sample(c.peak, 0, 0);
        restExact(feeder, 2);
        ASSERT_EQ(feeder.events.size(), 1u);
        EXPECT_EQ(feeder.events[0].event.magnitude, c.peak);
        EXPECT_EQ(feeder.events[0].event.severity, c.severity);
    }
}

// The ramp passes 0.9 g near sample 90 and the window closes the impact 40 samples later. The
// refractory period then lasts until about sample 242, beyond the end of the ramp at 200, so a
// single event is expected.
TEST(SlapDetector, HardHitOpensImpactWithoutJerk)
{
    Feeder feeder(exactConfig());
    restExact(feeder, 400);
    for (int i = 1; i <= 200; ++i) // jerk 8.05 g/s, far below 30; the window closes it on the way up
        feeder.sample(i * 0.01, 0, 0);
    restExact(feeder, 200);
    ASSERT_EQ(feeder.events.size(), 1u);
    EXPECT_EQ(feeder.events[0].event.sources, (std::set<std::string>{"bigHit", "impact"}));
}

// The window is 0.05 * 805 = 40.25, cut to 40 samples, and the refractory period 0.14 * 805 =
// 112.7, cut to 112. The second event needs 112 ignored samples, one that opens and 40 more. It
// opens without jerk because a constant 2.0 g exceeds the hard threshold.
TEST(SlapDetector, SustainedSignalClosesAfterTheWindowThenRefractory)
{
    Feeder feeder(exactConfig());
    restExact(feeder, 400);
    const long opening = feeder.count + 1;
    for (int i = 0; i < 400; ++i)
        feeder.sample(2.0, 0, 0);
    ASSERT_GE(feeder.events.size(), 2u);
    EXPECT_EQ(feeder.events[0].index, opening + 40);
    EXPECT_EQ(feeder.events[1].index, opening + 40 + 112 + 1 + 40);
    EXPECT_EQ(feeder.events[0].event.magnitude, 2.0);
}

// The first quiet sample closes the impact and the 112 ignored samples follow it. After 112 quiet
// samples the second spike is itself the last ignored one; after 113 it is the first to count
// again.
TEST(SlapDetector, RefractoryPeriodIgnores112Samples)
{
    struct Case
    {
        int quietBetween;
        size_t events;
    };
    const Case cases[] = {{50, 1}, {112, 1}, {113, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quietBetween);
        Feeder feeder(detectorConfig(SensitivityLevel::medium));
        feeder.restPastWarmup();
        feeder.spike(1.0);
        feeder.rest(c.quietBetween);
        feeder.spike(1.0);
        feeder.rest(200);
        EXPECT_EQ(feeder.events.size(), c.events);
    }
}

TEST(SlapDetector, ReplacingTheConfigurationDropsTheImpactAndCancelsRefractory)
{
    {
        SCOPED_TRACE("during an impact");
        Feeder feeder(exactConfig());
        restExact(feeder, 400);
        // Ten samples are fewer than the window's 40, so the impact is still open when the
        // configuration is replaced.
        for (int i = 0; i < 10; ++i)
            feeder.sample(2.0, 0, 0);
        feeder.detector.setConfig(exactConfig());
        restExact(feeder, 300);
        EXPECT_TRUE(feeder.events.empty());
    }
    {
        SCOPED_TRACE("during the refractory period");
        Feeder feeder(exactConfig());
        restExact(feeder, 400);
        feeder.sample(2.0, 0, 0);
        restExact(feeder, 10);
        ASSERT_EQ(feeder.events.size(), 1u);
        // The very next sample can open an impact, so the replacement does not start a new warm-up
        // either.
        feeder.detector.setConfig(exactConfig());
        feeder.sample(2.0, 0, 0);
        restExact(feeder, 1);
        EXPECT_EQ(feeder.events.size(), 2u);
    }
    {
        SCOPED_TRACE("a new level takes effect with the next sample");
        Feeder feeder(detectorConfig(SensitivityLevel::veryLow));
        feeder.restPastWarmup();
        feeder.spike(0.5);
        feeder.rest(200);
        EXPECT_TRUE(feeder.events.empty());
        feeder.detector.setConfig(detectorConfig(SensitivityLevel::veryHigh));
        feeder.spike(0.5);
        feeder.rest(2);
        EXPECT_EQ(feeder.events.size(), 1u);
    }
}

// The first spike closes on the first of the 20 rest samples, which makes the second spike the
// 20th ignored sample. The following 120 cover the remaining 92.
TEST(SlapDetector, WithoutCallbackStillRunsRefractory)
{
    Feeder feeder(detectorConfig(SensitivityLevel::medium), false);
    feeder.restPastWarmup();
    feeder.spike(1.0);
    feeder.rest(20);
    feeder.listen();
    feeder.spike(1.0); // still inside the refractory period of the unseen slap
    feeder.rest(120);
    EXPECT_TRUE(feeder.events.empty());
    feeder.spike(1.0);
    feeder.rest(2);
    EXPECT_EQ(feeder.events.size(), 1u);
}

TEST(SlapDetector, NonFiniteSamplesAreIgnored)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    Feeder feeder(detectorConfig(SensitivityLevel::medium));
    feeder.rest(warmup);
    for (int i = 0; i < 5; ++i) {
        // These calls bypass Feeder's count. A NaN or infinity let into the gravity filter would
        // stay there, since later finite samples could not bring it back.
        feeder.detector.process(nan, 0, 1);
        feeder.detector.process(0, inf, 1);
        feeder.detector.process(0, 0, -inf);
    }
    feeder.spike(1.0); // the 241st finite sample: warm-up did not count the others
    feeder.rest(200);
    feeder.detector.process(nan, nan, nan);
    feeder.spike(1.2);
    feeder.rest(2);
    ASSERT_EQ(feeder.events.size(), 2u);
    EXPECT_NEAR(feeder.events[0].event.magnitude, 1.0, 1e-9);
    // The tolerance is wider because the first spike moved gravity by 0.0025 g, and about 0.0015 g
    // of that is left after 200 samples.
    EXPECT_NEAR(feeder.events[1].event.magnitude, 1.2, 0.01);
}

TEST(SlapDetector, VibrationAtRestIsNotASlap)
{
    // Neighbouring samples can differ by 0.035 g, a jerk of about 28 g/s and thus above veryHigh's
    // limit of 14. What keeps the detector closed is the amplitude, a few hundredths of a g at
    // most against a threshold of 0.15.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-0.01, 0.01);
    Feeder feeder(detectorConfig(SensitivityLevel::veryHigh));
    for (int i = 0; i < 8050; ++i)
        feeder.sample(jitter(random), jitter(random), 1 + jitter(random));
    EXPECT_TRUE(feeder.events.empty());
    feeder.spike(0.6);
    feeder.rest(2);
    ASSERT_EQ(feeder.events.size(), 1u);
    EXPECT_NEAR(feeder.events[0].event.magnitude, 0.6, 0.05);
}

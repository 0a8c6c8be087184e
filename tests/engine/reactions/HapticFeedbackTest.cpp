/*
 * Checks how HapticFeedback turns a reaction's intensity into taps, by pattern, number and timing.
 * perform() only schedules the taps on a ManualScheduler; advance() then runs them, and
 * RecordingHapticBackend stores each with the scheduler's current time. Scheduler and backend
 * therefore have to share one clock.
 */
#include "engine/reactions/HapticFeedback.h"

#include "ManualScheduler.h"
#include "platform/haptics/HapticBackend.h"
#include "support/DiagnosticsCapture.h"

#include <gtest/gtest.h>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Stands in for the haptic engine Linux laptops lack: records each tap with its virtual time.
struct RecordingHapticBackend final : HapticBackend
{
    explicit RecordingHapticBackend(const ManualScheduler& clock)
        : clock(clock)
    {}
    void performFeedbackPattern(HapticPattern pattern) override { taps.emplace_back(clock.now(), pattern); }

    // A reference, so the scheduler must outlive the backend; the fixture declares it first for
    // that reason.
    const ManualScheduler& clock;
    std::vector<std::pair<double, HapticPattern>> taps;
};

struct HapticFeedbackTest : ::testing::Test
{
    ManualScheduler scheduler;
    RecordingHapticBackend backend{scheduler};
    HapticFeedback haptics{backend, scheduler};
};

using Taps = std::vector<std::pair<double, HapticPattern>>;
constexpr HapticPattern generic = HapticPattern::generic;

} // namespace

TEST_F(HapticFeedbackTest, StrengthChoosesTheTapPattern)
{
    struct Case
    {
        const char* name;
        double multiplier;
        double intensity;
        Taps taps;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The strength is multiplier times intensity, and both limits are exclusive: 0.81 gives three
    // taps 40 ms apart, exactly 0.8 gives two taps 50 ms apart, and exactly 0.2 drops to the
    // alignment pattern.
    const Case cases[] = {
        {"just above 0.8: three taps", 1.0, 0.81, {{0.0, generic}, {0.04, generic}, {0.08, generic}}},
        {"0.8: two taps", 1.0, 0.8, {{0.0, generic}, {0.05, generic}}},
        {"multiplier scales: 2 × 0.4", 2.0, 0.4, {{0.0, generic}, {0.05, generic}}},
        {"0.5: one generic tap", 1.0, 0.5, {{0.0, generic}}},
        {"just above 0.2: one generic tap", 1.0, 0.21, {{0.0, generic}}},
        {"0.2: one alignment tap", 1.0, 0.2, {{0.0, HapticPattern::alignment}}},
        {"setting 0: one alignment tap", 0.0, 1.0, {{0.0, HapticPattern::alignment}}},
        {"non-finite counts as 0", 1.0, nan, {{0.0, HapticPattern::alignment}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.taps.clear();
        haptics.setIntensityMultiplier(c.multiplier);
        // Virtual time runs on from case to case, the second starting at 1.0, so tap times are
        // compared relative to this.
        const double start = scheduler.now();
        haptics.perform(c.intensity);
        EXPECT_TRUE(backend.taps.empty()) << "taps follow on the event loop, not inside the call";
        // One second is well past the latest tap at 0.08, so no tap is left over for the next
        // case.
        scheduler.advance(1.0);
        ASSERT_EQ(backend.taps.size(), c.taps.size());
        for (std::size_t i = 0; i < c.taps.size(); ++i) {
            EXPECT_NEAR(backend.taps[i].first - start, c.taps[i].first, 1e-9);
            EXPECT_EQ(backend.taps[i].second, c.taps[i].second);
        }
    }
}

TEST_F(HapticFeedbackTest, TapsOfQuickReactionsOverlap)
{
    haptics.perform(1.0);
    scheduler.advance(0.02);
    haptics.perform(1.0);
    scheduler.advance(1.0);
    // The first call taps at 0, 0.04 and 0.08, the second at 0.02, 0.06 and 0.10; neither cancels
    // nor delays the other, so the taps interleave.
    const Taps expected = {
        {0.0, generic}, {0.02, generic}, {0.04, generic}, {0.06, generic}, {0.08, generic}, {0.10, generic}};
    ASSERT_EQ(backend.taps.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(backend.taps[i].first, expected[i].first, 1e-9);
}

TEST(HapticFeedback, CreationNamesTheHapticEngine)
{
    // Has to exist before the HapticFeedback, whose constructor writes the line.
    DiagnosticsCapture capture;
    ManualScheduler scheduler;
    RecordingHapticBackend backend{scheduler};
    HapticFeedback haptics(backend, scheduler);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"Trackpad Haptic Feedback: Using NSHapticFeedbackManager"});
}

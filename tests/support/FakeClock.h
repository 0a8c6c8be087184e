#pragma once

#include "common/MonotonicClock.h"

#include <atomic>

// Virtual monotonic time that only moves when a test says so; safe to read from any thread.
class FakeClock final : public MonotonicClock
{
public:
    explicit FakeClock(double start = 1000.0);

    double now() const override;
    void set(double seconds);
    void advance(double seconds);

private:
    std::atomic<double> m_now;
};

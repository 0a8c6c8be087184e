#pragma once

// A clock that never goes backwards, for cooldowns, escalation and animation timing.
// Injected wherever time matters so tests can drive it (see test_support's FakeClock).
class MonotonicClock
{
public:
    virtual ~MonotonicClock() = default;

    // Seconds since an arbitrary fixed origin.
    virtual double now() const = 0;
};

// The process's steady clock.
class SteadyClock final : public MonotonicClock
{
public:
    double now() const override;
};

#pragma once

#include <functional>

class QObject;

// Runs the timed steps of the effects on the main thread, so no effect ever sleeps or blocks it.
class EffectScheduler
{
public:
    virtual ~EffectScheduler() = default;

    // Runs `task` once on the main thread `delay` seconds from now (0: as soon as the event loop is free),
    // unless `context` has been destroyed by then. Tasks with equal due times run in the order scheduled.
    virtual void schedule(double delay, const QObject* context, std::function<void()> task) = 0;
};

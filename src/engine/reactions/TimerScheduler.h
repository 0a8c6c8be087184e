#pragma once

#include "engine/reactions/EffectScheduler.h"

// Schedules with Qt's precise single-shot timers on the context object's thread (the main thread).
class TimerScheduler final : public EffectScheduler
{
public:
    void schedule(double delay, const QObject* context, std::function<void()> task) override;
};

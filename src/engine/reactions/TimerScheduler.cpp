#include "engine/reactions/TimerScheduler.h"

#include <QTimer>
#include <chrono>
#include <cmath>

void TimerScheduler::schedule(double delay, const QObject* context, std::function<void()> task)
{
    // Precise timers keep the 18 ms and 22 ms steps at millisecond accuracy (coarse ones may be 5% off).
    const auto interval = std::chrono::milliseconds(std::lround(std::max(delay, 0.0) * 1000.0));
    QTimer::singleShot(interval, Qt::PreciseTimer, context, std::move(task));
}

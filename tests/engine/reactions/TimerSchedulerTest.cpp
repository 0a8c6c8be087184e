/*
 * Runs the real timer scheduler on Qt's event loop and checks that tasks run by due time, not by
 * order of scheduling, and that a task is dropped once its context object is destroyed.
 */
#include "engine/reactions/TimerScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

TEST(TimerScheduler, RunsTasksInDueOrderAndDropsThoseOfDestroyedContexts)
{
    TimerScheduler scheduler;
    QObject context;
    auto doomed = std::make_unique<QObject>();
    std::vector<int> ran;
    scheduler.schedule(0.030, &context, [&] { ran.push_back(30); });
    scheduler.schedule(0.010, &context, [&] { ran.push_back(10); });
    scheduler.schedule(0.020, doomed.get(), [&] { ran.push_back(20); });
    scheduler.schedule(0.0, &context, [&] { ran.push_back(0); });
    doomed.reset();

    QElapsedTimer waited;
    waited.start();
    // The ten-second limit keeps the test from hanging if a task does not run.
    while (ran.size() < 3 && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // One more pass gives an unwanted fourth task the chance to show itself.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(ran, (std::vector<int>{0, 10, 30}));
}

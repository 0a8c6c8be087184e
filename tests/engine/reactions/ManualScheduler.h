#pragma once

#include "engine/reactions/EffectScheduler.h"

#include <QPointer>
#include <cstdint>
#include <vector>

// Virtual time for the effects: scheduled tasks run only when the test moves time forward, in due order.
class ManualScheduler final : public EffectScheduler
{
public:
    void schedule(double delay, const QObject* context, std::function<void()> task) override;

    // Seconds of virtual time since the scheduler was made.
    double now() const { return m_now; }

    // Runs, in due order, every task due within `seconds` from now, moving the time to each one's due
    // time; then sets the time to now + `seconds`.
    void advance(double seconds);

    // Moves to the earliest pending task whose context still lives and runs it; false when there is none.
    bool runNext();

    // Tasks not yet run whose context still lives.
    int pendingCount() const;

private:
    struct Task
    {
        double due;
        std::uint64_t order;
        QPointer<const QObject> context;
        std::function<void()> task;
    };

    std::vector<Task>::iterator earliest();

    std::vector<Task> m_tasks;
    double m_now = 0.0;
    std::uint64_t m_nextOrder = 0;
};

/*
 * Keeps scheduled tasks in an unsorted list and runs them against a virtual clock. advance() and
 * runNext() both ask earliest() for the next task, move the clock to its due time and run it.
 * Tasks may schedule more tasks; those due within the span run in the same advance().
 */
#include "ManualScheduler.h"

#include <algorithm>

namespace {

// Sums of 18 ms steps are not exact in binary; a task due within this of a time counts as due then.
constexpr double tolerance = 1e-9;

} // namespace

void ManualScheduler::schedule(double delay, const QObject* context, std::function<void()> task)
{
    m_tasks.push_back(Task{m_now + std::max(delay, 0.0), m_nextOrder++, context, std::move(task)});
}

std::vector<ManualScheduler::Task>::iterator ManualScheduler::earliest()
{
    // A task scheduled with a null context counts as dead too and is dropped without running.
    std::erase_if(m_tasks, [](const Task& task) { return task.context.isNull(); });
    return std::min_element(m_tasks.begin(), m_tasks.end(), [](const Task& a, const Task& b) {
        // Due times within the tolerance count as equal, and the task scheduled first goes first.
        return a.due < b.due - tolerance || (a.due <= b.due + tolerance && a.order < b.order);
    });
}

void ManualScheduler::advance(double seconds)
{
    const double end = m_now + seconds;
    for (auto next = earliest(); next != m_tasks.end() && next->due <= end + tolerance; next = earliest()) {
        // Moved out and erased before it runs, because a task that calls schedule() may reallocate
        // the list and invalidate `next`.
        Task task = std::move(*next);
        m_tasks.erase(next);
        m_now = std::max(m_now, task.due);
        task.task();
    }
    m_now = end;
}

bool ManualScheduler::runNext()
{
    const auto next = earliest();
    if (next == m_tasks.end())
        return false;
    Task task = std::move(*next);
    m_tasks.erase(next);
    m_now = std::max(m_now, task.due);
    task.task();
    return true;
}

int ManualScheduler::pendingCount() const
{
    return static_cast<int>(
        std::count_if(m_tasks.begin(), m_tasks.end(), [](const Task& task) { return !task.context.isNull(); }));
}

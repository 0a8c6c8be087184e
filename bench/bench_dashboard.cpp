#include "DashboardFixture.h"
#include "app/DashboardWindow.h"
#include "support/ResidentMemory.h"
#include "ui/controls/Logo.h"
#include "ui/window/BonklyMainLayout.h"
#include "ui/window/ContentView.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>
#include <unistd.h>

// The dashboard window: from showDashboard()'s work (make the window, show, raise, activate) to its first
// painted frame; from a tab click to the frame that shows the new page; memory with the window open; and
// how many timer events reach the window in two idle seconds (none: nothing animates). Uses the platform
// in QT_QPA_PLATFORM (offscreen when none), so run it under Xvfb or a desktop for an X11 figure.

namespace {

// Counts paint events of one window and its children.
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(QWidget& window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    int paints = 0;
    int timers = 0;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(object);
        const bool ours = widget && (widget == &m_window || m_window.isAncestorOf(widget));
        if (ours && event->type() == QEvent::Paint)
            ++paints;
        if (event->type() == QEvent::Timer && (ours || object->parent() == &m_window || isInside(object)))
            ++timers;
        return false;
    }

private:
    bool isInside(QObject* object) const
    {
        for (QObject* parent = object; parent; parent = parent->parent()) {
            if (parent == &m_window)
                return true;
        }
        return false;
    }

    QWidget& m_window;
};

// Runs the event loop until the window has painted; the frame is then in the backing store and flushed.
void waitForPaint(PaintWatch& watch)
{
    const int before = watch.paints;
    QElapsedTimer guard;
    guard.start();
    while (watch.paints == before && guard.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

// The process as start-up leaves it before showDashboard(): the session bus asked for the single-instance
// name, settings, the engine, the tray's picture and the status menu, whose texts have already brought up
// the font system.
DashboardFixture& fixture()
{
    // Where no session bus runs, asking for it spawns a bus launcher; start-up pays that, not the window.
    static const bool busAsked = QDBusConnection::sessionBus().isConnected();
    (void)busAsked;
    static DashboardFixture shared(
        [](IniUserDefaults& defaults) { defaults.setBool(QStringLiteral("onboardingComplete"), true); });
    static const std::unique_ptr<QMenu> menu = [] {
        auto statusMenu = std::make_unique<QMenu>();
        statusMenu->addAction(QStringLiteral("Open Bonkly"));
        statusMenu->addAction(QStringLiteral("Quit Bonkly"));
        statusMenu->ensurePolished();
        statusMenu->sizeHint();
        return statusMenu;
    }();
    static const QIcon trayIcon = Logo::trayIcon(std::nullopt);
    return shared;
}

std::unique_ptr<DashboardWindow> showDashboard()
{
    auto window = std::make_unique<DashboardWindow>(fixture().context());
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// The first window of the process: fonts, icons and the logo are loaded on the way.
void BM_FirstShowDashboardToFirstFrame(benchmark::State& state)
{
    fixture();
    const long before = residentKiB();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<DashboardWindow> window = showDashboard();
        PaintWatch watch(*window);
        waitForPaint(watch);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["rss_tray_only_KiB"] = double(before);
        state.counters["rss_dashboard_open_KiB"] = double(residentKiB());
        state.counters["rss_delta_KiB"] = double(residentKiB() - before);
        window.release()->deleteLater();
    }
}
BENCHMARK(BM_FirstShowDashboardToFirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Later windows: what a new window costs once everything is loaded.
void BM_ShowNewDashboardToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<DashboardWindow> window = showDashboard();
        PaintWatch watch(*window);
        waitForPaint(watch);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        window.reset();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ShowNewDashboardToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TabSwitchToFrame(benchmark::State& state)
{
    std::unique_ptr<DashboardWindow> window = showDashboard();
    PaintWatch watch(*window);
    waitForPaint(watch);
    BonklyMainLayout* layout = window->contentView()->mainLayout();
    int next = 0;
    for (auto _ : state) {
        next = (next + 1) % int(allCases<AppTab>.size());
        QElapsedTimer timer;
        timer.start();
        layout->selectTab(allCases<AppTab>[next]);
        waitForPaint(watch);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        // Let the selection slide end before the next click.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 320)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TabSwitchToFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// Timer events that reach the open window in two seconds without input or changes.
void BM_IdleDashboardTimers(benchmark::State& state)
{
    std::unique_ptr<DashboardWindow> window = showDashboard();
    PaintWatch watch(*window);
    waitForPaint(watch);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (auto _ : state) {
        watch.timers = 0;
        watch.paints = 0;
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        state.counters["timer_events"] = watch.timers;
        state.counters["paints"] = watch.paints;
    }
}
BENCHMARK(BM_IdleDashboardTimers)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

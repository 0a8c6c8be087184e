// What one step of an intensity slider's drag costs on the main thread: the pointer's move on the Effects
// page of the program's own dashboard window, the setting's write, the delegate applying all settings on
// "settingsChanged", and what the step leaves queued on the main loop (the menu refill, the repaint). The
// program runs over the built-in voice packs in a temporary HOME, with no sensors, on the offscreen screen.
// Reports the mean step and, as counters, the median, p99 and slowest step in milliseconds.
#include "analytics/AnalyticsLite.h"
#include "app/AppDelegate.h"
#include "app/DashboardWindow.h"
#include "support/DiagnosticsCapture.h"
#include "support/ProgramHome.h"
#include "support/RecordingAlertPresenter.h"
#include "ui/controls/RevealContainer.h"
#include "ui/controls/SliderTrack.h"
#include "ui/pages/BonklyControlsView.h"
#include "ui/window/BonklyMainLayout.h"
#include "ui/window/ContentView.h"

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int stepsPerDrag = 100; // one drag across the whole track and back, a step per pixel or two

// The program as it runs after launch, over empty sysfs, /dev and /proc trees.
struct Program
{
    Program()
    {
        program.store([](IniUserDefaults& defaults) { defaults.setBool(QStringLiteral("onboardingComplete"), true); });
        delegate = program.launch(std::make_unique<RecordingAlertPresenter>());
        QCoreApplication::processEvents();
    }
    ~Program() { delegate->applicationWillTerminate(); }

    ProgramHome program;
    DiagnosticsCapture quiet;
    std::unique_ptr<AppDelegate> delegate;
};

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The slider's value at each step of a drag from 0 to 1 and back.
double dragValue(int step)
{
    const int position = step % (2 * stepsPerDrag);
    return (position <= stepsPerDrag ? position : 2 * stepsPerDrag - position) / double(stepsPerDrag);
}

void reportSteps(benchmark::State& state, std::vector<double> steps, const std::string& prefix = {})
{
    std::sort(steps.begin(), steps.end());
    const auto at = [&steps](double quantile) { return steps[std::size_t(quantile * double(steps.size() - 1))]; };
    state.counters[prefix + "p50_ms"] = at(0.5);
    state.counters[prefix + "p99_ms"] = at(0.99);
    state.counters[prefix + "max_ms"] = steps.back();
}

// The main thread's own processor time: on a loaded machine a step's wall time also holds the time the
// thread waited for a processor.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void send(QWidget* target, QEvent::Type type, QPointF position)
{
    QMouseEvent event(type,
                      position,
                      target->mapToGlobal(position),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Whether every page was shown once before the drag: a page that was shown stays built and listening.
enum class Visited
{
    effectsOnly,
    everyPage
};

void showPage(BonklyMainLayout* layout, AppTab tab)
{
    layout->selectTab(tab);
    while (!layout->controlsView()->page(tab)->isVisible())
        QCoreApplication::processEvents();
}

void BM_IntensitySliderStep(benchmark::State& state, Visited visited)
{
    Program program;
    BonklyMainLayout* layout = program.delegate->dashboardWindow()->contentView()->mainLayout();
    if (visited == Visited::everyPage) {
        for (AppTab tab : {AppTab::general, AppTab::actions, AppTab::audio, AppTab::codex})
            showPage(layout, tab);
    }
    layout->selectTab(AppTab::effects);
    QWidget* page = layout->controlsView()->page(AppTab::effects);
    SliderTrack* track =
        page->findChild<RevealContainer*>(QStringLiteral("hapticIntensity"))->findChild<SliderTrack*>();
    while (!track->isVisible())
        QCoreApplication::processEvents();
    send(track, QEvent::MouseButtonPress, track->knobRect().center());
    QCoreApplication::processEvents();
    const qreal y = track->knobRect().center().y();
    std::vector<double> steps;
    std::vector<double> processorSteps;
    int step = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const double processorStart = threadMilliseconds();
        send(track, QEvent::MouseMove, QPointF(dragValue(step++) * track->width(), y));
        QCoreApplication::processEvents();
        const Clock::duration took = Clock::now() - start;
        processorSteps.push_back(threadMilliseconds() - processorStart);
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        steps.push_back(milliseconds(took));
        program.quiet.clear();
    }
    send(track, QEvent::MouseButtonRelease, QPointF(0, y));
    reportSteps(state, std::move(steps));
    reportSteps(state, std::move(processorSteps), "cpu_");
}
BENCHMARK_CAPTURE(BM_IntensitySliderStep, effectsPageOnly, Visited::effectsOnly)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IntensitySliderStep, everyPageVisited, Visited::everyPage)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);

// The parts of a step, as a breakdown: the write alone (nobody listening), the delegate's application of
// the settings, and the menu refill that the step queues.
void BM_SettingWrite(benchmark::State& state)
{
    TempHome home;
    IniUserDefaults defaults(home.configHome());
    Notifications notifications;
    AnalyticsLite analytics(std::nullopt, nullptr);
    SettingsStore settings(defaults, notifications, analytics);
    std::vector<double> steps;
    int step = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        settings.setShakeIntensity(dragValue(step++));
        steps.push_back(milliseconds(Clock::now() - start));
    }
    reportSteps(state, std::move(steps));
}
BENCHMARK(BM_SettingWrite)->Iterations(2000)->Unit(benchmark::kMillisecond);

void BM_ApplySettings(benchmark::State& state)
{
    Program program;
    std::vector<double> steps;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        program.delegate->applySettings();
        steps.push_back(milliseconds(Clock::now() - start));
        program.quiet.clear();
    }
    reportSteps(state, std::move(steps));
}
BENCHMARK(BM_ApplySettings)->Iterations(500)->Unit(benchmark::kMillisecond);

void BM_MenuRefill(benchmark::State& state)
{
    Program program;
    std::vector<double> steps;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        program.delegate->rebuildMenu();
        QCoreApplication::processEvents();
        steps.push_back(milliseconds(Clock::now() - start));
    }
    reportSteps(state, std::move(steps));
}
BENCHMARK(BM_MenuRefill)->Iterations(500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

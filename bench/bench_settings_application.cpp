// One whole settings application (what the delegate does after every slider step or toggle) with the voice
// pack unchanged, over the real engine with the built-in packs, in a temporary HOME without sensors.
#include "app/AppDelegate.h"
#include "support/DiagnosticsCapture.h"
#include "support/ProgramHome.h"
#include "support/RecordingAlertPresenter.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

void BM_ApplySettingsPackUnchanged(benchmark::State& state)
{
    const ProgramHome program;
    DiagnosticsCapture diagnostics;
    const std::unique_ptr<AppDelegate> delegate = program.launch(std::make_unique<RecordingAlertPresenter>());
    for (auto _ : state)
        delegate->applySettings();
    delegate->applicationWillTerminate();
}
BENCHMARK(BM_ApplySettingsPackUnchanged)->Unit(benchmark::kMicrosecond);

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

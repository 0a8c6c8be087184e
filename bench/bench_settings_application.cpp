// One whole settings application (what the delegate does after every slider step or toggle) with the voice
// pack unchanged, over the real engine with the built-in packs, in a temporary HOME without sensors.
#include "app/AppDelegate.h"
#include "app/MachineEngineFactory.h"
#include "support/DiagnosticsCapture.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>

namespace {

class SilentAlerts final : public AlertPresenter
{
public:
    void showAlert(const QString&, const QString&) override {}
};

void BM_ApplySettingsPackUnchanged(benchmark::State& state)
{
    TempHome home;
    DiagnosticsCapture diagnostics;
    for (const char* folder : {"root/sys", "root/dev", "root/proc"})
        QDir(home.path()).mkpath(QString::fromLatin1(folder));
    const AppDelegate::Environment environment{
        home.path(), home.configHome(), home.dataHome(), QStringLiteral("/opt/bonkly/bin/bonkly"), "/nonexistent", 0};
    const std::filesystem::path root = (home.path() + "/root").toStdString();
    const MachineEngineFactory::Roots roots{root / "sys",
                                            root / "dev",
                                            root / "proc",
                                            MachineEngineFactory::resourceFolder(QStringLiteral("/nonexistent"))};
    AppDelegate delegate(environment, MachineEngineFactory(environment, roots), std::make_unique<SilentAlerts>());
    delegate.applicationDidFinishLaunching();
    for (auto _ : state)
        delegate.applySettings();
    delegate.applicationWillTerminate();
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

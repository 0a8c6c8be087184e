// Resident memory of the whole program while the tray shows the slap count: the real delegate, engine and
// tray icon, with slaps fed to the motion sensor's device (a FIFO in a fake sysfs and /dev tree) by a thread
// of its own, one report at a time. Every counted slap changes the tray's badge. The cooldown is "None" and
// the effects are off, so each slap counts and nothing else is drawn. Prints one line per checkpoint.
// Run by bench/tray_badge_memory.sh, under an X server with a tray host, so the tray really draws each icon.
#include "app/AppDelegate.h"
#include "app/MachineEngineFactory.h"
#include "platform/defaults/IniUserDefaults.h"
#include "support/DiagnosticsCapture.h"
#include "support/FakeHidrawTree.h"
#include "support/ResidentMemory.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSystemTrayIcon>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <thread>
#include <vector>

namespace {

constexpr int checkpoints[] = {1000, 10000};
constexpr int warmupReports = 700;
constexpr int restBetweenSlaps = 150; // beyond the detector's refractory time
constexpr double spikeZ = 1 + 2.5 / 0.9975;

class SilentAlerts final : public AlertPresenter
{
public:
    void showAlert(const QString&, const QString&) override {}
};

std::vector<std::uint8_t> report(double zInG)
{
    std::vector<std::uint8_t> bytes(18, 0);
    const auto z = static_cast<std::int32_t>(zInG * 65536);
    std::memcpy(bytes.data() + 14, &z, 4);
    return bytes;
}

void runEventLoop(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        std::fprintf(stderr, "no system tray: the icons are made but not drawn\n");
    TempHome home;
    DiagnosticsCapture quiet;
    FakeHidrawTree tree;
    tree.addDevice("hidraw0", FakeHidrawTree::appleVendorID, 0x8104, FakeHidrawTree::motionSensorDescriptor);
    QDir(home.path()).mkpath(QStringLiteral("proc"));

    IniUserDefaults defaults(home.configHome());
    defaults.setBool(QStringLiteral("onboardingComplete"), true);
    defaults.setBool(QStringLiteral("showCountInMenuBar"), true);
    defaults.setDouble(QStringLiteral("cooldown"), 0);
    const AppDelegate::Environment environment{home.path(),
                                               home.configHome(),
                                               home.dataHome(),
                                               QStringLiteral("/opt/bonkly/bin/bonkly"),
                                               QStringLiteral("/nonexistent"),
                                               0};
    const MachineEngineFactory::Roots roots{tree.sysfsRoot(),
                                            tree.devRoot(),
                                            (home.path() + "/proc").toStdString(),
                                            MachineEngineFactory::resourceFolder(QStringLiteral("/nonexistent"))};
    AppDelegate delegate(environment, MachineEngineFactory(environment, roots), std::make_unique<SilentAlerts>());
    delegate.applicationDidFinishLaunching();
    runEventLoop(500);

    const std::vector<std::uint8_t> rest = report(1);
    const std::vector<std::uint8_t> spike = report(spikeZ);
    const auto feed = [&](const std::vector<std::uint8_t>& bytes) {
        tree.writeReport("hidraw0", bytes);
        tree.waitUntilRead("hidraw0", std::chrono::seconds(10));
    };
    for (int i = 0; i < warmupReports; ++i)
        feed(rest);

    int fed = 0;
    for (const int checkpoint : checkpoints) {
        std::atomic<bool> done{false};
        std::thread feeder([&] {
            for (; fed < checkpoint; ++fed) {
                feed(spike);
                for (int i = 0; i < restBetweenSlaps; ++i)
                    feed(rest);
            }
            done = true;
        });
        while (!done)
            runEventLoop(20);
        feeder.join();
        for (int wait = 0; wait < 250 && delegate.settings().totalSlapCount() < checkpoint; ++wait)
            runEventLoop(20);
        runEventLoop(500); // the tray draws the last icon
        const long resident = residentKiB();
        ::malloc_trim(0);
        std::printf("after %lld counted slaps: resident %.1f MiB, after handing freed heap back %.1f MiB\n",
                    static_cast<long long>(delegate.settings().totalSlapCount()),
                    resident / 1024.0,
                    residentKiB() / 1024.0);
        std::fflush(stdout);
    }
    delegate.applicationWillTerminate();
    return 0;
}

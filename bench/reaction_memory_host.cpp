// Resident memory around slap reactions that really play: the real audio player and sound output (on a
// null sink), the four effects over an offscreen screen, a brightness device in a fake sysfs tree, the
// action runner and the analytics client uploading to a loopback ingest stand-in. A virtual clock moves
// past the cooldown before each slap, so every one reacts without waiting out real seconds; the event loop
// runs a few milliseconds per slap, so the effects animate and overlap as under rapid slapping. Reactions
// are counted from the controller's own log lines, uploaded events from the ingest requests (both kept in
// memory here, about 1 KiB a reaction, included in the figures).
// Prints one line per checkpoint. Used by bench/app_resources.py.
#include "analytics/AnalyticsLite.h"
#include "analytics/NetworkAnalyticsTransport.h"
#include "engine/controller/AccelerometerReaderAdapter.h"
#include "engine/controller/AnalyticsLiteAdapter.h"
#include "engine/controller/AudioPlayerAdapter.h"
#include "engine/controller/EffectAdapter.h"
#include "engine/controller/LidAngleReaderAdapter.h"
#include "engine/controller/SlapActionRunnerAdapter.h"
#include "engine/controller/SlapController.h"
#include "engine/controller/USBMonitorAdapter.h"
#include "engine/reactions/TimerScheduler.h"
#include "engine/settings/Notifications.h"
#include "engine/settings/SettingsStore.h"
#include "platform/audio/SinkAudioOutput.h"
#include "platform/backlight/LinuxBacklight.h"
#include "platform/defaults/IniUserDefaults.h"
#include "platform/haptics/LinuxHapticBackend.h"
#include "platform/hid/HidrawService.h"
#include "platform/hid/SysfsMachineModelSource.h"
#include "platform/overlay/LinuxScreenOverlays.h"
#include "platform/usb/LinuxUsbService.h"
#include "platform/workspace/LinuxWorkspace.h"
#include "support/DiagnosticsCapture.h"
#include "support/FakeClock.h"
#include "support/HttpCaptureServer.h"
#include "support/PulseNullSink.h"
#include "support/RecordingBacklightWriter.h"
#include "support/ResidentMemory.h"
#include "support/SysfsBacklightTree.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <malloc.h>

namespace {

constexpr int checkpoints[] = {0, 1000, 2000};
constexpr int warmupSlaps = 50; // caches, pools and the first overlays settle before the first checkpoint
constexpr int loopMillisecondsPerSlap = 15;

void runEventLoop(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

long reactionLines(const DiagnosticsCapture& log)
{
    long count = 0;
    for (const std::string& line : log.lines())
        count += line.find(" amp=") != std::string::npos && line.find(" total=") != std::string::npos ? 1 : 0;
    return count;
}

long uploadedEvents(const HttpCaptureServer& ingest)
{
    long count = 0;
    for (const HttpCaptureServer::Request& request : ingest.requests())
        count += request.body.count("\"event_name\":\"slap_detected\"");
    return count;
}

SlapEvent slap(int index)
{
    static const SlapSeverity severities[] = {
        SlapSeverity::microShock, SlapSeverity::mediumShock, SlapSeverity::majorShock};
    SlapEvent event;
    event.magnitude = 0.2 + 0.1 * (index % 8);
    event.intensity = 0.3 + 0.08 * (index % 8);
    event.severity = severities[index % 3];
    event.sources = {"impact", "jerk"};
    event.timestamp = std::chrono::system_clock::now();
    return event;
}

} // namespace

int main(int argc, char** argv)
{
    // Not recorded: the recording would be held in this process's memory.
    PulseNullSink nullSink; // before the first audio client of the process
    if (!nullSink.isRunning()) {
        std::fprintf(stderr, "null sink unavailable: %s\n", nullSink.failure().c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TempHome home;
    DiagnosticsCapture log;

    HttpCaptureServer ingest;
    HttpCaptureServer::Response accepted;
    accepted.body = R"({"accepted":50,"dropped":0,"notifications_requested":0,"notifications_created":0,)"
                    R"("notifications_blocked":0,"overage_notifications":0,"estimated_overage_cents":0,)"
                    R"("dispatch_requested":false})";
    ingest.setResponses({accepted});
    AnalyticsLite analytics(
        AnalyticsLite::Configuration(
            "bench-key", QUrl(QString("http://127.0.0.1:%1/api/v1/events").arg(ingest.port())), 50, std::nullopt),
        std::make_shared<NetworkAnalyticsTransport>());

    IniUserDefaults defaults(home.configHome());
    Notifications notifications;
    SettingsStore settings(defaults, notifications, analytics);
    settings.setVoicePack(VoicePack("pain"));
    settings.setScreenShakeEnabled(true);
    settings.setScreenFlashEnabled(true);
    settings.setBrightnessFlashEnabled(true);
    settings.setHapticFeedbackEnabled(true);

    FakeClock clock;
    SysfsBacklightTree sysfs;
    sysfs.addDevice("bench_backlight", "1000", "500");
    RecordingBacklightWriter backlightWriter;
    LinuxBacklight backlight(sysfs.root(), backlightWriter);
    HidrawService hid(home.path().toStdString() + "/sys", home.path().toStdString() + "/dev");
    SysfsMachineModelSource machineModel(home.path().toStdString() + "/sys");
    LinuxUsbService usb(home.path().toStdString() + "/sys", home.path().toStdString() + "/proc");
    SinkAudioOutput audioOutput;
    TimerScheduler scheduler;
    LinuxScreenOverlays overlays;
    LinuxHapticBackend haptics;
    LinuxWorkspace workspace("");

    SlapControllerParts parts;
    parts.audioPlayer = std::make_unique<AudioPlayerAdapter>(
        QStringLiteral(BONKLY_RESOURCES), home.dataHome(), home.path(), audioOutput, clock);
    parts.usbMonitor = std::make_unique<USBMonitorAdapter>(usb);
    parts.accelerometer = std::make_unique<AccelerometerReaderAdapter>(hid);
    parts.lidAngleReader = std::make_unique<LidAngleReaderAdapter>(hid, machineModel, clock);
    parts.screenFlash = std::make_unique<ScreenFlashAdapter>(overlays, scheduler);
    parts.screenShaker = std::make_unique<ScreenShakerAdapter>(overlays, scheduler);
    parts.brightnessFlash = std::make_unique<BrightnessFlashAdapter>(backlight, scheduler);
    parts.hapticFeedback = std::make_unique<HapticFeedbackAdapter>(haptics, scheduler);
    parts.actionRunner = std::make_unique<SlapActionRunnerAdapter>(workspace);
    parts.analytics = std::make_unique<AnalyticsLiteAdapter>(analytics);
    SlapController controller(settings, notifications, std::move(parts), clock);

    int slapped = 0;
    const auto slapUntil = [&](int total) {
        for (; slapped < total; ++slapped) {
            clock.advance(settings.cooldownInterval());
            controller.handleSlap(slap(slapped));
            runEventLoop(loopMillisecondsPerSlap);
        }
        runEventLoop(1000); // the last effects end, the last batch uploads
    };
    slapUntil(warmupSlaps);
    const long base = residentKiB();
    ::malloc_trim(0);
    const long trimmedBase = residentKiB();
    for (const int checkpoint : checkpoints) {
        slapUntil(warmupSlaps + checkpoint);
        const long reactions = reactionLines(log) - warmupSlaps;
        const long resident = residentKiB();
        // Freed heap that the allocator keeps (from the effects' windows and screenshots) is handed back
        // first for the second figure, so what stays there is memory still in use.
        ::malloc_trim(0);
        const long trimmed = residentKiB();
        std::printf("after %ld reactions (%ld analytics events uploaded): resident %.1f MiB (%+.1f MiB), "
                    "in use %.1f MiB (%+.1f MiB)\n",
                    reactions,
                    uploadedEvents(ingest) - warmupSlaps,
                    resident / 1024.0,
                    (resident - base) / 1024.0,
                    trimmed / 1024.0,
                    (trimmed - trimmedBase) / 1024.0);
        std::fflush(stdout);
    }
    return 0;
}

/*
 * Assembles a SlapController from adapters over one set of platform services and returns it
 * together with those services. A call makes the services first, wraps them part by part, then
 * moves the parts into the controller. The services join the returned engine last, and must live
 * as long as the adapters that refer to them.
 */
#include "app/EngineFactory.h"

#include "analytics/AnalyticsLite.h"
#include "common/MonotonicClock.h"
#include "engine/controller/AccelerometerReaderAdapter.h"
#include "engine/controller/AnalyticsLiteAdapter.h"
#include "engine/controller/AudioPlayerAdapter.h"
#include "engine/controller/EffectAdapter.h"
#include "engine/controller/LidAngleReaderAdapter.h"
#include "engine/controller/SlapActionRunnerAdapter.h"
#include "engine/controller/SlapController.h"
#include "engine/controller/USBMonitorAdapter.h"
#include "engine/reactions/TimerScheduler.h"
#include "platform/audio/SinkAudioOutput.h"
#include "platform/backlight/LinuxBacklight.h"
#include "platform/backlight/LogindBacklightWriter.h"
#include "platform/haptics/LinuxHapticBackend.h"
#include "platform/hid/HidrawService.h"
#include "platform/hid/SysfsMachineModelSource.h"
#include "platform/overlay/LinuxScreenOverlays.h"
#include "platform/usb/LinuxUsbService.h"
#include "platform/workspace/LinuxWorkspace.h"

#include <QFileInfo>

namespace {

// Everything the parts hold by reference, kept together for the life of the engine.
struct PlatformServices
{
    PlatformServices(const EngineFactory::Roots& roots)
        : hid(roots.sysfs, roots.dev)
        , machineModel(roots.sysfs)
        , usb(roots.sysfs, roots.proc)
        , backlight(QString::fromStdString((roots.sysfs).string()), backlightWriter)
        , workspace(LinuxWorkspace::x11DisplayOfSession())
    {}

    SteadyClock clock;
    HidrawService hid;
    SysfsMachineModelSource machineModel;
    LinuxUsbService usb;
    SinkAudioOutput audioOutput;
    TimerScheduler scheduler;
    LinuxScreenOverlays overlays;
    // Must stay declared before backlight, whose constructor takes it: members are built in the
    // order of declaration and destroyed in reverse.
    LogindBacklightWriter backlightWriter;
    LinuxBacklight backlight;
    LinuxHapticBackend haptics;
    LinuxWorkspace workspace;
};

} // namespace

EngineFactory::EngineFactory(AppDelegate::Environment environment, Roots roots)
    : m_environment(std::move(environment))
    , m_roots(std::move(roots))
{}

QString EngineFactory::resourceFolder(const QString& installPrefix)
{
    // With the prefix /usr this looks for /usr/share/bonkly; a plain file of that name does not
    // count.
    const QString installed = installPrefix + QLatin1String("/share/bonkly");
    return QFileInfo(installed).isDir() ? installed : QStringLiteral(BONKLY_SOURCE_RESOURCES);
}

AppDelegate::Engine EngineFactory::operator()(SettingsStore& settings, Notifications& notifications) const
{
    // On the heap the services keep one address, so references to them stay good when the engine
    // is returned or moved.
    auto services = std::make_shared<PlatformServices>(m_roots);
    SlapControllerParts parts;
    auto player = std::make_unique<AudioPlayerAdapter>(
        m_roots.resourceFolder, m_environment.dataHome, m_environment.home, services->audioOutput, services->clock);
    // Taken before the adapter moves into the parts, because player is null afterwards. The move
    // passes on ownership only; the adapter stays where it is in memory.
    AudioPlayer& audioPlayer = player->player();
    parts.audioPlayer = std::move(player);
    parts.usbMonitor = std::make_unique<USBMonitorAdapter>(services->usb);
    parts.accelerometer = std::make_unique<AccelerometerReaderAdapter>(services->hid);
    parts.lidAngleReader =
        std::make_unique<LidAngleReaderAdapter>(services->hid, services->machineModel, services->clock);
    parts.screenFlash = std::make_unique<ScreenFlashAdapter>(services->overlays, services->scheduler);
    parts.screenShaker = std::make_unique<ScreenShakerAdapter>(services->overlays, services->scheduler);
    parts.brightnessFlash = std::make_unique<BrightnessFlashAdapter>(services->backlight, services->scheduler);
    parts.hapticFeedback = std::make_unique<HapticFeedbackAdapter>(services->haptics, services->scheduler);
    parts.actionRunner = std::make_unique<SlapActionRunnerAdapter>(services->workspace);
    parts.analytics = std::make_unique<AnalyticsLiteAdapter>(AnalyticsLite::shared());

    AppDelegate::Engine engine;
    // Still needs services for the clock, so services may be moved from only after this.
    engine.controller = std::make_unique<SlapController>(settings, notifications, std::move(parts), services->clock);
    // This lambda and the pointer below refer to the player without owning it, so neither may be
    // used once the player is destroyed.
    engine.availablePacks = [&audioPlayer] { return audioPlayer.availablePacks(); };
    engine.audioPlayer = &audioPlayer;
    engine.services = std::move(services);
    return engine;
}
